#pragma once
// The export dialog (TfrmExport): categories of format tiles, the quality, the file name and
// folder, the output frame size, the duration and an estimated size, the advanced settings and the
// export button, which checks the name, the folder and the free space, makes the output path unique
// and shows the progress window (TfrmConvert).
//
// The main window creates one dialog and shows it modally through ex::ShowExportDialog
// (ExportCommand.h). The project is read from the timeline rows when the dialog is shown and when
// the export starts; nothing here changes the project.
#include "export/ConvertFrm.h"
#include "export/FormatList.h"
#include "export/FormatParamModel.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TfrmFormatParam;

class TfrmExport : public QDialog {
    Q_OBJECT
public:
    enum Category { catVideo = 0, catAudio = 1, catSubtitle = 2 };

    TfrmExport(ex::ProjectOutput project, TVideoParam& videoParam, QWidget* parent = nullptr);
    ~TfrmExport() override;

    // Tiles from "pf/pf.dat" of the given pf folder.
    void LoadFormat(const QString& pfDir);
    // Selects a tile of the current category (index into its list); recomputes the settings.
    void SelectFormat(int index);
    void SelectCategory(Category c);
    void GetDefaultSaveName();
    void SetSelectQuality(int32_t nQuality, bool bChange);
    void RereshOutputSizeAndFrame();
    void btnSettingClick();
    void btnBrowserClick();
    // The checks, then the progress window. True when an export ran (whatever its result).
    bool btnExportClick();

    // Set by the main window before showing.
    int32_t m_nExportType = 0;
    bool m_SubtitleShow = false;

    // What the dialog reads of the program; tests put their own in.
    std::function<int64_t(const QString& folder)> freeBytes;      // GetDiskFreeBytes
    std::function<QString()> chooseFolder;                        // the folder picker; empty = cancelled
    std::function<void(const QString& folder)> onSaveDirChosen;   // the settings file keeps it
    std::function<int(const QString& text, int type)> messageBox; // TfrmMessageTip; answers its code
    // Runs the progress window for a job (modal); tests may replace it.
    std::function<void(TfrmConvert& frm)> runConvert;
    // Handed to the progress window for its failure help (see TfrmConvert).
    std::function<void()> archiveProject;
    std::function<QUrl()> customerServiceUrl;
    // The time label's project length and the timeline rows.
    std::function<int64_t()> totalTime;
    std::function<const QList<PTimeLineItem>*()> rows;
    QString m_strDefaultVideoName = QStringLiteral("MyVideo"),
            m_strDefaultAudioName = QStringLiteral("MyAudio");

    // State for the caller and the tests.
    Category category() const { return m_category; }
    const ex::FormatCategories& formats() const { return m_formats; }
    int selectedIndex() const { return m_nSelected; }
    TfrmFormatParam* formatParam() const { return m_frmFormatParam; }
    QString lastMessage() const { return m_lastMessage; }

    QLineEdit *edSaveName = nullptr, *edSaveDir = nullptr;
    QPushButton *btnBrowser = nullptr, *btnSetting = nullptr, *btnExport = nullptr, *btnFrmClose = nullptr;
    QPushButton *lblVideos = nullptr, *lblAudios = nullptr, *lblSubtitle = nullptr;
    QRadioButton *rdHigh = nullptr, *rdStandard = nullptr, *rdNormal = nullptr;
    QLabel *lblFrameSize = nullptr, *lblTotalTime = nullptr, *lblOutSize = nullptr, *lblTitle = nullptr;
    QScrollArea *sbVideo = nullptr, *sbAudio = nullptr, *sbSubtitle = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override; // a language change: the words read again
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void retitle(); // "Export" or "Export selected part", in the language in use
    const QList<ex::FormatEntry>& list(Category c) const;
    QScrollArea* box(Category c) const;
    void buildTiles(Category c);
    void paintTiles();
    bool isAudioOutput() const;
    int64_t durationUs() const;
    int tell(const QString& key, const QString& fallback, int type);

    ex::ProjectOutput m_project;
    TVideoParam& m_param;
    TfrmFormatParam* m_frmFormatParam = nullptr;
    ex::FormatCategories m_formats;
    Category m_category = catVideo;
    int m_nSelected = -1;     // the selected tile of the current category
    int m_nSelectedVideo = 0; // the tile each category returns to
    int m_nSelectedAudio = 0;
    QString m_SubtitlesFormatType = QStringLiteral("srt");
    QString m_lastMessage;
    QList<QWidget*> m_tiles[3];
    QWidget* m_settingsBox = nullptr;
};
