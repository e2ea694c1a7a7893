#include "core/FolderUtils.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/Log.h"
#include "core/PathNames.h"
#include "core/WholeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDir::Filters kAllEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// Refuses the paths a recursive delete must never start from: an empty path
// (the current folder) and a file-system root.
bool isDeletableFolder(const QString& folder) {
    if (folder.trimmed().isEmpty())
        return false;
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    return !QDir(info.absoluteFilePath()).isRoot();
}

void removeContents(const QString& folder) {
    const QFileInfoList entries = QDir(folder).entryInfoList(kAllEntries, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir() && !entry.isSymLink()) {
            removeContents(path);
            QDir().rmdir(path);
        } else {
            QFile::remove(path);
        }
    }
}

void deleteFolder(const QString& folder) {
    if (!isDeletableFolder(folder))
        return;
    removeContents(folder);
    QDir().rmdir(QFileInfo(folder).absoluteFilePath());
}

QString findFile(const QString& folder, const QString& name) {
    QDirIterator it(folder, kAllEntries);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (entry.isDir()) {
            if (entry.isSymLink())
                continue; // never loops through a link back up the tree
            const QString found = findFile(entry.absoluteFilePath(), name);
            if (!found.isEmpty())
                return found;
        } else if (entry.fileName().compare(name, Qt::CaseInsensitive) == 0) {
            return entry.absoluteFilePath();
        }
    }
    return QString();
}

} // namespace

QString appDataDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString GetConfigDir() {
    return GetConfigDir(appDataDir(), g_strLangFile);
}

QString GetConfigDir(const QString& appDataDir, const QString& langFile) {
    QString sub;
    ReadIniString(langFile, QStringLiteral("msgMain"), QStringLiteral("strConfigPath"), sub);
    if (sub == QLatin1String("???"))
        sub = QStringLiteral("/Tollbay/Osprel Editor/");
    sub.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString base = appDataDir;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString dir = AddTrailingSlash(base + sub);
    QDir().mkpath(dir);
    return dir;
}

namespace {

// A work folder's name: a hidden prefix of the program's own and the six letters or digits
// mkdtemp chose. A folder under its interim name is one a run is still making.
constexpr char kWorkFolderPrefix[] = ".vantelo-work-";
constexpr char kInterimFolderPrefix[] = ".vantelo-new-";
// The mark a run writes into its folder when it makes it, before the folder gets its name.
constexpr char kWorkFolderMark[] = ".vantelo-work-mark";
constexpr int kRandomLength = 6;

bool isRandomPart(const QByteArray& part) {
    if (part.size() != kRandomLength)
        return false;
    for (const char c : part)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The six-character part of a name with the given prefix; empty when the name is not such a name.
QByteArray randomPartOf(const QByteArray& name, const char* prefix) {
    const QByteArray start(prefix);
    if (!name.startsWith(start))
        return {};
    const QByteArray part = name.mid(start.size());
    return isRandomPart(part) ? part : QByteArray();
}

// What the mark holds: it names the folder it was written for, so a mark copied elsewhere proves
// nothing there.
QByteArray markText(const QByteArray& randomPart) {
    return "Vantelo work folder " + randomPart + '\n';
}

// True when the open folder holds the mark written for randomPart: a regular file of this user,
// not a link, with exactly the expected text.
bool holdsMarkText(int dirFd, const char* markName, const QByteArray& expected, uid_t me) {
    struct stat st {};
    if (::fstatat(dirFd, markName, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != me || st.st_size != expected.size())
        return false;
    const int fd = ::openat(dirFd, markName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    QByteArray text(expected.size() + 1, '\0');
    const ssize_t n = ::read(fd, text.data(), size_t(text.size()));
    ::close(fd);
    return n == expected.size() && text.left(n) == expected;
}

bool holdsMark(int dirFd, const QByteArray& randomPart, uid_t me) {
    return holdsMarkText(dirFd, kWorkFolderMark, markText(randomPart), me);
}

// Writes a mark into a folder this run has just made.
bool writeMarkText(int dirFd, const char* markName, const QByteArray& text) {
    const int fd = ::openat(dirFd, markName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = WriteAllBytes(fd, text);
    ::close(fd);
    if (!ok)
        ::unlinkat(dirFd, markName, 0);
    return ok;
}

bool writeMark(int dirFd, const QByteArray& randomPart) {
    return writeMarkText(dirFd, kWorkFolderMark, markText(randomPart));
}

// Opens the folder, not through a link, when it is a real folder of this user: -1 otherwise.
int openOwnFolder(const QByteArray& folder, uid_t me) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Takes the folder's flock on its open descriptor: held until the descriptor closes, that is
// until the process ends, however it ends. False when another descriptor holds it.
bool lockFolder(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

QByteArray withoutTrailingSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return QFile::encodeName(folder);
}

// Makes a marked, held folder under an interim name in parent and gives it the work folder's name
// finalName (never over another's folder; nothing is made when finalName is taken). The sweep
// never looks at the interim name, so a live process's folder is never found unheld or unmarked.
// Returns the held descriptor (kept open for the life of the process) or -1 with errno.
int makeHeldFolder(const QByteArray& parent, const QByteArray& finalName, QByteArray* randomOut) {
    // The interim folder always carries the six characters of the work folder it becomes, so its
    // mark names it too and the sweep can check that mark against the interim name alone.
    QByteArray fresh;
    if (finalName.isEmpty()) {
        fresh = parent + kInterimFolderPrefix + "XXXXXX";
        if (!::mkdtemp(fresh.data()))
            return -1;
    } else {
        const QByteArray random = randomPartOf(finalName, kWorkFolderPrefix);
        if (random.isEmpty()) {
            errno = EINVAL;
            return -1;
        }
        fresh = parent + kInterimFolderPrefix + random;
        if (::mkdir(fresh.constData(), 0700) != 0)
            return -1;
    }
    const QByteArray random = fresh.right(kRandomLength);
    const int fd = openOwnFolder(fresh, ::getuid());
    const QByteArray target = parent + kWorkFolderPrefix + random;
    const QByteArray targetRandom = random;
    if (fd < 0 || !lockFolder(fd) || !writeMark(fd, targetRandom)) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        ::rmdir(fresh.constData());
        errno = err;
        return -1;
    }
    if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        ::unlinkat(fd, kWorkFolderMark, 0);
        ::close(fd);
        ::rmdir(fresh.constData());
        errno = err;
        return -1;
    }
    if (randomOut)
        *randomOut = targetRandom;
    return fd;
}

// The names in the open folder but "." and "..", read through a copy of the descriptor so that the
// caller's stays open; *listed is false when the folder could not be read.
QList<QByteArray> entryNamesAt(int dirFd, bool* listed) {
    QList<QByteArray> names;
    *listed = false;
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return names;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    *listed = true;
    return names;
}

// Removes what is inside the open folder: files and links (never followed) of this user, and
// folders of this user on the same file system once they are empty. Entries of another user stay.
// keepName (in this folder only) is left for the caller. True when nothing else is left.
bool clearFolderAt(int dirFd, dev_t device, uid_t me, const char* keepName, int depth) {
    bool listed = false;
    QList<QByteArray> names = entryNamesAt(dirFd, &listed);
    if (!listed)
        return false;
    if (keepName)
        names.removeAll(QByteArray(keepName));
    bool empty = true;
    for (const QByteArray& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me) {
            empty = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub =
                st.st_dev == device && depth < 64
                    ? ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                    : -1;
            const bool cleared = sub >= 0 && clearFolderAt(sub, device, me, nullptr, depth + 1);
            if (sub >= 0)
                ::close(sub);
            if (!cleared || ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) != 0)
                empty = false;
        } else if (::unlinkat(dirFd, name.constData(), 0) != 0) {
            empty = false;
        }
    }
    return empty;
}

// Removes a proven work folder through its open descriptor: its contents, then its mark, then the
// folder. The mark goes last, so a folder that keeps anything (an entry of another user) keeps it
// too and is never taken for anything but ours.
bool removeMarkedFolder(int fd, const QByteArray& path, uid_t me, const char* markName = kWorkFolderMark) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    if (!clearFolderAt(fd, st.st_dev, me, markName, 0)) {
        WriteLog(
            QStringLiteral("Folder kept: it holds what cannot be removed: %1").arg(QFile::decodeName(path)));
        return false;
    }
    return ::unlinkat(fd, markName, 0) == 0 && ::rmdir(path.constData()) == 0;
}

} // namespace

bool IsProvenWorkFolder(const QString& folder) {
    const QByteArray path = withoutTrailingSlash(folder);
    const QByteArray random =
        randomPartOf(QFile::encodeName(QFileInfo(QFile::decodeName(path)).fileName()), kWorkFolderPrefix);
    if (random.isEmpty())
        return false;
    const uid_t me = ::getuid();
    const int fd = openOwnFolder(path, me);
    if (fd < 0)
        return false;
    const bool marked = holdsMark(fd, random, me);
    ::close(fd);
    return marked;
}

bool RemoveOwnWorkFolder(const QString& folder) {
    const QByteArray path = withoutTrailingSlash(folder);
    const QByteArray random =
        randomPartOf(QFile::encodeName(QFileInfo(QFile::decodeName(path)).fileName()), kWorkFolderPrefix);
    const uid_t me = ::getuid();
    const int fd = random.isEmpty() ? -1 : openOwnFolder(path, me);
    if (fd < 0)
        return false;
    const bool gone = holdsMark(fd, random, me) && removeMarkedFolder(fd, path, me);
    ::close(fd);
    return gone;
}

int MakeMarkedFolder(const QString& folder, const char* markName, const QByteArray& markText) {
    const QByteArray path = withoutTrailingSlash(folder);
    if (::mkdir(path.constData(), 0700) != 0)
        return -1;
    const int fd = openOwnFolder(path, ::getuid());
    // Held before it is marked: a sweep that finds the mark finds the folder held. The wait is at
    // most a sweep's look at an unmarked folder.
    const bool ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && writeMarkText(fd, markName, markText);
    if (!ok) {
        if (fd >= 0)
            ::close(fd);
        ::rmdir(path.constData());
        return -1;
    }
    return fd;
}

bool RemoveMarkedFolder(const QString& folder, const char* markName, const QByteArray& markText, int heldFd) {
    const QByteArray path = withoutTrailingSlash(folder);
    const uid_t me = ::getuid();
    const int fd = heldFd >= 0 ? heldFd : openOwnFolder(path, me);
    if (fd < 0)
        return false;
    bool ours = true;
    if (heldFd >= 0) {
        // The held descriptor must still be the folder under that name.
        struct stat held {};
        struct stat named {};
        ours = ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && S_ISDIR(named.st_mode) &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino && named.st_uid == me;
    } else {
        ours = lockFolder(fd); // a live process holds its own folder: never taken from under it
    }
    const bool gone =
        ours && holdsMarkText(fd, markName, markText, me) && removeMarkedFolder(fd, path, me, markName);
    if (heldFd < 0)
        ::close(fd);
    return gone;
}

QString GetTempFolder() {
    const QByteArray tmp = QFile::encodeName(AddTrailingSlash(QDir::tempPath()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray random;
        if (makeHeldFolder(tmp, QByteArray(), &random) >= 0)
            return AddTrailingSlash(QFile::decodeName(tmp + kWorkFolderPrefix + random)); // held
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    WriteLog(QStringLiteral("GetTempFolder: cannot create a work folder in %1: %2")
                 .arg(QFile::decodeName(tmp), QString::fromLocal8Bit(std::strerror(errno))));
    return QString();
}

namespace {

// Makes a missing work folder again under its own name, marked and held, as GetTempFolder makes a
// new one.
bool remakeHeldFolder(const QString& folder) {
    const QFileInfo info(QFile::decodeName(withoutTrailingSlash(folder)));
    const QByteArray name = QFile::encodeName(info.fileName());
    if (randomPartOf(name, kWorkFolderPrefix).isEmpty())
        return false;
    return makeHeldFolder(QFile::encodeName(AddTrailingSlash(info.absolutePath())), name, nullptr) >= 0;
}

// True when the open folder holds one entry, named entryName, and nothing else.
bool holdsOnly(int dirFd, const char* entryName) {
    bool listed = false;
    const QList<QByteArray> names = entryNamesAt(dirFd, &listed);
    return listed && names.size() == 1 && names.first() == entryName;
}

// A folder a run made under its interim name and never renamed (the run was killed between the
// steps): unheld, older than a minute (the time a live run needs at most between making it and
// renaming it), holding nothing but the mark that run wrote for this very name. Only then do the
// mark and the folder go; a folder with anything else inside, or a mark of other text, is not
// proven ours and nothing in it is touched.
bool removeStaleInterimFolder(const QFileInfo& folder, uid_t me) {
    const QByteArray path = QFile::encodeName(folder.absoluteFilePath());
    const QByteArray random = randomPartOf(QFile::encodeName(folder.fileName()), kInterimFolderPrefix);
    if (random.isEmpty() || folder.lastModified().secsTo(QDateTime::currentDateTime()) < 60)
        return false;
    const int fd = openOwnFolder(path, me);
    if (fd < 0)
        return false;
    const bool gone = lockFolder(fd) && holdsOnly(fd, kWorkFolderMark) && holdsMark(fd, random, me) &&
                      ::unlinkat(fd, kWorkFolderMark, 0) == 0 && ::rmdir(path.constData()) == 0;
    ::close(fd);
    return gone;
}

} // namespace

int RemoveUnheldWorkFolders(const QString& tempRoot) {
    int removed = 0;
    const uid_t me = ::getuid();
    const QDir root(tempRoot);
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo& interim :
         root.entryInfoList({QLatin1String(kInterimFolderPrefix) + QLatin1Char('*')}, folders))
        removed += removeStaleInterimFolder(interim, me) ? 1 : 0;
    for (const QFileInfo& run :
         root.entryInfoList({QLatin1String(kWorkFolderPrefix) + QLatin1Char('*')}, folders)) {
        const QByteArray path = QFile::encodeName(run.absoluteFilePath());
        const QByteArray random = randomPartOf(QFile::encodeName(run.fileName()), kWorkFolderPrefix);
        if (random.isEmpty())
            continue;
        const int fd = openOwnFolder(path, me); // no link, this user's
        if (fd < 0)
            continue;
        // Only a folder holding the mark this program wrote when it made it, and one no live
        // run holds: the flock goes only with the process that took it.
        if (holdsMark(fd, random, me) && lockFolder(fd) && removeMarkedFolder(fd, path, me)) {
            ++removed;
            WriteLog(QStringLiteral("Work folder of an ended run removed: %1").arg(run.absoluteFilePath()));
        }
        ::close(fd);
    }
    return removed;
}

QString GetTempWorkDir() {
    if (g_strTempWorkDir.isEmpty()) {
        g_strTempWorkDir = GetTempFolder();
        if (g_strTempWorkDir.isEmpty()) {
            WriteLog(QStringLiteral("GetTempWorkDir: no work folder; temporary copies cannot be made"));
            return QString();
        }
    }
    // Removed meanwhile (the close deletes it; a new window of the process may need it again):
    // made again and held, or another start's sweep would take it from under this one.
    // Never a plain folder under that name: one the program cannot prove it made (another's, made
    // under the name while ours was gone) is not its own and is never written into.
    if (!IsProvenWorkFolder(g_strTempWorkDir) && !remakeHeldFolder(g_strTempWorkDir)) {
        WriteLog(
            QStringLiteral("GetTempWorkDir: cannot re-create %1; a new one is made").arg(g_strTempWorkDir));
        g_strTempWorkDir = GetTempFolder();
    }
    return g_strTempWorkDir;
}

void DeleteFolder(const QString& folder) {
    deleteFolder(folder);
}

void DeleteFolderTree(const QString& folder) {
    deleteFolder(folder);
}

void ClearFolderContents(const QString& folder) {
    if (isDeletableFolder(folder))
        removeContents(folder);
}

QString FindFileRecursive(const QString& folder, const QString& name) {
    if (folder.isEmpty() || name.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return findFile(folder, name);
}

bool IsFolderWritable(const QString& folder) {
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString name =
        AddTrailingSlash(folder) + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    const QByteArray path = QFile::encodeName(name);
    // O_EXCL: a file that happens to carry the name is never truncated or deleted.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(path.constData());
    return true;
}

void SetHiddenSystemAttr(const QString& path) {
    Q_UNUSED(path);
}
