#pragma once
// A lock file taken with flock(): the kernel lets the lock go when its holder ends, however it
// ends, so a killed or crashed holder never leaves a lock behind that others must wait out. The
// file holds nothing; its presence alone means nothing. The holder removes it on release, and a
// taker checks that the file it locked is still the one under the name, so that a release and a
// new take never leave two holders.
#include <QString>

class HeldFileLock {
public:
    explicit HeldFileLock(const QString& path) : m_path(path) {}
    ~HeldFileLock() { unlock(); }
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

    // Takes the lock, waiting up to timeoutMs (0: one try) while a live process holds it. False
    // when it stayed held or the file cannot be made; error() says why.
    bool tryLock(int timeoutMs);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    QString fileName() const { return m_path; }
    QString error() const { return m_error; }

private:
    // 1 taken, 0 held by another, -1 failed.
    int tryOnce();
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
