#pragma once
// TfrmLoadProject: the modal progress window in front of the main window while a project
// loads (mode 0), or while the start page's text-to-voice (mode 1) or text-to-video (mode 2)
// tool runs. In mode 0 its timer starts the load and the loader closes it when it ends; its
// cancel button only asks the loader to stop. In modes 1 and 2 the bar creeps to 95 % and
// the tool's runner closes it.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class TfrmShadow;

namespace pj {

// The pieces of the progress bar for a percentage on a track of trackWidth pixels.
struct ProgressBarPieces {
    int percent = 0;     // shown as percent + "%", capped at 100
    int filled = 0;      // percent × track width div 100
    int leftCap = 0;     // width of the left cap
    int middleLeft = 0;  // the middle piece, the only one drawn
    int middleWidth = 0; //
    bool rightCapShown = false;
};
ProgressBarPieces LayoutProgressBar(int nPos, int trackWidth, int capWidth);

// Modes 1 and 2: the percentage after one tick of the creeping bar, and whether the timer
// stops (at 95, reached after 19 ticks from 0).
int NextToolProgress(int current, bool* stop);

} // namespace pj

class TfrmLoadProject : public QDialog {
    Q_OBJECT
public:
    enum Function { LoadProjectFile = 0, TextToVoice = 1, TextToVideo = 2 };
    explicit TfrmLoadProject(QWidget* owner, int nFunction = LoadProjectFile);
    ~TfrmLoadProject() override;

    // Draws the bar and the percentage (above 100 counts as 100).
    void SetPbPosition(int nPos);
    void btnCancelClick();
    // Escape and the window manager's close: in mode 0 a cancel request, the loader closes.
    void reject() override;

    // Mode 0: starts the load when Timer1 fires; cancels it on the cancel button.
    std::function<void()> startLoad;
    std::function<void()> cancelLoad;
    // Modes 1 and 2: stops the tool (the window closes itself afterwards).
    std::function<void()> cancelRun;

    int m_nFunction = 0;
    bool m_bCancelLoad = false;
    int m_nPbPosition = 0;
    QString m_strConfigFile;
    bool m_bLoadDraftProject = false;
    bool m_bSaveToRecently = false;

    QLabel *lblTitle = nullptr, *lblTip = nullptr, *lblPercent = nullptr;
    QWidget* imgPBBK = nullptr; // the track; the filled pieces are painted on it
    QPushButton *btnCancel = nullptr, *btnFrmClose = nullptr;
    QTimer *Timer1 = nullptr, *TimerLoadTextToVoice = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Timer1Timer();
    void TimerLoadTextToVoiceTimer();
    TfrmShadow* m_shadow = nullptr;
    QPoint m_dragOffset;
    bool m_bDragging = false;
};
