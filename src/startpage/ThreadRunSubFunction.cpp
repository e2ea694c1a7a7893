/*
 * Takes one tool process from request to exit. Start() opens the channel first, because launch()
 * passes the channel's address in the child's environment, and launch() then runs at once or when
 * the preparation step calls back. A normal exit, a crash and a failed start all lead to end(),
 * where m_ended lets finished() go out a single time.
 */
#include "startpage/ThreadRunSubFunction.h"

#include "core/Log.h"
#include "startpage/ToolChannel.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

TThreadRunSubFunction::TThreadRunSubFunction(QString exe, QStringList args, int startFunction,
                                             bool bStartGuid, bool bShowAnimation, QString programDir,
                                             QObject* parent)
    : QObject(parent), FstrExeFile(std::move(exe)), FstrParam(std::move(args)),
      FnStartFunction(startFunction), FbStartGuid(bStartGuid), FbShowAnimation(bShowAnimation),
      m_programDir(std::move(programDir)), m_channel(new TToolChannel(this)) {}

TThreadRunSubFunction::~TThreadRunSubFunction() {
    Stop(2000);
}

void TThreadRunSubFunction::Start() {
    // The run goes on without a channel when none can be opened (no readiness, no cancel).
    if (!m_channel->Open())
        WriteLog(QStringLiteral("tool channel could not be opened"));
    if (prepare)
        prepare([this] { launch(); });
    else
        launch();
}

void TThreadRunSubFunction::CancelRun() {
    // Once the tool is up or the run has ended, the request is dropped here and the channel never
    // hears of it.
    if (m_toolUp || m_ended)
        return;
    m_cancelled = true;
    m_channel->SetCancel();
}

bool TThreadRunSubFunction::running() const {
    return m_process && m_process->state() != QProcess::NotRunning;
}

// waitForFinished() can deliver the process's finished signal during the wait, so end() and our
// own finished() may run before Stop() returns. Receivers must not delete this object directly
// from that signal.
void TThreadRunSubFunction::Stop(int waitMs) {
    if (!running())
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(waitMs)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void TThreadRunSubFunction::launch() {
    if (m_ended)
        return;
    QString program = FstrExeFile;
    // An exe that names an existing file is used as it is; anything else is looked up in
    // m_programDir.
    if (!QFileInfo(program).isFile())
        program = QDir(m_programDir).filePath(FstrExeFile);
    WriteLog(QStringLiteral("-----启动子程序-----"));
    WriteLog(QStringLiteral("启动参数：") + FstrParam.join(QLatin1Char(' ')));
    m_process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (m_channel->isOpen())
        env.insert(QString::fromLatin1(kToolChannelVariable), m_channel->address());
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setWorkingDirectory(QFileInfo(program).absolutePath());
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // The code of a crashed process means nothing, so it is stored as 0 and no exit bits can
        // be read from it.
        m_crashed = status == QProcess::CrashExit;
        FnExitCode = m_crashed ? 0 : quint32(code);
        WriteLog(QStringLiteral("-------获取到的子程序返回值:%1").arg(FnExitCode));
        end();
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess sends no finished signal after a failed start, so the run has to be ended here.
        // A crash also arrives as an error, but its finished signal follows.
        if (error == QProcess::FailedToStart) {
            WriteLog(QStringLiteral("tool could not be started: ") + m_process->errorString());
            end();
        }
    });
    m_process->start(program, FstrParam);
}

void TThreadRunSubFunction::end() {
    if (m_ended)
        return;
    m_ended = true;
    m_channel->Close();
    emit finished();
}
