/*
 * Writes files so that a failed write leaves no partial file behind. A replacing write resolves
 * links, fills a temporary file beside the real target, syncs and closes it, and only then renames
 * it over the target. Pictures are first encoded completely in memory, so an encoding failure
 * creates no file; scratch pictures then go straight to their final name. The first error met on
 * the way is the one reported.
 */
#include "core/WholeFileWriter.h"

#include "core/WriteTempNames.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileWriteOutcome failure(const QString& path, int err) {
    FileWriteOutcome out;
    out.systemError = err;
    out.error = QStringLiteral("%1: %2").arg(path, qt_error_string(err));
    return out;
}

// The file that is really replaced: the target of a link, else path itself.
QString resolvedTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty when the link's target does not exist; the path named by the
    // link is then used, so the write creates that file.
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// The rename itself reaches the disk with its folder; a failure here is not the data's.
void syncFolder(const QString& target) {
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

bool IsDiskFullError(int systemError) {
    return systemError == ENOSPC || systemError == EFBIG || systemError == EDQUOT;
}

bool IsNotPermittedError(int systemError) {
    return systemError == EACCES || systemError == EPERM || systemError == EROFS;
}

bool FileWriteOutcome::diskFull() const {
    return IsDiskFullError(systemError);
}

bool FileWriteOutcome::notPermitted() const {
    return IsNotPermittedError(systemError);
}

FileWriteOutcome WriteFileWhole(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty())
        return failure(path, ENOENT);
    // Resolved before anything else, because a rename onto the link's own path would replace the
    // link instead of the file it names.
    const QString target = resolvedTarget(path);
    const QByteArray targetName = QFile::encodeName(target);

    struct stat old {};
    // A stat that fails counts as no old file, so the new one starts from mode 0666.
    const bool replacing = ::stat(targetName.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return failure(target, EISDIR);

    QByteArray tempName;
    // A hidden, marked name beside the target (the start-up sweep of killed writes knows it).
    const int fd = CreateWriteTemp(target, replacing ? (old.st_mode & 07777) : 0666, tempName);
    if (fd < 0)
        return failure(target, errno);
    // The umask may have narrowed the mode of a replaced file: it keeps its own.
    bool ok = !replacing || ::fchmod(fd, old.st_mode & 07777) == 0 || errno == EPERM;
    ok = ok && WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
    // The chain above stops at its first failing step, so errno still belongs to that step. It is
    // saved here because close and unlink may overwrite it.
    int err = ok ? 0 : errno;
    // Closing can report a write error that came late. An earlier error is kept in preference to
    // this one.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // Both names lie in the same folder, so the rename swaps the file in one step: readers find
    // the old content or the new, never a part.
    if (ok && ::rename(tempName.constData(), targetName.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        return failure(target, err);
    }
    // Done after the rename, since it is the changed folder entry that has to reach the disk.
    syncFolder(target);
    return FileWriteOutcome{true, 0, QString()};
}

FileWriteOutcome WriteImageWhole(const QString& path, const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) {
        FileWriteOutcome out;
        // EINVAL belongs to neither error group, so diskFull() and notPermitted() are both false
        // for this outcome.
        out.systemError = EINVAL;
        out.error =
            QStringLiteral("%1: the picture cannot be encoded as %2").arg(path, QLatin1String(format));
        return out;
    }
    return WriteFileWhole(path, bytes);
}

FileWriteOutcome WriteScratchPicture(const QString& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, "PNG");
    // Quality 100 would store without compression; 80 is zlib's fastest level.
    writer.setQuality(80);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !writer.write(image)) {
        FileWriteOutcome out;
        out.systemError = EINVAL;
        out.error = QStringLiteral("%1: the picture cannot be encoded as PNG").arg(path);
        return out;
    }
    if (path.isEmpty())
        return failure(path, ENOENT);
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the open fail when the name is already taken, so the unlink below can only meet
    // a file created here.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(path, errno);
    bool ok = WriteAllBytes(fd, bytes);
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(name.constData());
        return failure(path, err);
    }
    return FileWriteOutcome{true, 0, QString()};
}

bool WriteAllBytes(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // The system may take fewer bytes than offered: if 4096 of 10000 are written, the next
        // round starts 4096 bytes further on with 5904 left.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}
