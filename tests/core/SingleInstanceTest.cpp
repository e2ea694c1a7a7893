#include "core/SingleInstance.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace SingleInstanceTest_cpp {

namespace {

QString uniqueServer(const QTemporaryDir& dir) {
    return dir.filePath("probe.instance");
}

// Starts the first instance and waits until it listens.
bool startFirst(QProcess& first, const QString& server, const QString& mode = QStringLiteral("first")) {
    first.start(INSTANCE_PROBE, {server, mode});
    if (!first.waitForStarted(5000))
        return false;
    while (first.waitForReadyRead(5000)) {
        if (first.readLine().trimmed() == "READY")
            return true;
    }
    return false;
}

QString readOpenLine(QProcess& first, int tries = 50) {
    for (int i = 0; i < tries; ++i) {
        if (first.canReadLine() || first.waitForReadyRead(200)) {
            const QByteArray line = first.readLine().trimmed();
            if (line.startsWith("OPEN "))
                return QString::fromUtf8(line.mid(5));
        }
    }
    return QString();
}

int runSecond(const QString& server, const QString& path) {
    QProcess second;
    second.start(INSTANCE_PROBE,
                 path.isEmpty() ? QStringList{server, "second"} : QStringList{server, "second", path});
    second.waitForFinished(10000);
    return second.exitCode();
}

// Starts count probes that all run their check at the same moment; returns once each has either
// ended or reported itself the first instance. The index of every first instance goes to firsts.
void raceStarts(const QString& server, int count, std::vector<std::unique_ptr<QProcess>>& probes,
                std::vector<int>& firsts) {
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 700;
    for (int i = 0; i < count; ++i) {
        probes.push_back(std::make_unique<QProcess>());
        probes.back()->start(INSTANCE_PROBE, {server, "race", QString::number(startAt)});
    }
    std::vector<bool> settled(count, false);
    const QDeadlineTimer deadline(60000); // a guard against a hang, not a speed goal
    int open = count;
    while (open > 0 && !deadline.hasExpired()) {
        for (int i = 0; i < count; ++i) {
            QProcess& p = *probes[i];
            if (settled[i])
                continue;
            p.waitForReadyRead(10);
            if (p.readAll().contains("READY")) {
                firsts.push_back(i);
            } else if (p.state() != QProcess::NotRunning) {
                continue;
            }
            settled[i] = true;
            --open;
        }
    }
}

} // namespace

TEST(SingleInstance, StartsAtTheSameMomentLeaveExactlyOneInstance) {
    for (int round = 0; round < 4; ++round) {
        QTemporaryDir dir;
        const QString server = uniqueServer(dir);
        if (round % 2 == 1) {
            // A crashed instance left its socket and its lock behind.
            QProcess crashed;
            ASSERT_TRUE(startFirst(crashed, server));
            crashed.kill();
            crashed.waitForFinished();
        }
        std::vector<std::unique_ptr<QProcess>> probes;
        std::vector<int> firsts;
        raceStarts(server, 12, probes, firsts);
        EXPECT_EQ(firsts.size(), 1u) << "round " << round;
        for (size_t i = 0; i < probes.size(); ++i) {
            if (!firsts.empty() && static_cast<int>(i) == firsts.front())
                continue;
            QProcess& p = *probes[i];
            p.waitForFinished(10000);
            EXPECT_EQ(p.exitCode(), 4) << "round " << round << ", start " << i;
        }
        if (firsts.size() == 1) {
            // The one that stayed still owns the socket: later starts reach it.
            QProcess& first = *probes[firsts.front()];
            EXPECT_EQ(runSecond(server, QString()), 0);
            EXPECT_EQ(first.state(), QProcess::Running);
        }
        for (auto& p : probes) {
            p->kill();
            p->waitForFinished();
        }
    }
}

TEST(SingleInstance, RestartInTheSameProcessTakesItsOwnLockBack) {
    // The crash restart replaces the program image in the same process: the lock file it finds
    // names its own process id and must not make it a second start.
    QTemporaryDir dir;
    QProcess first;
    first.start(INSTANCE_PROBE, {uniqueServer(dir), "reexec"});
    ASSERT_TRUE(first.waitForStarted(5000));
    bool ready = false;
    while (!ready && first.waitForReadyRead(10000))
        ready = first.readAll().contains("READY");
    ASSERT_TRUE(ready) << "exit code " << first.exitCode();
    const QString project = dir.filePath("after restart.pve");
    QFile(project).open(QIODevice::WriteOnly);
    EXPECT_EQ(runSecond(uniqueServer(dir), project), 0);
    EXPECT_EQ(readOpenLine(first), project);
    first.kill();
    first.waitForFinished();
}

TEST(SingleInstance, ReleaseLetsTheNextStartBecomeFirst) {
    QTemporaryDir dir;
    const QString server = uniqueServer(dir);
    EXPECT_FALSE(OpenInstanceMapping(server)); // this test process is the first instance
    EXPECT_NE(InstanceView(), nullptr);
    QProcess whileHeld;
    whileHeld.start(INSTANCE_PROBE, {server, "first"});
    ASSERT_TRUE(whileHeld.waitForFinished(15000));
    EXPECT_EQ(whileHeld.exitCode(), 4); // not first while this process holds the lock
    SingleInstanceRelease();
    EXPECT_EQ(InstanceView(), nullptr);
    QProcess next;
    ASSERT_TRUE(startFirst(next, server)); // the lock was given back
    next.kill();
    next.waitForFinished();
}

TEST(SingleInstance, SecondStartHandsItsProjectToTheFirstAndEnds) {
    QTemporaryDir dir;
    const QString project = dir.filePath("My film 影片.pve");
    QFile(project).open(QIODevice::WriteOnly);
    QProcess first;
    ASSERT_TRUE(startFirst(first, uniqueServer(dir)));
    EXPECT_EQ(runSecond(uniqueServer(dir), project), 0);
    EXPECT_EQ(readOpenLine(first), project);
    first.kill();
    first.waitForFinished();
}

// A project in folders so deep that its path passes the block's 1,023 characters is handed over
// whole (after the block), not dropped.
TEST(SingleInstance, APathLongerThanTheBlockIsHandedOverWhole) {
    QTemporaryDir dir;
    QString folder = dir.path();
    while (folder.size() <= kInstancePathMaxChars)
        folder += "/" + QString(80, QChar(0x6DF1)); // 深 ×80: 240 bytes, within a name's limit
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString project = folder + QString::fromUtf8("/影片.pve");
    ASSERT_TRUE(QFile(project).open(QIODevice::WriteOnly));
    QProcess first;
    ASSERT_TRUE(startFirst(first, uniqueServer(dir)));
    EXPECT_EQ(runSecond(uniqueServer(dir), project), 0);
    EXPECT_EQ(readOpenLine(first), project);
    first.kill();
    first.waitForFinished();
}

// A file manager opens three selected projects: three starts at the same instant, each handing
// its project over while the first instance is busy. Every one of them reaches the window, once.
TEST(SingleInstance, ThreeStartsAtTheSameInstantHandOverEveryProject) {
    QTemporaryDir dir;
    QStringList projects;
    for (const char* name : {"one.pve", "two 二.pve", "three.pve"}) {
        projects << dir.filePath(QString::fromUtf8(name));
        QFile(projects.back()).open(QIODevice::WriteOnly);
    }
    QProcess first;
    ASSERT_TRUE(startFirst(first, uniqueServer(dir), "busyfirst"));
    std::vector<std::unique_ptr<QProcess>> seconds;
    for (const QString& project : projects) {
        seconds.push_back(std::make_unique<QProcess>());
        seconds.back()->start(INSTANCE_PROBE, {uniqueServer(dir), "second", project});
    }
    for (auto& second : seconds) {
        ASSERT_TRUE(second->waitForFinished(20000));
        EXPECT_EQ(second->exitCode(), 0);
    }
    QStringList opened;
    for (int i = 0; i < 3; ++i)
        opened << readOpenLine(first);
    EXPECT_EQ(readOpenLine(first, 5), QString()) << "each only once";
    opened.sort();
    projects.sort();
    EXPECT_EQ(opened, projects);
    first.kill();
    first.waitForFinished();
}

TEST(SingleInstance, SecondStartWithoutAnExistingFileOnlyWakesTheFirst) {
    QTemporaryDir dir;
    QProcess first;
    ASSERT_TRUE(startFirst(first, uniqueServer(dir)));
    EXPECT_EQ(runSecond(uniqueServer(dir), QString()), 0);
    EXPECT_EQ(runSecond(uniqueServer(dir), dir.filePath("missing.pve")), 0);
    EXPECT_EQ(readOpenLine(first, 10), QString()); // nothing handed over, so no WM_OPENPROJECT
    first.kill();
    first.waitForFinished();
}

TEST(SingleInstance, SocketLeftByACrashedInstanceDoesNotBlockAStart) {
    QTemporaryDir dir;
    QProcess crashed;
    ASSERT_TRUE(startFirst(crashed, uniqueServer(dir)));
    crashed.kill(); // SIGKILL: no clean-up, the socket file stays
    crashed.waitForFinished();
    ASSERT_TRUE(QFile::exists(uniqueServer(dir)));
    // With nobody listening the next start is the first instance again.
    QProcess first;
    ASSERT_TRUE(startFirst(first, uniqueServer(dir)));
    EXPECT_EQ(runSecond(uniqueServer(dir), QString()), 0);
    first.kill();
    first.waitForFinished();
}

TEST(SingleInstance, AnEmptyLockLeftByACrashedStartDoesNotBlockTheEditorForEver) {
    // Killed between creating its lock file and writing its process id: the file names nobody.
    QTemporaryDir dir;
    QFile lock(uniqueServer(dir) + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    ASSERT_TRUE(
        lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    lock.close();
    QProcess first;
    ASSERT_TRUE(startFirst(first, uniqueServer(dir))) << "the orphaned lock kept the editor from starting";
    EXPECT_EQ(runSecond(uniqueServer(dir), QString()), 0) << "and the start that took it is the first";
    first.kill();
    first.waitForFinished();
}

TEST(SingleInstance, PathAreaHoldsAtMost1023CharactersAndAlwaysATerminator) {
    TInstanceShareData block{};
    const QString fits(kInstancePathMaxChars, QChar('a'));
    ASSERT_TRUE(StoreInstancePath(block, fits));
    EXPECT_EQ(InstancePath(block), fits);
    EXPECT_EQ(block.szPath[kInstancePathMaxChars], 0);

    const QString tooLong(kInstancePathMaxChars + 1, QChar('b'));
    EXPECT_FALSE(StoreInstancePath(block, tooLong));
    EXPECT_EQ(InstancePath(block), QString()); // refused, not truncated into a wrong path
}

} // namespace SingleInstanceTest_cpp
