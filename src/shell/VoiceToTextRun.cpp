/*
 * Turns a stretch of a clip's sound into a result file in two steps, a thread that extracts the
 * sound and then a child process that recognises it. The thread's end leads to extracted(), which
 * starts the process, and the process's exit code picks the outcome. One single-shot timer limits
 * both steps in turn. m_ended is never reset, so an object serves one run and emits finished() at
 * most once.
 */
#include "shell/VoiceToTextRun.h"

#include "core/Log.h"
#include "export/ThreadConvertToAudio.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>

TVoiceToTextRun::TVoiceToTextRun(QString recogniser, QString lang, sp::TVoiceToTextFiles files,
                                 QObject* parent)
    : QObject(parent), m_recogniser(std::move(recogniser)), m_lang(std::move(lang)),
      m_files(std::move(files)), m_limit(new QTimer(this)) {
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        WriteLog(QStringLiteral("voice to text: a step took too long"));
        halt();
        end(TOutcome::Failed);
    });
}

TVoiceToTextRun::~TVoiceToTextRun() {
    // Must precede halt(): the killed process can signal its end while halt() waits for it.
    m_ended = true; // no report from a run being freed
    halt();
    // The sound file is ours alone; the result stays for the import that may still read it.
    QFile::remove(m_files.sound);
}

void TVoiceToTextRun::Start(const QString& source, qint64 cutStart, qint64 cutEnd) {
    // The thread writes only into this run's status word and file; the object waits for its end
    // before it goes.
    m_extract =
        std::make_unique<TThreadConvertToAudio>(source, cutStart, cutEnd, m_files.sound, MakeConvertStatus());
    // Queued, so that extracted() runs from the event loop of this object's thread.
    connect(m_extract.get(), &QThread::finished, this, &TVoiceToTextRun::extracted, Qt::QueuedConnection);
    // A thread that ended before the connect has already sent its signal, so the call is made here
    // instead.
    if (m_extract->isFinished())
        QTimer::singleShot(0, this, &TVoiceToTextRun::extracted);
    m_limit->start(extractionLimitMs);
}

void TVoiceToTextRun::Stop() {
    halt();
    end(TOutcome::Stopped);
}

void TVoiceToTextRun::halt() {
    if (m_extract && !m_extract->isFinished())
        m_extract->Stop();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        // kill() does not wait for the end; this blocks the caller for up to two seconds.
        m_process->waitForFinished(2000);
    }
}

int TVoiceToTextRun::Progress() const {
    // Extraction fills the first 30 points and recognition the other 70: m_recognised = 50 gives
    // 30 + 35 = 65.
    if (m_process)
        return 30 + m_recognised * 70 / 100;
    return m_extract && !m_extract->isFinished() ? m_extract->Progress() * 30 / 100 : 0;
}

void TVoiceToTextRun::extracted() {
    // Drops a late call after the run ended, and a second one when both signal and timer arrive.
    if (m_ended || !m_extract || m_process)
        return;
    // The signal comes shortly before the thread is really over, and a QThread must not be
    // destroyed while running.
    m_extract->wait();
    const bool ok = m_extract->status() == CONVERT_STATUS_DONE && QFileInfo(m_files.sound).size() > 0;
    m_extract.reset();
    if (!ok) {
        WriteLog(QStringLiteral("voice to text: the sound could not be extracted"));
        end(TOutcome::Failed);
        return;
    }
    RunVoiceToText();
}

void TVoiceToTextRun::RunVoiceToText() {
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] {
        // An incomplete line stays buffered until more output arrives. "progress 42" yields 42
        // from its tenth character on; text that is no number counts as 0.
        while (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine(64).trimmed();
            if (line.startsWith("progress "))
                m_recognised = std::clamp(line.mid(9).toInt(), 0, 100);
        }
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        WriteLog(QStringLiteral("voice to text: the recogniser ended with %1").arg(code));
        // The exit code means something only after a normal exit, and even "written" needs a
        // result file that is not empty.
        if (status != QProcess::NormalExit)
            end(TOutcome::Failed);
        else if (code == sp::kVoiceToTextWritten && QFileInfo(m_files.result).size() > 0)
            end(TOutcome::Written);
        else if (code == sp::kVoiceToTextNoModel)
            end(TOutcome::NoModel);
        else if (code == sp::kVoiceToTextNoSpeech)
            end(TOutcome::NoSpeech);
        else
            end(TOutcome::Failed);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that never started sends no finished signal; a crash does, and is handled
        // above.
        if (error == QProcess::FailedToStart)
            end(TOutcome::Failed);
    });
    // Restarting gives recognition its full own limit. It comes before start(), which may report a
    // failure at once, so that end() can stop the timer.
    m_limit->start(recognitionLimitMs);
    m_process->start(m_recogniser, sp::VoiceToTextArgs(m_lang, m_files));
}

void TVoiceToTextRun::end(TOutcome outcome) {
    if (m_ended)
        return;
    // Set before the signal, so a slot that calls Stop() causes no second report.
    m_ended = true;
    m_limit->stop();
    emit finished(outcome);
}
