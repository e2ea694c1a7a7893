// A stand-in program for the crash-restart tests: it starts like the main block does with
// respect to crashes, then crashes on purpose.
//   CRASH_PROBE_DIR  folder of "crash.log" and "runs.txt" (one line per run: its arguments)
//   CRASH_PROBE_ONCE when set, a restarted run ends normally instead of crashing again
// An ordinary run takes the draft and project paths as its two arguments.
#include "core/CrashRestart.h"

#include <QCoreApplication>
#include <QFile>
#include <csignal>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString dir = qEnvironmentVariable("CRASH_PROBE_DIR");
    if (dir.isEmpty())
        return 2;
    const QStringList args = app.arguments().mid(1);
    {
        QFile runs(dir + "/runs.txt");
        if (!runs.open(QIODevice::Append))
            return 3;
        runs.write(args.join('|').toUtf8() + '\n');
    }
    InstallCrashHandlers(QCoreApplication::applicationFilePath(), dir + "/crash.log");
    QString draft, project;
    const bool restarted = CrashRestartPathsFromArguments(args, draft, project);
    if (restarted)
        UpdateCrashRestartPaths(draft, project);
    else
        UpdateCrashRestartPaths(args.value(0), args.value(1));
    if (restarted && qEnvironmentVariableIsSet("CRASH_PROBE_ONCE"))
        return 0;
    ::raise(SIGSEGV);
    return 1;
}
