/*
 * Extracts a clip's sound to an MP3 behind a modal progress window. ExtractSound settles the
 * source and the target file, then runs the dialog; the first show starts the worker thread, a
 * one-second timer polls its progress, and jobFinished turns its result into the final look of the
 * window. m_outcome leaves Running only in jobFinished, and together with m_thread it tells the
 * other handlers whether a job is still going. Cancelling and closing therefore only ask the job
 * to stop, and the window goes once the thread has ended.
 */
#include "export/AudioExtractDialog.h"

#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/TimeText.h"
#include "export/ExportRules.h"
#include "export/ExportStyle.h"
#include "tracking/Tracking.h"
#include "widgets/DialogKeys.h"
#include "widgets/MessageTipFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using namespace ex::ui;

namespace {
const QString kExtractSection = QStringLiteral("frmExtractAudio");

QString extractText(const char* key, const char* fallback) {
    return ex::LangText(kExtractSection, QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// WA_StyledBackground makes Qt draw the style sheet's background on a bare QWidget.
QWidget* bar(QWidget* parent, QRect r, const char* style) {
    auto* w = new QWidget(parent);
    w->setGeometry(r);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QString::fromLatin1(style));
    return w;
}

void track(const char* detail) {
    DTrackTask(DGetInstance(0), "AudioExtraction", detail);
}
} // namespace

AudioExtractDialog::AudioExtractDialog(ex::SoundSource source, QString savePath, QWidget* parent)
    : QDialog(parent), m_source(std::move(source)), m_strSavePath(std::move(savePath)) {
    setObjectName(QStringLiteral("frmExtractAudio"));
    lblTitle = frameDialog(this, 560, 240, extractText("lblTitle", "Extract sound"));
    btnFrmClose = closeBox(this);
    connect(btnFrmClose, &QPushButton::clicked, this, [this] { close(); });

    auto* lblFile = label(this, QFileInfo(m_strSavePath).fileName(), 30, 50, 0xE6E6E6, 13);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    imgPBBK = bar(this, QRect(px(30), px(80), px(440), px(8)), "background:#3A3B3F;border-radius:4px;");
    // The fill is a child of the track, so its width is measured from the track's left edge.
    imgPBFill = bar(imgPBBK, QRect(0, 0, 0, px(8)), "background:#2787FF;border-radius:4px;");
    lblPercent = label(this, QStringLiteral("0.0%"), 484, 74, 0xE6E6E6, 13);
    lblTip = label(this, extractText("lblTip", "Extracting the sound, please wait…"), 30, 104, 0xA29C95, 12);
    lblTip->setWordWrap(true);
    lblTip->setFixedWidth(px(500));
    lblTimeLeft = label(this, QString(), 30, 146, 0x8A8A8A, 12);

    btnCancel = button(this, extractText("btnCancel", "Cancel"), 420, 180, 110, 32);
    btnOK = button(this, extractText("btnOK", "OK"), 225, 180, 110, 32, true);
    btnPlay = button(this, extractText("btnPlay", "Play"), 145, 180, 120, 32, true);
    btnOpenFolder = button(this, extractText("btnOpenFolder", "Open folder"), 295, 180, 120, 32);
    // OK (225 to 335) overlaps both Play (145 to 265) and Open folder (295 to 415), so jobFinished
    // shows either OK or the other two.
    for (QPushButton* b : {btnOK, btnPlay, btnOpenFolder})
        b->hide();
    connect(btnCancel, &QPushButton::clicked, this, &AudioExtractDialog::btnCancelClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnOK), {}); // Escape: keyPressEvent
    connect(btnPlay, &QPushButton::clicked, this, &AudioExtractDialog::btnPlayClick);
    connect(btnOpenFolder, &QPushButton::clicked, this, &AudioExtractDialog::btnOpenFolderClick);

    TimerProgress = new QTimer(this);
    TimerProgress->setInterval(1000);
    connect(TimerProgress, &QTimer::timeout, this, &AudioExtractDialog::TimerProgressTimer);

    openPath = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

AudioExtractDialog::~AudioExtractDialog() {
    if (m_thread) {
        // Closed while running (the program ends): stop the job and wait for it.
        m_thread->Stop();
        // Reset here rather than left to member destruction: m_status is declared after m_thread
        // and would be destroyed before it.
        m_thread.reset();
    }
}

void AudioExtractDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog that is hidden and shown again gets another show event; the flag keeps that from
    // starting a second job.
    if (!m_bStarted) {
        m_bStarted = true;
        startJob(); // the job runs on its own thread; Cancel can reach it from now on
    }
}

void AudioExtractDialog::startJob() {
    WriteLog(QStringLiteral("extract sound: %1 [%2, %3] -> %4")
                 .arg(m_source.strPath)
                 .arg(m_source.nStartTime)
                 .arg(m_source.nEndTime)
                 .arg(m_strSavePath));
    track("Start");
    m_nTicks = 0;
    m_thread = std::make_unique<TThreadConvertToAudio>(m_source.strPath, m_source.nStartTime,
                                                       m_source.nEndTime, m_strSavePath, m_status);
    // Queued, so jobFinished runs in the window's own thread, where it may change widgets and
    // destroy the thread object.
    connect(m_thread.get(), &QThread::finished, this, &AudioExtractDialog::jobFinished, Qt::QueuedConnection);
    // A very short job can end before the connection above exists, and its signal would be lost.
    // If both calls arrive, the second finds m_thread empty and returns.
    if (m_thread->isFinished())
        QTimer::singleShot(0, this, &AudioExtractDialog::jobFinished);
    TimerProgress->start();
}

// The fill's width is cut to whole pixels: on a track 440 pixels wide, 37.5 % gives 165.
void AudioExtractDialog::setPercent(double p) {
    p = std::clamp(p, 0.0, 100.0);
    imgPBFill->resize(int(imgPBBK->width() * p / 100.0), imgPBFill->height());
    lblPercent->setText(QString::asprintf("%.1f%%", p));
    lblPercent->adjustSize();
}

void AudioExtractDialog::TimerProgressTimer() {
    if (!m_thread || m_outcome != Running)
        return;
    const double p = std::max<double>(m_thread->Progress(), m_fShown); // the bar never goes back
    m_fShown = p;
    setPercent(p);
    // One tick is one second, so m_nTicks is the elapsed time the estimate is worked out from. At
    // 0 % there is nothing to estimate, and the label stays empty.
    ++m_nTicks;
    if (p > 0) {
        QString caption = ex::LangText(QStringLiteral("frmConvert"), QStringLiteral("strEstimated"),
                                       QStringLiteral("Time left:"));
        // A caption ending in a colon gets a blank, so the time does not stick to it.
        if (caption.endsWith(':'))
            caption += ' ';
        lblTimeLeft->setText(caption + FormatTimeSecHMS(ex::RemainingSeconds(m_nTicks, p)));
        lblTimeLeft->adjustSize();
    }
}

void AudioExtractDialog::btnCancelClick() {
    if (m_thread && m_outcome == Running)
        m_thread->Stop(); // the job ends as stopped; jobFinished closes the window
}

// Ends the job exactly once. The result and the stopped flag are read after wait() and before
// reset(), because they live in the thread object; after the reset, late timer ticks, clicks and a
// second call do nothing.
void AudioExtractDialog::jobFinished() {
    if (!m_thread || m_outcome != Running)
        return;
    m_thread->wait();
    TimerProgress->stop();
    m_nResult = m_thread->result();
    const bool stopped = m_thread->stopped();
    m_thread.reset();
    btnCancel->hide();
    lblTimeLeft->hide();
    // Tested before the result, so a job the user stopped is not shown as a failure. Listeners
    // hear of it before the window closes.
    if (stopped) {
        m_outcome = Stopped;
        WriteLog(QStringLiteral("extract sound: stopped"));
        emit extractionDone(m_outcome);
        reject();
        return;
    }
    // Success needs both the job's 1 and a file with content. QFileInfo reports size 0 for a
    // missing file, so that case also counts as failed.
    if (m_nResult == 1 && QFileInfo(m_strSavePath).size() > 0) {
        m_outcome = Written;
        setPercent(100);
        lblTitle->setText(extractText("strExtractSuccessful", "The sound was extracted."));
        lblTip->setText(QDir::toNativeSeparators(m_strSavePath));
        // The pair is centred with a gap of 30 between them: in a window 560 wide, Play starts at
        // 280 - 15 - 120 = 145 and Open folder at 280 + 15 = 295.
        btnPlay->move(width() / 2 - px(15) - btnPlay->width(), btnPlay->y());
        btnOpenFolder->move(width() / 2 + px(15), btnOpenFolder->y());
        btnPlay->show();
        btnOpenFolder->show();
        track("Success");
        QApplication::beep();
    } else {
        m_outcome = Failed;
        setPercent(0);
        const QString code = ex::LangText(QStringLiteral("frmConvert"), QStringLiteral("strErrorCode"),
                                          QStringLiteral("Error code"));
        lblTitle->setText(extractText("strExtractFailed", "The sound could not be extracted."));
        lblTip->setText(extractText("strExtractFailedTip",
                                    "The file may have no readable sound, or the folder "
                                    "cannot be written.") +
                        QStringLiteral(" (%1:%2)").arg(code).arg(m_nResult));
        // Alone, OK is centred: (560 - 110) / 2 = 225.
        btnOK->move((width() - btnOK->width()) / 2, btnOK->y());
        btnOK->show();
        track("Failed");
    }
    lblTitle->adjustSize();
    lblTip->adjustSize();
    WriteLog(QStringLiteral("extract sound: result %1").arg(m_nResult));
    emit extractionDone(m_outcome);
}

void AudioExtractDialog::btnOpenFolderClick() {
    openPath(QFileInfo(m_strSavePath).absolutePath());
    accept();
}

void AudioExtractDialog::btnPlayClick() {
    accept();
    // The file may have been moved or deleted while the result was on show.
    if (QFileInfo::exists(m_strSavePath))
        openPath(m_strSavePath);
}

// The close box and Escape both arrive here through close(), so this is the one place that holds
// the window open for a running job.
void AudioExtractDialog::closeEvent(QCloseEvent* e) {
    if (m_thread && m_outcome == Running) {
        // Closing while the job runs stops it; the window closes when the job has ended.
        e->ignore();
        btnCancelClick();
        return;
    }
    QDialog::closeEvent(e);
}

void AudioExtractDialog::keyPressEvent(QKeyEvent* e) {
    // QDialog would answer Escape with reject(), which hides the window without waiting for the
    // job; close() goes through closeEvent instead.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace ex {

// Each early return names why no window ran. The owner is only the parent of the dialogs, and
// source is copied into the window, so neither the pointer nor its target is needed by the job
// itself. A typed "take.wav" is saved as "take.wav.mp3", while "take.MP3" is kept, as the
// extension is compared without regard to case.
AudioExtractDialog::Outcome ExtractSound(QWidget* owner, const SoundSource* source, const QString& folder,
                                         const ExtractSoundHooks& hooks) {
    auto tell = [&](const QString& text) {
        if (hooks.tell) {
            hooks.tell(owner, text);
            return;
        }
        TfrmMessageTip box(owner);
        box.SetCaption(text);
        box.SetType(MSGTIP_TYPE_OK);
        box.SetShowIconAndClose(true, true);
        box.exec();
    };
    if (!source) {
        tell(extractText("strNoSound", "This clip has no sound to extract."));
        return AudioExtractDialog::NoSound;
    }
    // A folder that is not set (or not a full path) would land the file beside the program.
    const QString suggested =
        SuggestedSoundFile(QDir::isAbsolutePath(folder.trimmed()) ? folder : QDir::homePath(), *source);
    QString chosen;
    if (hooks.chooseFile) {
        chosen = hooks.chooseFile(owner, suggested);
    } else {
        // The dialog opens in the suggested folder (made when missing, as an export would), with
        // the bare name in its name field.
        const QFileInfo fi(suggested);
        QString dir = fi.absolutePath();
        // mkpath also succeeds when the folder already exists; the home folder is used only if it
        // cannot be made.
        if (!QDir().mkpath(dir))
            dir = QDir::homePath();
        QFileDialog dialog(owner, extractText("strSaveTitle", "Save the sound as"), dir,
                           QStringLiteral("MP3 (*.mp3)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QString::fromLatin1(kSoundFileExt));
        dialog.setDirectory(dir);
        dialog.selectFile(fi.fileName());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return AudioExtractDialog::NotChosen;
    // The sound is always MP3: a name typed with another extension gets ".mp3" added, so the file's
    // name never lies about its content.
    if (QFileInfo(chosen).suffix().compare(QLatin1String(kSoundFileExt), Qt::CaseInsensitive) != 0)
        chosen += QLatin1Char('.') + QString::fromLatin1(kSoundFileExt);
    AudioExtractDialog dialog(*source, chosen, owner);
    if (hooks.run)
        hooks.run(dialog);
    else
        dialog.exec();
    // Still Running if a run hook returned before the job ended.
    return dialog.outcome();
}

} // namespace ex
