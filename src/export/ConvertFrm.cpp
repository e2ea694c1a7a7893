/*
 * Runs one export behind a modal window and reports how it ended. After the first show, startJob
 * either writes subtitles directly or creates a TThreadExport, which a one-second timer polls
 * until its finished signal leads through threadFinished to WMCLOSEEXPORT. m_thread and
 * m_bFinished together say whether an export is running; while it is, closing only opens the
 * cancel question, which holds the thread until answered. The shared flag g_bCancelExport marks an
 * end as the user's own, and g_ThreadExport mirrors m_thread without owning it. The functions in
 * namespace ex choose the texts and need no window.
 */
#include "export/ConvertFrm.h"

#include "core/Log.h"
#include "core/SystemInfo.h"
#include "core/TimeText.h"
#include "export/ExportGlobals.h"
#include "export/ExportRules.h"
#include "export/ExportStyle.h"
#include "export/ThreadExport.h"
#include "tracking/Tracking.h"
#include "widgets/DialogKeys.h"
#include "widgets/WrappedLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <algorithm>

using namespace ex::ui;

namespace {
const QString kConvertSection = QStringLiteral("frmConvert");

QString convertText(const char* key, const char* fallback) {
    return ex::LangText(kConvertSection, QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// A label whose text is a link: a click runs the handler.
QLabel* linkLabel(QWidget* parent, const QString& text, int x, int y) {
    QLabel* l = label(parent, QString(), x, y, 0x2787FF, 12);
    l->setTextFormat(Qt::RichText);
    // The text is escaped because the label reads it as HTML. The "#" target leads nowhere; it is
    // there so that a click emits linkActivated, which the caller connects.
    l->setText(QStringLiteral("<a href=\"#\" style=\"color:#2787FF;\">%1</a>").arg(text.toHtmlEscaped()));
    l->setCursor(Qt::PointingHandCursor);
    l->adjustSize();
    return l;
}

// A label that wraps its text inside its width, a long path too (nothing is cut at an edge).
QLabel* wrappedLabel(QWidget* parent, int x, int y, int colour, int fontPx) {
    auto* l = new TWrappedLabel(parent);
    // The colour is padded to six hex digits, so 0x00FF00 becomes "00ff00" and not "ff00".
    l->setStyleSheet(
        QStringLiteral("color:#%1;font-size:%2px;").arg(colour, 6, 16, QLatin1Char('0')).arg(px(fontPx)));
    l->move(px(x), px(y));
    return l;
}

// Gives a wrapped label the width and the height its text needs at that width.
void fitWrapped(QLabel* l, int width) {
    // The size is fixed, so this must be called again after each change of text. The lower bound
    // of 1 covers a label that reports no height.
    l->setFixedSize(width, std::max(1, l->heightForWidth(width)));
}

// Without WA_StyledBackground a bare QWidget may leave its style sheet's background undrawn.
QWidget* panel(QWidget* parent, QRect r, const char* style) {
    auto* w = new QWidget(parent);
    w->setGeometry(r);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QString::fromLatin1(style));
    return w;
}
} // namespace

namespace ex {

// Audio is tested first, then "gif" in any letter case; whatever remains counts as video.
OutputKind OutputKindOf(const TVideoParam& param) {
    if (IsAudioOutputExt(param))
        return OutputKind::Audio;
    return param.strExt.compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0 ? OutputKind::Gif
                                                                                : OutputKind::Video;
}

QString CancelQuestion(OutputKind kind) {
    switch (kind) {
    case OutputKind::Audio:
        return convertText("strCancelTip_Audio", "Stop exporting the audio?");
    case OutputKind::Gif:
        return convertText("strCancelTip_Gif", "Stop exporting the GIF?");
    case OutputKind::Video:
        break;
    }
    return convertText("strCancelTip", "Stop exporting the video?");
}

// Cancelled wins over the result, so a job that returned 1 after the user stopped it is still told
// as cancelled. Only a failure carries a suffix, kept apart from the message because the title
// shows the message alone.
ResultText ExportResultText(bool bCancelled, int32_t nRet, OutputKind kind, bool bProjectHasAudio,
                            const QString& engineError) {
    ResultText r;
    const bool bAudioOutput = kind == OutputKind::Audio, bGif = kind == OutputKind::Gif;
    if (bCancelled) {
        r.message = bAudioOutput ? convertText("strCancelExport_Audio", "The audio export was cancelled.")
                    : bGif       ? convertText("strCancelExport_Gif", "The GIF export was cancelled.")
                                 : convertText("strCancelExport", "The export was cancelled.");
        return r;
    }
    if (nRet == 1) {
        r.message = bAudioOutput
                        ? convertText("strExportSuccessful_Audio", "The audio was exported successfully.")
                    : bGif ? convertText("strExportSuccessful_Gif", "The GIF was exported successfully.")
                           : convertText("strExportSuccessful", "The video was exported successfully.");
        return r;
    }
    if (bGif)
        r.message = convertText("strExportFailed_Gif", "The GIF export failed.");
    else if (!bAudioOutput)
        r.message = convertText("strExportFailed", "The export failed.");
    else if (bProjectHasAudio)
        r.message = convertText("strExportFailed_Audio", "The audio export failed.");
    else
        r.message = convertText("strExportFailed_NoAudio", "The project has no sound to export.");
    // 0 is no code of the engine's (the export ended before or outside it): no number is told then.
    const QString code = convertText("strErrorCode", "Error code");
    const QString why = engineError.isEmpty() ? QString() : QStringLiteral("(%1)").arg(engineError);
    // With the engine error "no space" and result -5 the suffix is "(no space),Error code:-5";
    // with result 0 it is "(no space)", or empty when there is no error text either.
    r.suffix = nRet == 0 ? why : QStringLiteral("%1,%2:%3").arg(why, code).arg(nRet);
    return r;
}

// Needs a host as well as the scheme: a file: or mailto: address fails, and so does a bare host
// name, which QUrl reads as a path.
bool IsWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Gives a line such as "audio,cancelled,42". Subtitle is tested before audio, as a subtitle job's
// video settings say nothing about what was written.
QString ExportUsageDetail(bool bCancelled, int32_t nRet, bool bAudioOutput, bool bSubtitle, int64_t seconds) {
    const char* kind = bSubtitle ? "subtitle" : bAudioOutput ? "audio" : "video";
    const char* outcome = bCancelled ? "cancelled" : nRet == 1 ? "success" : "failed";
    return QStringLiteral("%1,%2,%3").arg(QLatin1String(kind), QLatin1String(outcome)).arg(seconds);
}

} // namespace ex

// Builds every panel and button at once and hides those of later states; startJob and
// WMCLOSEEXPORT only show, move and fill them. Nothing is exported until the window is shown.
TfrmConvert::TfrmConvert(ex::ConvertJob job, QWidget* parent) : QDialog(parent), m_job(std::move(job)) {
    setObjectName(QStringLiteral("frmConvert"));
    lblTitle = frameDialog(this, 560, 240, QFileInfo(m_job.strSavePath).fileName());
    btnFrmClose = closeBox(this);
    connect(btnFrmClose, &QPushButton::clicked, this, &TfrmConvert::btnFrmCloseClick);
    btnFrmClose->setToolTip(
        ex::LangText(QStringLiteral("frmMain"), QStringLiteral("btnFrmClose_Hint"), QStringLiteral("Close")));
    // Made by the same helper as the close box, so its name, text and place have to be changed to
    // tell the two apart.
    btnFrmMin = closeBox(this);
    btnFrmMin->setObjectName(QStringLiteral("btnFrmMin"));
    btnFrmMin->setText(QStringLiteral("—"));
    btnFrmMin->move(btnFrmClose->x() - px(30), btnFrmClose->y());
    btnFrmMin->setToolTip(
        ex::LangText(QStringLiteral("frmMain"), QStringLiteral("btnMin_Hint"), QStringLiteral("Minimise")));
    connect(btnFrmMin, &QPushButton::clicked, this, &TfrmConvert::btnFrmMinClick);

    imgPBBK = panel(this, QRect(px(30), px(80), px(440), px(8)), "background:#3A3B3F;border-radius:4px;");
    imgPBFill = panel(imgPBBK, QRect(0, 0, 0, px(8)), "background:#2787FF;border-radius:4px;");
    lblPercent = label(this, QStringLiteral("0.0%"), 484, 74, 0xE6E6E6, 13);
    lblTip = wrappedLabel(this, 30, 104, 0xA29C95, 12);
    lblTip->setText(convertText("lblTip", "Exporting, please wait…"));
    fitWrapped(lblTip, width() - px(60));
    lblTimeLeft = label(this, QString(), 30, 128, 0x8A8A8A, 12);
    lblFinishAction = label(this, convertText("lblActionTip", "When finished:"), 30, 186, 0xA29C95, 12);
    cmbFinishAction = new QComboBox(this);
    // WMCLOSEEXPORT switches on the index, so the order is fixed: 0 beeps, 1 shuts down, 2 does
    // nothing.
    cmbFinishAction->addItems({convertText("cmbFinishAction0", "Play a sound"),
                               convertText("cmbFinishAction1", "Shut down the computer"),
                               convertText("cmbFinishAction2", "Do nothing")});
    cmbFinishAction->setCurrentIndex(0);
    cmbFinishAction->setGeometry(px(130), px(181), px(190), px(28));

    btnCancel = button(this, convertText("btnCancel", "Cancel"), 420, 180, 110, 32);
    btnFailed = button(this, convertText("btnOK", "OK"), 225, 180, 110, 32, true);
    btnOpenFolder = button(this, convertText("btnOpenFolder", "Open folder"), 295, 180, 120, 32);
    btnPlay = button(this, convertText("btnPlay", "Play"), 145, 180, 120, 32, true);
    // The three overlap in their starting places and are shown later in the combination that fits
    // the result.
    for (QPushButton* b : {btnFailed, btnOpenFolder, btnPlay})
        b->hide();
    connect(btnCancel, &QPushButton::clicked, this, &TfrmConvert::btnCancelClick);
    // btnFailed is the OK button of a failure. After a subtitle export it becomes "View", and
    // startJob replaces this connection.
    connect(btnFailed, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmConvert::btnOpenFolderClick);
    connect(btnPlay, &QPushButton::clicked, this, &TfrmConvert::btnPlayClick);

    // Covers the window from 40 downwards, hiding the progress and the buttons while the question
    // is open. showFailureHelp keeps its size in step when the window grows.
    pnCancelTip = panel(this, QRect(0, px(40), width(), height() - px(40)), "background:#1E1F22;");
    lblStopTip = label(pnCancelTip, QString(), 30, 40, 0xE6E6E6, 13);
    btnStop_Cancel = button(pnCancelTip, convertText("btnCancel", "Cancel"), 160, 130, 110, 32);
    btnStop_OK = button(pnCancelTip, convertText("btnOK", "OK"), 290, 130, 110, 32, true);
    connect(btnStop_OK, &QPushButton::clicked, this, &TfrmConvert::btnStop_OKClick);
    connect(btnStop_Cancel, &QPushButton::clicked, this, &TfrmConvert::btnStop_CancelClick);
    pnCancelTip->hide();

    // Covers the lower 100 of the window, so the buttons beneath cannot be clicked during the
    // countdown.
    pnShutdown = panel(this, QRect(0, px(140), width(), px(100)), "background:#1E1F22;");
    lblShutdownTip = label(pnShutdown, QString(), 30, 10, 0xE6E6E6, 12);
    btnCancelShutdown = button(pnShutdown, convertText("btnCancel", "Cancel"), 300, 40, 110, 32);
    btnShutdown = button(pnShutdown, convertText("btnShutdown", "Shut down now"), 420, 40, 120, 32, true);
    connect(btnShutdown, &QPushButton::clicked, this, &TfrmConvert::btnShutdownClick);
    connect(btnCancelShutdown, &QPushButton::clicked, this, &TfrmConvert::btnCancelShutdownClick);
    // Return answers the question shown (stop the export, OK of a failure), never stops a running
    // export by itself; Escape takes back the question shown, or closes as the close box does (which
    // first asks whether to stop a running export).
    dlgkeys::SetDialogKeys(
        this,
        [this] {
            if (pnCancelTip->isVisible())
                btnStop_OK->click();
            else if (btnFailed->isVisible())
                btnFailed->click();
        },
        [this] {
            if (pnCancelTip->isVisible())
                btnStop_CancelClick();
            else if (pnShutdown->isVisible())
                btnCancelShutdownClick();
            else
                btnFrmCloseClick();
        });
    pnShutdown->hide();

    // The failure help, shown below the message after a failed export (the window grows for it).
    pnFailed = panel(this, QRect(px(30), px(134), width() - px(60), px(176)),
                     "background:#26272B;border-radius:4px;");
    lblFailedTip = label(pnFailed, QString(), 12, 10, 0xE6E6E6, 12);
    lblStep1 = label(pnFailed, convertText("strStep1", "Step 1:"), 12, 40, 0xA29C95, 12);
    lblStep1Tip =
        linkLabel(pnFailed, convertText("strCompressTip1", "Pack the project with its materials"), 80, 40);
    lblStep1Tip->setObjectName(QStringLiteral("lblStep1Tip"));
    lblStep2 = label(pnFailed, convertText("strStep2", "Step 2:"), 12, 68, 0xA29C95, 12);
    lblStep2Tip1 = linkLabel(pnFailed, convertText("strCompressTip2_1", "Contact customer service"), 80, 68);
    lblStep2Tip1->setObjectName(QStringLiteral("lblStep2Tip1"));
    lblStep2Tip2 =
        label(pnFailed, convertText("strCompressTip2_2", "and send us the archive."), 0, 68, 0xA29C95, 12);
    // Placed from the link's measured width, since a translated link can be shorter or longer.
    lblStep2Tip2->move(lblStep2Tip1->x() + lblStep2Tip1->width() + px(6), lblStep2Tip1->y());
    lblHowCompress =
        label(pnFailed,
              convertText("strHowCompress", "The archive holds the project file and every material "
                                            "it uses, so we can reproduce the problem."),
              12, 96, 0x8A8A8A, 11);
    lblHowCompress->setWordWrap(true);
    lblHowCompress->setFixedWidth(pnFailed->width() - px(24));
    lblHowCompress->adjustSize();
    auto* divider =
        panel(pnFailed, QRect(px(12), px(130), pnFailed->width() - px(24), 1), "background:#3A3B3F;");
    divider->setObjectName(QStringLiteral("pnFailedDivider"));
    lblErrorCode = wrappedLabel(pnFailed, 10, 136, 0xFF8A65, 11);
    lblErrorCode->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(lblStep1Tip, &QLabel::linkActivated, this, [this] { lblStep1TipClick(); });
    connect(lblStep2Tip1, &QLabel::linkActivated, this, [this] { lblStep2Tip1Click(); });
    pnFailed->hide();

    TimerProgress = new QTimer(this);
    TimerProgress->setInterval(1000);
    connect(TimerProgress, &QTimer::timeout, this, &TfrmConvert::TimerProgressTimer);
    TimerShutDown = new QTimer(this);
    TimerShutDown->setInterval(1000);
    connect(TimerShutDown, &QTimer::timeout, this, &TfrmConvert::TimerShutDownTimer);

    // Defaults for the calls that leave the program; a caller may replace them. archiveProject and
    // customerServiceUrl get no default here, so their handlers test for an empty function.
    shutdown = [] { return ShutdownWindows(); };
    openPath = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

TfrmConvert::~TfrmConvert() {
    if (m_thread) {
        // Closing while running (the program ends): stop the encoding and wait for it.
        g_bCancelExport = true;
        m_thread->Stop();
        m_thread->wait();
        m_thread.reset();
    }
    // The pointer is cleared only after the thread has ended, as it refers to the object m_thread
    // owned.
    if (g_ThreadExport)
        g_ThreadExport = nullptr;
}

bool TfrmConvert::audioOutput() const {
    return ex::IsAudioOutputExt(m_job.param);
}

QString TfrmConvert::tipText() const {
    return lblTip->text();
}

void TfrmConvert::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_bStarted) {
        m_bStarted = true;
        // Started from the event loop, after the show event has returned. The subtitle export runs
        // wholly inside startJob and would otherwise hold up the showing of the window.
        QTimer::singleShot(0, this, &TfrmConvert::startJob);
    }
}

// Subtitles are written here and now, without a thread: m_thread stays empty, so closing is never
// held back. The other exports only begin here and end in WMCLOSEEXPORT.
void TfrmConvert::startJob() {
    if (m_job.bSubtitle) {
        m_clock.start();
        int fileError = 0;
        if (!ex::ExportSubtitlesToFile(m_job.strSavePath, m_job.cues, &fileError)) {
            SubtitlesOutputError(ex::FileErrorText(fileError, m_job.strSavePath));
            // The finished state is set before exportDone, so a listener that asks the window sees
            // the final values.
            m_bFinished = true;
            m_nResult = 0;
            trackResult(false, 0);
            emit exportDone(0);
            return;
        }
        SetPbPosition(100);
        btnCancel->hide();
        cmbFinishAction->hide();
        lblFinishAction->hide();
        lblTimeLeft->hide();
        lblTip->setText(
            convertText("strExportSuccessful_Subtitles", "The subtitles were exported successfully."));
        fitWrapped(lblTip, width() - px(60));
        btnFailed->setText(convertText("btnCheck", "View"));
        // View and Open folder are centred as a pair: 110 + 15 + 120 = 245, so in a window 560
        // wide they start at 157 and 282.
        const int gap = px(15), total = btnFailed->width() + gap + btnOpenFolder->width();
        btnFailed->move((width() - total) / 2, btnFailed->y());
        btnOpenFolder->move(btnFailed->x() + btnFailed->width() + gap, btnOpenFolder->y());
        btnFailed->show();
        btnOpenFolder->show();
        // Without this the old connection would run first and close the window before the file is
        // opened.
        disconnect(btnFailed, &QPushButton::clicked, this, &QDialog::accept);
        connect(btnFailed, &QPushButton::clicked, this, [this] {
            openPath(m_job.strSavePath);
            accept();
        });
        m_bFinished = true;
        m_nResult = 1;
        trackResult(false, 1);
        emit exportDone(1);
        return;
    }
    m_clock.start();
    lblErrorCode->clear();
    lblErrorCode->setToolTip(QString());
    // The flag is global and may still be set from an earlier cancelled export. It must be cleared
    // before the thread is created, or this export would be reported as cancelled.
    g_bCancelExport = false;
    m_nTicks = 0;
    lblTimeLeft->clear();
    if (m_job.nExportType == 1) {
        lblTitle->setText(ex::LangText(QStringLiteral("frmMain"), QStringLiteral("popOption_ExportPart"),
                                       QStringLiteral("Export selected part")));
        // Parts go to a folder under a common base name, so the path is split: "film.v2.mp4" gives
        // the base "film.v2", as only the last extension is dropped.
        const QFileInfo fi(m_job.strSavePath);
        m_thread = std::make_unique<TThreadExport>(m_job.parts, m_job.param, m_job.projectFrame,
                                                   fi.absolutePath() + '/', fi.completeBaseName());
    } else {
        m_thread =
            std::make_unique<TThreadExport>(m_job.plan, m_job.param, m_job.projectFrame, m_job.strSavePath);
    }
    lblTitle->adjustSize();
    g_ThreadExport = m_thread.get();
    // Queued, because WMCLOSEEXPORT destroys the thread object and changes widgets, which must
    // happen in the window's thread.
    connect(m_thread.get(), &QThread::finished, this, &TfrmConvert::threadFinished, Qt::QueuedConnection);
    // Covers a thread that ended before the connection was made. A doubled call is stopped by the
    // test in threadFinished.
    if (m_thread->isFinished())
        QTimer::singleShot(0, this, &TfrmConvert::threadFinished);
    TimerProgress->start();
}

void TfrmConvert::threadFinished() {
    if (!m_thread || m_bFinished)
        return;
    WMCLOSEEXPORT(m_thread->result());
}

// Sets bar and label together. Values outside 0 to 100 are clamped; 25 % of a track 440 pixels
// wide fills 110.
void TfrmConvert::SetPbPosition(double nPos) {
    nPos = std::clamp(nPos, 0.0, 100.0);
    imgPBFill->resize(int(imgPBBK->width() * nPos / 100.0), imgPBFill->height());
    lblPercent->setText(QString::asprintf("%.1f%%", nPos));
    lblPercent->adjustSize();
}

void TfrmConvert::TimerProgressTimer() {
    // Until the engine has its virtual video there is no progress to read. Those seconds are not
    // counted in m_nTicks either, so preparation does not distort the time left.
    if (!m_thread || !m_thread->HasVirtualVideo())
        return;
    if (m_job.nExportType == 1) {
        // The title names the part being written (ShowPartTitle).
        const QString part = m_thread->currentPartName();
        if (!part.isEmpty()) {
            const QString title =
                ex::LangText(QStringLiteral("frmMain"), QStringLiteral("popOption_ExportPart"),
                             QStringLiteral("Export selected part")) +
                QStringLiteral(" - ") + part;
            // The name is asked for every second, but the title is set only when the part changes.
            if (lblTitle->text() != title) {
                lblTitle->setText(title);
                lblTitle->adjustSize();
            }
        }
    }
    // The highest value shown so far is kept, so a lower reading from the thread cannot move the
    // bar back.
    const double p = std::max<double>(m_thread->ConvertPercent(), m_fShown);
    m_fShown = p;
    g_nLastExportPercent = p;
    SetPbPosition(p);
    ++m_nTicks;
    if (p > 0) {
        QString caption = convertText("strEstimated", "Time left:");
        if (caption.endsWith(':'))
            caption += ' '; // the language file keeps no trailing blank
        lblTimeLeft->setText(caption + FormatTimeSecHMS(ex::RemainingSeconds(m_nTicks, p)));
        lblTimeLeft->adjustSize();
    }
}

// Only asks; the export goes on or ends in btnStop_CancelClick or btnStop_OKClick. If the thread
// ends while the question is open, WMCLOSEEXPORT takes the question away.
void TfrmConvert::btnCancelClick() {
    // Nothing more is written while the question is open.
    if (m_thread && !m_bFinished)
        m_thread->Pause(true);
    lblStopTip->setText(ex::CancelQuestion(ex::OutputKindOf(m_job.param)));
    lblStopTip->adjustSize();
    pnCancelTip->move(0, px(40));
    pnCancelTip->show();
    pnCancelTip->raise();
}

void TfrmConvert::btnStop_OKClick() {
    pnCancelTip->hide();
    // Set before Stop(), so that the flag is already there when the thread ends and WMCLOSEEXPORT
    // reads it. The window closes from there, not from here.
    g_bCancelExport = true;
    if (m_thread)
        m_thread->Stop(); // ends the hold too
}

void TfrmConvert::btnStop_CancelClick() {
    pnCancelTip->hide();
    // Releases the hold that btnCancelClick put on the thread; without it the export would stand
    // still for good.
    if (m_thread)
        m_thread->Pause(false);
}

void TfrmConvert::btnFrmCloseClick() {
    if (m_thread && !m_bFinished) {
        btnCancelClick();
        return;
    }
    // After the export, closing the window also calls off a shutdown that is counting down.
    TimerShutDown->stop();
    reject();
}

// Brings the window to its final state. The thread is waited for, read and released first, then
// the result is shown, tracked and announced, and last the window closes or the chosen finish
// action runs.
void TfrmConvert::WMCLOSEEXPORT(int32_t nRet) {
    WriteLog(QStringLiteral("WMCLOSEEXPORT"));
    TimerProgress->stop();
    QStringList parts;
    if (m_thread) {
        m_thread->wait();
        if (m_job.nExportType == 1) {
            // Results and file names live in the thread object and must be taken before the reset
            // below.
            for (const auto& r : m_thread->partResults())
                parts << QStringLiteral("%1: %2").arg(QFileInfo(r.strPath).fileName()).arg(r.nRet);
            const QStringList written = m_thread->writtenFiles();
            // The last part written gives Open folder its place; if no part was written, the
            // earlier value stays.
            if (!written.isEmpty())
                g_strExportFile = written.last();
        }
        m_thread.reset();
    }
    g_ThreadExport = nullptr;
    m_bFinished = true;
    m_nResult = nRet;
    pnCancelTip->hide();
    cmbFinishAction->hide();
    lblFinishAction->hide();
    // Read once, so that the text, the buttons and the usage record all follow the same answer.
    const bool cancelled = g_bCancelExport.load();
    const ex::ResultText text = ex::ExportResultText(cancelled, nRet, ex::OutputKindOf(m_job.param),
                                                     m_job.bProjectHasAudio, ex::EngineErrorText());
    if (cancelled) {
        btnFailed->show();
        btnPlay->hide();
        btnOpenFolder->hide();
        SetPbPosition(0);
    } else if (nRet == 1) {
        btnFailed->hide();
        // Several parts have no single file to play, so Open folder stands alone, centred: (560 -
        // 120) / 2 = 220.
        if (m_job.nExportType == 1) {
            btnPlay->hide();
            btnOpenFolder->move((width() - btnOpenFolder->width()) / 2, btnOpenFolder->y());
        } else {
            btnPlay->show();
            // The two buttons leave a gap of 30 around the middle: Play ends at 265 and Open
            // folder begins at 295 in a window 560 wide.
            btnPlay->move(width() / 2 - px(15) - btnPlay->width(), btnPlay->y());
            btnOpenFolder->move(width() / 2 + px(15), btnOpenFolder->y());
        }
        btnOpenFolder->show();
        SetPbPosition(100);
    } else {
        btnFailed->show();
        btnPlay->hide();
        btnOpenFolder->hide();
        SetPbPosition(0);
        lblFailedTip->setText(convertText("strExportFailedWithSorry", "Sorry, the export did not succeed."));
        lblFailedTip->adjustSize();
        // For a part export each file's own result follows, for example " [a.mp4: 1, b.mp4: -3]",
        // which shows the part that failed.
        QString code = text.suffix;
        if (!parts.isEmpty())
            code += QStringLiteral(" [") + parts.join(QStringLiteral(", ")) + ']';
        lblErrorCode->setText(code);
        fitWrapped(lblErrorCode, pnFailed->width() - px(20));
        // The message is set and fitted here already, before the common lines below, because
        // showFailureHelp places its panel by the label's bottom edge.
        lblTip->setText(text.message + text.suffix);
        fitWrapped(lblTip, width() - px(60));
        // A full disk or a name the disk refuses is the user's to mend: no packing for support.
        showFailureHelp(ex::FileErrorText(ex::EngineFileError(), QString()).isEmpty());
    }
    lblTitle->setText(text.message);
    lblTitle->adjustSize();
    lblTip->setText(text.message + text.suffix);
    fitWrapped(lblTip, width() - px(60));
    btnCancel->hide();
    lblTimeLeft->hide();
    WriteLog(QStringLiteral("export result %1").arg(nRet));
    trackResult(cancelled, nRet);
    emit exportDone(nRet);
    // A cancelled export closes the window at once and skips the finish action. Listeners have
    // been told by then.
    if (cancelled) {
        reject();
        return;
    }
    // The box was hidden above, but its index still holds the user's choice. The beep also sounds
    // after a failure.
    switch (cmbFinishAction->currentIndex()) {
    case 1:
        // Only a written file ends in a shut-down.
        if (nRet == 1) {
            // At one tick a second this leaves a minute in which the countdown can be called off.
            m_nTotalShutdown = 60;
            lblShutdownTip->setText(convertText("strShutdown", "The computer shuts down in %d seconds.")
                                        .replace(QLatin1String("%d"), QString::number(m_nTotalShutdown)));
            lblShutdownTip->adjustSize();
            pnShutdown->show();
            pnShutdown->raise();
            TimerShutDown->start();
        }
        break;
    case 0:
        QApplication::beep();
        break;
    default:
        break;
    }
}

// The first tick shows 59, and the sixtieth reaches 0. The timer is stopped before the call, so
// the shutdown is asked for only once.
void TfrmConvert::TimerShutDownTimer() {
    --m_nTotalShutdown;
    if (m_nTotalShutdown > 0) {
        lblShutdownTip->setText(convertText("strShutdown", "The computer shuts down in %d seconds.")
                                    .replace(QLatin1String("%d"), QString::number(m_nTotalShutdown)));
        lblShutdownTip->adjustSize();
        return;
    }
    TimerShutDown->stop();
    pnShutdown->hide();
    if (shutdown)
        shutdown();
}

void TfrmConvert::btnShutdownClick() {
    // Stopped first, so the countdown cannot ask for a second shutdown.
    TimerShutDown->stop();
    if (shutdown)
        shutdown();
    accept();
}

void TfrmConvert::btnCancelShutdownClick() {
    TimerShutDown->stop();
    pnShutdown->hide();
    // Calling off the shutdown closes the window too, with the accepted result, as the file has
    // been written.
    accept();
}

void TfrmConvert::btnOpenFolderClick() {
    // A path in g_strExportFile takes precedence over the job's save path, which for a part export
    // gives only the folder and base name.
    const QFileInfo fi(g_strExportFile.isEmpty() ? m_job.strSavePath : g_strExportFile);
    openPath(fi.absolutePath());
    accept();
}

void TfrmConvert::btnPlayClick() {
    accept();
    const QString file = g_strExportFile.isEmpty() ? m_job.strSavePath : g_strExportFile;
    // The file may be gone by the time the button is pressed; then the window just closes.
    if (QFileInfo::exists(file))
        openPath(file);
}

// The failed look of a subtitle export, which never reaches WMCLOSEEXPORT. An empty reason falls
// back to the folder message and brings the support steps with it; the texts are fitted before
// showFailureHelp measures them.
void TfrmConvert::SubtitlesOutputError(const QString& reason) {
    lblTitle->setText(convertText("strExportFailed_Subtitle", "The subtitles could not be exported."));
    lblTitle->adjustSize();
    lblTip->setText(lblTitle->text());
    fitWrapped(lblTip, width() - px(60));
    lblFailedTip->setText(convertText("strExportFailedWithSorry", "Sorry, the export did not succeed."));
    lblFailedTip->adjustSize();
    const QString code = !reason.isEmpty()
                             ? reason
                             : ex::LangText(QStringLiteral("frmExport"), QStringLiteral("strDirCannotCreate"),
                                            QStringLiteral("The folder cannot be written."));
    lblErrorCode->setText(code);
    fitWrapped(lblErrorCode, pnFailed->width() - px(20));
    cmbFinishAction->hide();
    lblFinishAction->hide();
    btnCancel->hide();
    lblTimeLeft->hide();
    showFailureHelp(reason.isEmpty()); // a full disk or a refused name is the user's to mend
    btnFailed->move((width() - btnFailed->width()) / 2, btnFailed->y());
    btnFailed->show();
}

// Expects lblTip and lblErrorCode to be filled and fitted, as it measures both. bWithSteps is
// false when the user can mend the cause, and only the apology and the error text remain.
void TfrmConvert::showFailureHelp(bool bWithSteps) {
    for (QWidget* w : {static_cast<QWidget*>(lblStep1), static_cast<QWidget*>(lblStep1Tip),
                       static_cast<QWidget*>(lblStep2), static_cast<QWidget*>(lblStep2Tip1),
                       static_cast<QWidget*>(lblStep2Tip2), static_cast<QWidget*>(lblHowCompress)})
        w->setVisible(bWithSteps);
    // The help sits below the message, however many lines a long path makes of it, and holds the
    // whole error text; the window grows so that it fits between the message and the buttons.
    pnFailed->move(pnFailed->x(), std::max(px(134), lblTip->geometry().bottom() + 1 + px(8)));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added for the edge below it.
    pnFailed->resize(pnFailed->width(), std::max(px(176), lblErrorCode->geometry().bottom() + 1 + px(10)));
    // How far the buttons must go down to stay 16 below the panel. At the smallest sizes the panel
    // ends at 134 + 176 = 310, so buttons at 180 move by 146 to 326 and the window grows from 240
    // to 386. A second call with the same texts finds 0 and moves nothing.
    const int extra = pnFailed->geometry().bottom() + 1 + px(16) - btnFailed->y();
    if (extra > 0) {
        resize(width(), height() + extra);
        // Hidden buttons move as well, so that they are in the right row whenever they are shown.
        for (QPushButton* b : {btnFailed, btnOpenFolder, btnPlay, btnCancel})
            b->move(b->x(), b->y() + extra);
        cmbFinishAction->move(cmbFinishAction->x(), cmbFinishAction->y() + extra);
        lblFinishAction->move(lblFinishAction->x(), lblFinishAction->y() + extra);
        // Moved and resized along with the window, so the two overlays still cover what they are
        // meant to cover.
        pnShutdown->move(pnShutdown->x(), pnShutdown->y() + extra);
        pnCancelTip->resize(width(), height() - px(40));
    }
    pnFailed->show();
    pnFailed->raise();
}

void TfrmConvert::lblStep1TipClick() {
    WriteLog(QStringLiteral("export failure help: pack the project"));
    if (archiveProject)
        archiveProject();
}

void TfrmConvert::lblStep2Tip1Click() {
    // Without a provider the address is an empty QUrl, which the test below turns away like a
    // wrong one.
    const QUrl url = customerServiceUrl ? customerServiceUrl() : QUrl();
    // The address comes from a file beside the program: anything but a web page is refused.
    if (!ex::IsWebLink(url)) {
        WriteLog(QStringLiteral("export failure help: no web address to open (%1)").arg(url.toString()));
        return;
    }
    if (!openUrl || !openUrl(url))
        WriteLog(QStringLiteral("export failure help: could not open %1").arg(url.toString()));
}

void TfrmConvert::btnFrmMinClick() {
    // The whole program goes to the task bar, as the window is modal over it.
    if (QWidget* top = parentWidget() ? parentWidget()->window() : nullptr)
        top->showMinimized();
    // The dialog is minimised as well as its parent's top window, and also when it has no parent.
    showMinimized();
}

void TfrmConvert::trackResult(bool bCancelled, int32_t nRet) {
    // Whole seconds, cut off: 2999 ms count as 2. A clock that was never started gives 0.
    const int64_t seconds = m_clock.isValid() ? m_clock.elapsed() / 1000 : 0;
    const QString detail = ex::ExportUsageDetail(bCancelled, nRet, audioOutput(), m_job.bSubtitle, seconds);
    DTrackTask(DGetInstance(0), "ExportResult", detail.toUtf8().constData());
}

// Applies the rule of btnFrmCloseClick to closes that do not come from the close box, such as one
// from the window system: a running export is asked about, and a countdown is stopped.
void TfrmConvert::closeEvent(QCloseEvent* e) {
    if (m_thread && !m_bFinished) {
        e->ignore();
        btnCancelClick();
        return;
    }
    TimerShutDown->stop();
    QDialog::closeEvent(e);
}
