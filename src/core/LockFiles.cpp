#include "core/LockFiles.h"

#include "core/Log.h"

#include <QDateTime>
#include <QFileInfo>
#include <cstdlib>

namespace {

// True when the lock file exists, names no process and was last written long enough ago (or,
// with a clock set back, far in the future).
bool isOrphanedUnreadable(QLockFile& lock, int unreadableAfterMs) {
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app))
        return false; // a named holder: QLockFile's own rule decides
    const QFileInfo info(lock.fileName());
    if (!info.exists())
        return false;
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    return std::abs(age) > unreadableAfterMs;
}

} // namespace

bool TryTakeLockFile(QLockFile& lock, int unreadableAfterMs) {
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError || !isOrphanedUnreadable(lock, unreadableAfterMs))
        return false;
    // Two processes that find the same orphan must not remove each other's fresh lock: only the
    // holder of the removal lock looks again and removes it (QLockFile guards its own stale
    // removal the same way).
    QLockFile removal(lock.fileName() + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0) || !isOrphanedUnreadable(lock, unreadableAfterMs))
        return false;
    WriteLog(QStringLiteral("lock file naming no process taken over: %1").arg(lock.fileName()));
    if (!lock.removeStaleLockFile())
        return false;
    return lock.tryLock(0);
}
