#pragma once
// The project information panel that fills the property area while nothing is selected:
// name, folder, aspect, frame size and frame rate of the open project.
#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace pj {

// The frame-rate row: the single-precision value in general notation with 15 significant
// digits and "." as decimal point (25 → "25", 29.97f → "29.9699993133545").
QString FrameRateText(float fFps);
// The frame-size row: "1920x1080".
QString FrameSizeText(int nWidth, int nHeight);
// Rows of wrapped 18 px lines that a folder text needs in a label of labelWidth pixels.
int SavePathLabelHeight(int textPixelWidth, int labelWidth);

} // namespace pj

// pnEdit_ProjectMsg with its scroll box sbEditProjectBox and the caption and value labels.
class TProjectInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TProjectInfoPanel(QWidget* parent);

    // Caption texts from the language file (the main window's section).
    void LoadLang();
    // Name and folder of the project: the file's, or the no-name text and the save folder.
    void ShowProject(const QString& projectFile, const QString& noNameText, const QString& saveDir);
    void SetProjectRatioAndFPS(int nWidth, int nHeight, float fFps);
    void SetAspectText(const QString& text);
    // RefreshProjectInfoViewUI: lays the rows out for the panel's size.
    void RefreshProjectInfoViewUI();

    QWidget* sbEditProjectBox = nullptr;
    QLabel *lbl_ProjectNameTip = nullptr, *lbl_ProjectSaveTip = nullptr, *lbl_AspectTip = nullptr,
           *lbl_RatioTip = nullptr, *lbl_FpsTip = nullptr;
    QLabel *lbl_ProjectName = nullptr, *lbl_ProjectSavePath = nullptr, *lbl_ProjectAspect = nullptr,
           *lbl_ProjectRatio = nullptr, *lbl_ProjectFPS = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
