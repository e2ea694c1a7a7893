// A lock file left by a crashed holder never blocks for ever: one naming a dead process is
// QLockFile's stale case, one naming no process at all (empty or cut short) is taken over once it
// is old, and a lock held by a live process or written a moment ago is never taken.
#include "core/LockFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace LockFilesTest_cpp {

namespace {

// Writes a lock file with the given content, last written ageMs ago (negative: in the future).
void writeLock(const QString& path, const QByteArray& content, qint64 ageMs) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.flush(); // written out first: a later write would stamp the file anew
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime));
}

// The name QLockFile checks a live holder's process by (its program file's name).
QByteArray ownProgramName() {
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), -1)
        .toUtf8();
}

qint64 deadProcessId() {
    QProcess gone;
    gone.start("true");
    if (!gone.waitForStarted())
        return 0;
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return pid;
}

} // namespace

TEST(LockFiles, AnOrphanIsTakenOnlyWhenItsHolderCannotBeAlive) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const qint64 dead = deadProcessId();
    ASSERT_GT(dead, 0);
    struct Case {
        const char* what;
        QByteArray content;
        qint64 ageMs;
        bool taken;
    } cases[] = {
        {"empty, a minute old", "", 60000, true},
        {"empty, an hour in the future (clock set back)", "", -3600000, true},
        {"cut short before the process id, old", "\n", 60000, true},
        {"empty, written a moment ago (its writer may be filling it)", "", 0, false},
        {"naming a dead process, written a moment ago", QByteArray::number(dead) + "\nx\n" + host + "\n", 0,
         true},
        {"naming this live process, a day old",
         QByteArray::number(QCoreApplication::applicationPid()) + "\n" + ownProgramName() + "\n" + host +
             "\n",
         86400000, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.lock");
        writeLock(path, c.content, c.ageMs);
        QLockFile lock(path);
        lock.setStaleLockTime(0);
        EXPECT_EQ(TryTakeLockFile(lock), c.taken) << c.what;
        EXPECT_EQ(lock.isLocked(), c.taken) << c.what;
        if (c.taken) {
            qint64 pid = 0;
            QString h, app;
            EXPECT_TRUE(lock.getLockInfo(&pid, &h, &app));
            EXPECT_EQ(pid, QCoreApplication::applicationPid()) << c.what << ": the file now names us";
        }
    }
}

TEST(LockFiles, ALockHeldByAnotherObjectIsNeverTaken) {
    QTemporaryDir dir;
    QLockFile held(dir.filePath("y.lock"));
    ASSERT_TRUE(held.tryLock(0));
    QLockFile second(dir.filePath("y.lock"));
    second.setStaleLockTime(0);
    EXPECT_FALSE(TryTakeLockFile(second, 0));
    EXPECT_TRUE(held.isLocked());
}

} // namespace LockFilesTest_cpp
