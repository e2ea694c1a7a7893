#pragma once
// Taking a lock file whose last holder may have crashed.
//
// QLockFile counts a lock as stale when the process it names is gone, or, with a stale time set,
// when the file is older than that time. A lock file that names no process (empty or cut short:
// its writer died between creating the file and writing its process id, or the disk was full)
// is stale by age alone, so with a stale time of 0, the setting of locks that may be held for
// days, it would block for ever. TryTakeLockFile also takes such a file over once it is older
// than unreadableAfterMs: a live writer fills it at once after creating it.
#include <QLockFile>

constexpr int kUnreadableLockAgeMs = 5000;

// tryLock(0) with that extra rule; true when the lock is now held.
bool TryTakeLockFile(QLockFile& lock, int unreadableAfterMs = kUnreadableLockAgeMs);
