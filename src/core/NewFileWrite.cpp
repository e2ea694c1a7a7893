#include "core/NewFileWrite.h"

#include "core/WholeFileWriter.h"
#include "core/WriteTempNames.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Every byte, then the disk: the file is linked in only once both are done.
bool writeAll(int fd, const QByteArray& bytes) {
    return WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
}

// A file without a name (O_TMPFILE), linked in only once it is whole. Returns 1 done, 0 the
// file system has no unnamed files (try the named way), -1 failed.
int writeUnnamed(const QByteArray& dir, const QByteArray& target, const QByteArray& bytes, QString* error,
                 int& err) {
#ifdef O_TMPFILE
    const int fd = ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = errno;
        if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)
            return 0; // no unnamed files here
        *error = systemError(err);
        return -1;
    }
    if (!writeAll(fd, bytes)) {
        err = errno;
        *error = systemError(err);
        ::close(fd);
        return -1;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW);
    err = errno;
    ::close(fd);
    if (linked != 0) {
        *error = systemError(err);
        return -1;
    }
    return 1;
#else
    Q_UNUSED(dir);
    Q_UNUSED(target);
    Q_UNUSED(bytes);
    Q_UNUSED(error);
    Q_UNUSED(err);
    return 0;
#endif
}

// A named temporary file beside the target (the program's marked name), hard-linked in (link
// never replaces a file).
bool writeNamed(const QString& path, const QByteArray& bytes, QString* error, int& err) {
    QByteArray tempName;
    const int fd = CreateWriteTemp(path, 0666, tempName);
    if (fd < 0) {
        err = errno;
        *error = systemError(err);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::link(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        err = errno;
    }
    ::unlink(tempName.constData()); // the target keeps the data
    if (!ok)
        *error = systemError(err);
    return ok;
}

} // namespace

bool WriteNewFileAtomic(const QString& path, const QByteArray& bytes, QString* error, int* systemError) {
    QString reason;
    int err = 0;
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const int unnamed = writeUnnamed(QFile::encodeName(info.absolutePath()), target, bytes, &reason, err);
    const bool ok =
        unnamed == 1 || (unnamed == 0 && writeNamed(info.absoluteFilePath(), bytes, &reason, err));
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(path, reason);
    if (!ok && systemError)
        *systemError = err;
    return ok;
}

bool FileHoldsBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != bytes) {
        if (error)
            *error = QStringLiteral("%1 does not hold what was written").arg(path);
        return false;
    }
    return true;
}
