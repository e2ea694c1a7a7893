#include "core/CrashRestart.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CrashRestartTest_cpp {

TEST(CrashRestart, ParameterTextQuotesBothPathsEvenWhenEmpty) {
    EXPECT_EQ(RestartParameterText("", ""), QStringLiteral("/restartbycrash \"\" \"\""));
    EXPECT_EQ(RestartParameterText("/d/draft 1.pve", "/p/film.pve"),
              QStringLiteral("/restartbycrash \"/d/draft 1.pve\" \"/p/film.pve\""));
    EXPECT_EQ(RestartArguments("", "/p/x.pve"), (QStringList{"/restartbycrash", "", "/p/x.pve"}));
}

// A real crash in a child process: the handler records it and starts the program again with
// the restart arguments. /bin/sh stands in for the program and writes its arguments to a file.
TEST(CrashRestart, FatalSignalRecordsTheCrashAndRestartsWithThePaths) {
    QTemporaryDir dir;
    const QString record = dir.filePath("crash.log");
    const QString script = dir.filePath("restart.sh");
    const QString out = dir.filePath("args.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '%1'\n")
                    .arg(out)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        InstallCrashHandlers(script, record);
        UpdateCrashRestartPaths("/tmp/draft 1.pve", "");
        ::raise(SIGSEGV);
        _exit(99); // not reached
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QByteArray("[/restartbycrash][/tmp/draft 1.pve][]"));
    const QList<int64_t> times = ReadCrashTimes(record);
    ASSERT_EQ(times.size(), 1);
    EXPECT_GT(times.first(), 1700000000);
}

namespace {
struct ProbeRun {
    QStringList runs; // the arguments of each run, joined with '|'
    QProcess::ExitStatus status = QProcess::NormalExit;
    int crashes = 0;
    bool stopNotice = false;
};

// Runs the crash probe as a real process chain (each restart replaces the process image)
// with earlier crash times already in its record.
ProbeRun runProbe(const QTemporaryDir& dir, const QList<int64_t>& earlierCrashes, bool restartEndsNormally) {
    const QString record = dir.filePath("crash.log");
    QFile f(record);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int64_t t : earlierCrashes)
        f.write(QByteArray::number(t) + " 11\n");
    f.close();
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CRASH_PROBE_DIR", dir.path());
    if (restartEndsNormally)
        env.insert("CRASH_PROBE_ONCE", "1");
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(CRASH_PROBE), {"/d/draft 1.pve", "/p/film.pve"});
    EXPECT_TRUE(probe.waitForFinished(60000));
    ProbeRun r;
    r.status = probe.exitStatus();
    QFile runs(dir.filePath("runs.txt"));
    if (runs.open(QIODevice::ReadOnly))
        r.runs = QString::fromUtf8(runs.readAll()).split('\n', Qt::SkipEmptyParts);
    r.crashes = int(ReadCrashTimes(record).size() - earlierCrashes.size());
    r.stopNotice = QFile::exists(record + ".stopped");
    return r;
}
} // namespace

// A program that crashes at every start is restarted twice within the minute; the third
// crash ends it and leaves the notice for the next ordinary start. Every restart, even one
// that crashes before its start-up decided anything, carries the paths of the first run.
TEST(CrashRestart, ACrashLoopEndsAfterTwoRestartsWithThePathsKept) {
    QTemporaryDir dir;
    const ProbeRun r = runProbe(dir, {}, false);
    const QString restarted = "/restartbycrash|/d/draft 1.pve|/p/film.pve";
    EXPECT_EQ(r.runs, (QStringList{"/d/draft 1.pve|/p/film.pve", restarted, restarted}));
    EXPECT_EQ(r.status, QProcess::CrashExit);
    EXPECT_EQ(r.crashes, 3);
    EXPECT_TRUE(r.stopNotice);
    EXPECT_TRUE(TakeCrashLoopNotice(dir.filePath("crash.log")));
    EXPECT_FALSE(TakeCrashLoopNotice(dir.filePath("crash.log"))) << "the notice is given once";
}

// Only crashes of the last minute count.
TEST(CrashRestart, OnlyRecentCrashesStopTheRestart) {
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const struct {
        const char* name;
        QList<int64_t> earlier;
        bool restartEndsNormally;
        int runs;
        bool stopped;
    } cases[] = {
        {"two old crashes: restarted", {now - 600, now - 300}, true, 2, false},
        {"one recent crash: one more restart", {now - 10}, false, 2, true},
        {"two recent crashes: no restart", {now - 20, now - 10}, false, 1, true},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const ProbeRun r = runProbe(dir, c.earlier, c.restartEndsNormally);
        EXPECT_EQ(r.runs.size(), c.runs) << c.name;
        EXPECT_EQ(r.stopNotice, c.stopped) << c.name;
        EXPECT_EQ(r.status, c.stopped ? QProcess::CrashExit : QProcess::NormalExit) << c.name;
    }
}

TEST(CrashRestart, RecordIsCutToItsLatestLines) {
    QTemporaryDir dir;
    const QString record = dir.filePath("crash.log");
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 50; ++i)
        f.write(QByteArray::number(1000 + i) + " 11\n");
    f.close();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        InstallCrashHandlers("/nonexistent", record);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const QList<int64_t> times = ReadCrashTimes(record);
    ASSERT_EQ(times.size(), 20);
    EXPECT_EQ(times.first(), 1031);
    EXPECT_EQ(times.last(), 1050);
}

TEST(CrashRestart, RestartPathsComeFromTheRestartCommandLineOnly) {
    QString draft = "x", project = "y";
    EXPECT_FALSE(CrashRestartPathsFromArguments({"/p/film.pve"}, draft, project));
    EXPECT_FALSE(CrashRestartPathsFromArguments({}, draft, project));
    EXPECT_EQ(draft, "x");
    ASSERT_TRUE(CrashRestartPathsFromArguments({"/RestartByCrash", "/d/a.pve", ""}, draft, project));
    EXPECT_EQ(draft, "/d/a.pve");
    EXPECT_EQ(project, "");
    ASSERT_TRUE(CrashRestartPathsFromArguments({"/restartbycrash"}, draft, project));
    EXPECT_EQ(draft, "");
}

} // namespace CrashRestartTest_cpp
