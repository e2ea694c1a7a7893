#include "core/CrashRestart.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
