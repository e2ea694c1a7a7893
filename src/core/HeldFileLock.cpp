#include "core/HeldFileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int HeldFileLock::tryOnce() {
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK || err == EINTR)
            return 0;
        m_error = QString::fromLocal8Bit(std::strerror(err));
        return -1;
    }
    // The holder before may have removed the name between our open and our lock: then the
    // lock is on a file nobody else will look at, and a new file may already be held.
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || ::stat(name.constData(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        ::close(fd);
        return 0;
    }
    m_fd = fd;
    return 1;
}

bool HeldFileLock::tryLock(int timeoutMs) {
    if (m_fd >= 0)
        return true;
    m_error.clear();
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        const int taken = tryOnce();
        if (taken != 0)
            return taken == 1;
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("held by another process");
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, 20)));
    }
}

void HeldFileLock::unlock() {
    if (m_fd < 0)
        return;
    // Removed while still held: a taker that opened the old file finds it gone and tries again.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}
