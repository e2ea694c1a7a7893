#pragma once
// The output settings of one format: the window-free part of the format dialog (TfrmFormatParam).
//
// Road: the export dialog selects a format tile → LoadFormatParam(<the format's .pf file>) fills the
// eight value lists → SetDefaultParam computes fresh settings into the output record (g_VideoParam in
// the program) and selects them in the lists; a quality radio → SetSelectQuality(q, true) +
// SaveParamFromeCtrl; the advanced-settings window shows the lists (SetParamToCtrl) and saves them.
// The lists, their selections and the custom panels live here; the window only shows them.
//
// A format file that cannot be loaded empties every list and the extension, so nothing of the
// previously loaded format survives into the settings; the failure is logged and told to
// onLoadFailed.
#include "core/UIStructAndFunction.h"
#include "export/FormatSizeRules.h"
#include "export/FormatValueList.h"

#include <QSize>
#include <QString>
#include <functional>

namespace ex {

// The project's output fields of the main window and the global flag that these settings read and
// change (TfrmMain's m_nAspectRatio, m_szCustomFrame, m_nCustomFrameRate, m_nCustomVideoRate and
// g_bHasCustomFrame).
struct ProjectOutput {
    int32_t& nAspectRatio;
    QSize& szCustomFrame;
    int32_t& nCustomFrameRate;
    int32_t& nCustomVideoRate;
    bool& bHasCustomFrame;
};

// What the custom panels show: whether each is visible and the text of its edits.
struct CustomPanels {
    bool sizeVisible = false;
    QString width, height; // edCustomWidth, edCustomHeight
    bool frameRateVisible = false;
    QString frameRate; // edCustomFrameRate
    bool videoRateVisible = false;
    QString videoRate; // edCustomVideoRate
};

// Zeroes every field (the record as a fresh block of memory).
void ClearVideoParam(TVideoParam& param);

class FormatParamModel {
public:
    FormatParamModel(ProjectOutput project, TVideoParam& videoParam);

    // Loads a format file into the lists. False when the path is empty or the file has no usable
    // "ExtName" (missing file included): then every list and the extension are empty.
    bool LoadFormatParam(const QString& strPath);
    // Fresh settings for the loaded format, into the output record and the lists.
    void SetDefaultParam();
    // Selects a record's values in the lists.
    void SetParamToCtrl(const TVideoParam& pParam);
    // The lists' values into the output record; then onProjectRatioAndFps.
    void SaveParamFromeCtrl();
    // Sets the quality; with bChange also selects the quality's bit rate.
    void SetSelectQuality(int32_t nQuality, bool bChange);
    int32_t GetVideoRateByQuality(int32_t nQuality) const;
    // The bit-rate list and the three quality bit rates of a frame size.
    void LoadVideoRateByFrameSize(const QString& strConfigPath, int32_t nWidth, int32_t nHeight);
    void ClearCtrlData();
    // The text of the custom entry (language key "strCustomize"); renames the entry where a list
    // ends with the old text.
    void SetCustomizeText(const QString& text);
    const QString& customizeText() const { return m_strCustomize; }

    // The user's choices in the lists (index into the list's items).
    void FrameSizeChosen(int index);
    void FrameRateChosen(int index);
    void VideoRateChosen(int index);
    // A key released in the custom bit-rate edit: the quality follows the value.
    void CustomVideoRateEdited(const QString& text);
    // A custom edit changed while typing: the text it keeps.
    QString CustomValueTyped(CustomEdit edit, const QString& text);
    // A custom edit left: the text it shows (the value brought into range).
    QString CustomValueLeft(CustomEdit edit, const QString& text) const;

    // True when the list's custom entry is the selection.
    bool IsCustomSelected(const ChoiceList& list) const;

    // The eight lists.
    ChoiceList cmbVideoCode, cmbFrameSize, cmbVideoRate, cmbFrameRate;
    ChoiceList cmbAudioCode, cmbAudioSample, cmbAudioRate, cmbChannels;
    CustomPanels custom;
    bool videoCtrlEnabled = true; // EnableVideoCtrl
    bool audioCtrlEnabled = true; // EnableAudioCtrl

    int32_t m_nQuality = kQualityStandard;
    QString m_strCurrentFormatPath;
    QString m_strCurrentExt;
    bool m_bIsAudio = false;
    int32_t m_nHighVideoRate = 8000, m_nStandardVideoRate = 6000, m_nLowVideoRate = 4000;
    int32_t m_nOldWidth = 1920, m_nOldHeight = 1080, m_nOldFrameRate = 25;

    // TfrmMain.SetProjectRatioAndFPS: the project information panel shows the saved size and rate.
    std::function<void(int32_t width, int32_t height, float fps)> onProjectRatioAndFps;
    // A format file could not be loaded (empty path, missing file or no extension): tell the user.
    std::function<void(const QString& path)> onLoadFailed;

private:
    void failLoad(const QString& why);
    TSize customFrame() const;

    ProjectOutput m_project;
    TVideoParam& m_param;
    QString m_strCustomize = QStringLiteral("Customize");
};

} // namespace ex
