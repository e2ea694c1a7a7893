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

// Waits until the process list says so; the minute only bounds a fault.
bool waitFor(bool expected, const QString& name) {
    for (int i = 0; i < 6000; ++i) {
        if (IsProcessRunning(name) == expected)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// A process that runs with no signal waiting for it: a kill sent to it is marked pending (or has
// already ended it) by the time kill() returns, so this tells at once whether one was sent.
bool runsWithNoSignalPending(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    bool running = false, pending = false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("State:"))
            running = !line.contains("zombie") && !line.contains("dead");
        if (line.startsWith("SigPnd:") || line.startsWith("ShdPnd:"))
            pending = pending || line.mid(7).trimmed().toULongLong(nullptr, 16) != 0;
    }
    return running && !pending;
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
    EXPECT_TRUE(runsWithNoSignalPending(foreign)) << "a kill was sent to a process that is not ours";
    ::kill(pid_t(foreign), SIGKILL);
    EXPECT_TRUE(waitFor(false, "vtSleeperForeign"));
}

TEST(ChildProcesses, AProgramThatCannotStartGivesMinusOne) {
    EXPECT_EQ(startChildProcess("/nonexistent/tool", {}), -1);
}

} // namespace ChildProcessesTest_cpp
