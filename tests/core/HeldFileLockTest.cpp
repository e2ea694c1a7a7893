// The flock lock file: a live holder keeps it, a killed holder's lock goes at once, whatever the
// killed holder left in or under the name.
#include "core/HeldFileLock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace HeldFileLockTest_cpp {

namespace {

// A child process that takes the lock, says so through a pipe and waits to be killed.
pid_t holdInChild(const QString& path) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        HeldFileLock lock(path);
        const char answer = lock.tryLock(0) ? '1' : '0';
        if (::write(ready[1], &answer, 1) != 1)
            ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    const bool told = ::read(ready[0], &answer, 1) == 1 && answer == '1';
    ::close(ready[0]);
    if (!told && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

} // namespace

TEST(HeldFileLock, ALiveHolderKeepsItAKilledOnesLockGoesAtOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.json.lock");
    const pid_t holder = holdInChild(path);
    ASSERT_GT(holder, 0);
    HeldFileLock mine(path);
    EXPECT_FALSE(mine.tryLock(0));
    EXPECT_FALSE(mine.tryLock(100)); // waited, still held
    EXPECT_FALSE(mine.error().isEmpty());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The killed holder's file is still there, empty: it stands for nothing.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(mine.tryLock(0));
    EXPECT_TRUE(mine.isLocked());
    mine.unlock();
    EXPECT_FALSE(QFile::exists(path)) << "a release removes its file";
}

TEST(HeldFileLock, AnEmptyOrForeignFileUnderTheNameIsNoLock) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.json.lock");
    for (const QByteArray& left : {QByteArray(), QByteArray("12345\nhost\napp\n")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(left);
        f.close();
        HeldFileLock lock(path);
        EXPECT_TRUE(lock.tryLock(0)) << left.toStdString();
        // A second taker in the same process waits for the first.
        HeldFileLock other(path);
        EXPECT_FALSE(other.tryLock(0));
        lock.unlock();
        EXPECT_TRUE(other.tryLock(0));
    }
}

} // namespace HeldFileLockTest_cpp
