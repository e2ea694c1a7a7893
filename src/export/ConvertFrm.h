#pragma once
// The progress and result window of one export (TfrmConvert). Shown modally by the export dialog
// after its checks: it writes a subtitle file at once, or starts the export thread and polls its
// progress once a second (the bar never goes back), lets the user cancel after a confirmation,
// shows the result and runs the chosen finish action (a sound, a shut-down after a 60-second
// countdown that can be cancelled, or nothing). After a failure it offers two steps of help: pack
// the project into an archive, and contact customer service (a web address only).
#include "core/UIStructAndFunction.h"
#include "export/ExportPlan.h"
#include "export/SubtitleExport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QUrl>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;
class TThreadExport;

namespace ex {
// Everything one export needs, taken on the GUI thread before it starts.
struct ConvertJob {
    bool bSubtitle = false;
    int32_t nExportType = 0; // 0 whole project, 1 the selected parts
    QString strSavePath;     // g_strExportFile
    TVideoParam param;
    TSize projectFrame;
    ExportPlan plan;
    QList<PlanItem> parts;
    QList<SubtitleCue> cues;
    bool bProjectHasAudio = true;
};

// The result message of an export (ShowExportResultText) and its error suffix.
struct ResultText {
    QString message, suffix;
};
// What an export writes, as its messages name it: a video, a GIF (pictures without sound) or sound.
enum class OutputKind { Video, Gif, Audio };
OutputKind OutputKindOf(const TVideoParam& param);
ResultText ExportResultText(bool bCancelled, int32_t nRet, OutputKind kind, bool bProjectHasAudio,
                            const QString& engineError);
// The question the cancel button asks, naming what is being written.
QString CancelQuestion(OutputKind kind);

// True for an absolute http or https address with a host: the only links the window opens.
bool IsWebLink(const QUrl& url);

// The usage event of an export's end, by role only: the kind of output, the outcome and the
// whole seconds it took ("video,success,12"). No path or name goes into it.
QString ExportUsageDetail(bool bCancelled, int32_t nRet, bool bAudioOutput, bool bSubtitle, int64_t seconds);
} // namespace ex

class TfrmConvert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConvert(ex::ConvertJob job, QWidget* parent = nullptr);
    ~TfrmConvert() override;

    // Shows a percent in the bar and in lblPercent (above 100 counts as 100).
    void SetPbPosition(double nPos);
    void TimerProgressTimer();
    void TimerShutDownTimer();
    void btnCancelClick();
    void btnStop_OKClick();
    void btnStop_CancelClick();
    void btnFrmCloseClick();
    void btnOpenFolderClick();
    void btnPlayClick();
    void btnShutdownClick();
    void btnCancelShutdownClick();
    void btnFrmMinClick();
    void WMCLOSEEXPORT(int32_t nRet);
    // The failure help: step 1 packs the project, step 2 opens the customer-service page.
    void lblStep1TipClick();
    void lblStep2Tip1Click();

    // State read by the caller and the tests.
    bool finished() const { return m_bFinished; }
    int32_t exportResult() const { return m_nResult; }
    double shownPercent() const { return m_fShown; }
    QString tipText() const;
    const QString& savePath() const { return m_job.strSavePath; }
    int32_t m_nTotalShutdown = 0;

    // The system's shut-down request (ShutdownWindows); tests put a recorder in its place.
    std::function<bool()> shutdown;
    // Opening a file or folder with the desktop's program.
    std::function<void(const QString& path)> openPath;
    // The project archive command of the main window (its save dialog and progress window).
    std::function<void()> archiveProject;
    // The customer-service address (the product file's, else the built-in one) and how a web
    // address is opened; only http and https addresses reach openUrl.
    std::function<QUrl()> customerServiceUrl;
    std::function<bool(const QUrl&)> openUrl;

    QComboBox* cmbFinishAction = nullptr;
    QWidget *pnCancelTip = nullptr, *pnShutdown = nullptr, *pnFailed = nullptr, *imgPBBK = nullptr,
            *imgPBFill = nullptr;
    QLabel *lblTitle = nullptr, *lblTip = nullptr, *lblTimeLeft = nullptr, *lblPercent = nullptr,
           *lblStopTip = nullptr, *lblShutdownTip = nullptr, *lblFailedTip = nullptr, *lblErrorCode = nullptr,
           *lblFinishAction = nullptr, *lblStep1 = nullptr, *lblStep1Tip = nullptr, *lblStep2 = nullptr,
           *lblStep2Tip1 = nullptr, *lblStep2Tip2 = nullptr, *lblHowCompress = nullptr;
    QPushButton *btnCancel = nullptr, *btnFailed = nullptr, *btnOpenFolder = nullptr, *btnPlay = nullptr,
                *btnStop_OK = nullptr, *btnStop_Cancel = nullptr, *btnShutdown = nullptr,
                *btnCancelShutdown = nullptr, *btnFrmClose = nullptr, *btnFrmMin = nullptr;
    QTimer *TimerProgress = nullptr, *TimerShutDown = nullptr;

signals:
    // The export ended (written, failed or cancelled) and the result is shown.
    void exportDone(int nRet);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void startJob();
    // reason: why the file could not be written (empty: the folder could not be written).
    void SubtitlesOutputError(const QString& reason);
    void threadFinished();
    bool audioOutput() const;
    void showFailureHelp(bool bWithSteps);
    void trackResult(bool bCancelled, int32_t nRet);

    ex::ConvertJob m_job;
    std::unique_ptr<TThreadExport> m_thread;
    bool m_bStarted = false, m_bFinished = false;
    int32_t m_nResult = 0;
    double m_fShown = 0;
    int64_t m_nTicks = 0;
    QElapsedTimer m_clock; // from the start of the job, for the usage event
};
