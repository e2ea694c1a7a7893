#pragma once
// TThreadRunSubFunction: one run of a tool program. It opens the tool's channel, runs an
// optional preparation step (the sound extraction of the main window), starts the program as
// our own child with an argument list (no shell), and reports its exit. Nothing here waits on
// the main thread: the process and the preparation report back through signals, so the editor
// keeps drawing while a tool runs. Only this child is ever stopped, and only through its own
// process handle.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class TToolChannel;

class TThreadRunSubFunction : public QObject {
    Q_OBJECT
public:
    // exe: a path, or a name in the program folder (programDir).
    TThreadRunSubFunction(QString exe, QStringList args, int startFunction, bool bStartGuid,
                          bool bShowAnimation, QString programDir, QObject* parent = nullptr);
    ~TThreadRunSubFunction() override;

    // Work to finish before the tool starts; it calls done() when it has (on the main thread).
    std::function<void(std::function<void()> done)> prepare;

    void Start();
    // The user cancelled the start: the tool is told; the run still ends with the tool's exit.
    // After the tool said it is up a cancel changes nothing.
    void CancelRun();
    void SetToolUp() { m_toolUp = true; }
    bool toolUp() const { return m_toolUp; }
    // Ends our child: asked to stop, then killed when it is still there after waitMs.
    void Stop(int waitMs);
    bool running() const;

    TToolChannel* channel() const { return m_channel; }
    const QString& exeFile() const { return FstrExeFile; }
    const QStringList& params() const { return FstrParam; }
    int startFunction() const { return FnStartFunction; }
    bool startGuid() const { return FbStartGuid; }
    bool showAnimation() const { return FbShowAnimation; }
    quint32 exitCode() const { return FnExitCode; }
    bool crashed() const { return m_crashed; }

signals:
    // Emitted once, when the tool has exited or could not be started (exit code 0 then).
    void finished();

private:
    void launch();
    void end();

    QString FstrExeFile;
    QStringList FstrParam;
    int FnStartFunction = 0;
    bool FbStartGuid = false;
    bool FbShowAnimation = false;
    quint32 FnExitCode = 0;
    bool m_crashed = false;
    bool m_ended = false;
    bool m_cancelled = false;
    bool m_toolUp = false;
    QString m_programDir;
    TToolChannel* m_channel = nullptr;
    QProcess* m_process = nullptr;
};
