#include "core/ChildProcesses.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace ChildProcessesTest_cpp {

namespace {

// A copy of sleep under a name no other process has.
QString makeSleeper(const QTemporaryDir& dir, const QString& name) {
    const QString sleep = QStandardPaths::findExecutable("sleep");
    const QString path = dir.filePath(name);
    if (sleep.isEmpty() || !QFile::copy(sleep, path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    return path;
}

bool waitFor(bool expected, const QString& name) {
    for (int i = 0; i < 200; ++i) {
        if (IsProcessRunning(name) == expected)
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

TEST(ChildProcesses, EndsOnlyItsOwnChildren) {
    QTemporaryDir dir;
    const QString sleeper = makeSleeper(dir, "vtSleeperOwn");
    ASSERT_FALSE(sleeper.isEmpty());

    EXPECT_FALSE(IsProcessRunning("vtSleeperOwn"));
    EXPECT_FALSE(KillProcessByName("vtSleeperOwn")) << "nothing matched";
    ASSERT_GT(startChildProcess(sleeper, {"30"}), 0);
    ASSERT_TRUE(waitFor(true, "VTSLEEPEROWN")) << "case is ignored";
    EXPECT_TRUE(IsProcessRunning(sleeper)) << "a full path is matched by its file name";

    EXPECT_TRUE(KillProcessByName("vtsleeperown"));
    EXPECT_TRUE(waitFor(false, "vtSleeperOwn"));
    EXPECT_FALSE(KillProcessByName("vtSleeperOwn")) << "already ended";
    EXPECT_FALSE(IsProcessRunning(""));
}

TEST(ChildProcesses, LeavesAProcessOfTheSameNameThatIsNotOurs) {
    QTemporaryDir dir;
    const QString sleeper = makeSleeper(dir, "vtSleeperForeign");
    ASSERT_FALSE(sleeper.isEmpty());
    qint64 foreign = 0;
    ASSERT_TRUE(QProcess::startDetached(sleeper, {"30"}, QString(), &foreign)); // not our child
    ASSERT_TRUE(waitFor(true, "vtSleeperForeign"));

    EXPECT_FALSE(KillProcessByName("vtSleeperForeign"));
    QThread::msleep(50);
    EXPECT_TRUE(IsProcessRunning("vtSleeperForeign"));
    ::kill(pid_t(foreign), SIGKILL);
    EXPECT_TRUE(waitFor(false, "vtSleeperForeign"));
}

TEST(ChildProcesses, AProgramThatCannotStartGivesMinusOne) {
    EXPECT_EQ(startChildProcess("/nonexistent/tool", {}), -1);
}

} // namespace ChildProcessesTest_cpp
