#include "core/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString uniqueServer(const QTemporaryDir& dir) {
    return dir.filePath("probe.instance");
}

// Starts the first instance and waits until it listens.
bool startFirst(QProcess& first, const QString& server) {
    first.start(INSTANCE_PROBE, {server, "first"});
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

} // namespace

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
