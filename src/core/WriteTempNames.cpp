/*
 * Names, creates and clears away the temporary files behind whole-file writes. A name is a dot,
 * the start of the target's name, a fixed mark and six random letters or digits; building and
 * recognising it rely on the same constants and must change together. The lock taken at creation
 * lasts until the descriptor is closed, and by it the sweep tells a running write from an
 * abandoned one.
 */
#include "core/WriteTempNames.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMark[] = ".vtmp-";
// Less one for the terminating null, which gives 6.
constexpr int kMarkLength = sizeof(kMark) - 1;
constexpr int kRandomLength = 6;

bool isRandomPart(const char* p) {
    for (int i = 0; i < kRandomLength; ++i) {
        const char c = p[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The first bytes of name, at most max, cut before a UTF-8 continuation byte.
QByteArray keptStart(const QByteArray& name, int max) {
    if (name.size() <= max)
        return name;
    // name[end] is the first byte left out. While it continues a character, the cut moves back
    // towards that character's first byte, so no character is split.
    int end = max;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.left(end);
}

} // namespace

QByteArray WriteTempName(const QByteArray& targetFileName, const QByteArray& random) {
    return '.' + keptStart(targetFileName, kWriteTempKeptBytes) + kMark + random;
}

bool IsWriteTempName(const QByteArray& fileName) {
    const qsizetype n = fileName.size();
    // Counted from the end, because the kept part may contain the mark itself. ".a.vtmp-Ab12Cd"
    // has 14 bytes, so its mark is expected at 14 - 6 - 6 = 2.
    const qsizetype mark = n - kRandomLength - kMarkLength;
    return mark >= 1 && fileName.startsWith('.') &&
           n <= 1 + kWriteTempKeptBytes + kMarkLength + kRandomLength &&
           fileName.mid(mark, kMarkLength) == kMark &&
           isRandomPart(fileName.constData() + mark + kMarkLength);
}

int CreateWriteTemp(const QString& target, mode_t mode, QByteArray& name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo info(target);
    QByteArray folder = QFile::encodeName(info.path());
    if (!folder.endsWith('/'))
        folder += '/';
    const QByteArray targetName = QFile::encodeName(info.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray random(kRandomLength, '\0');
        for (char& c : random)
            c = letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
        name = folder + WriteTempName(targetName, random);
        // O_EXCL refuses a name already in use; that case alone is tried again with new letters,
        // while other errors end the search with errno left for the caller.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Held while it is written: the start-up sweep of another run passes it by. A file
            // system without locks still gets the file.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

int RemoveStaleWriteTemps(const QString& folder) {
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int removed = 0;
    // The pattern is only a rough filter, as each ? matches any character; IsWriteTempName then
    // checks the exact form.
    const QStringList names = dir.entryList({QStringLiteral(".*.vtmp-??????")}, QDir::Files | QDir::Hidden);
    for (const QString& fileName : names) {
        if (!IsWriteTempName(QFile::encodeName(fileName)))
            continue;
        const QByteArray path = QFile::encodeName(dir.absoluteFilePath(fileName));
        struct stat st {};
        // Only regular files owned by the current user are considered; lstat looks at a link
        // itself, not at its target.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
            continue;
        // The entry may have changed since lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps
        // a pipe from blocking the open.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A write still running holds its file.
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        // Removed before the descriptor is closed, so a lock gained above is still held at that
        // moment.
        if (!held && ::unlink(path.constData()) == 0) {
            ++removed;
            WriteLog(QStringLiteral("Stale temporary file removed: %1").arg(QFile::decodeName(path)));
        }
        ::close(fd);
    }
    return removed;
}
