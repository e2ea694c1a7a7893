#include "core/FolderUtils.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/Log.h"
#include "core/PathNames.h"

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

// "gs_" and six letters or digits: the name a work folder has once it is held.
bool isWorkFolderName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^gs_[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// Opens the folder and takes its flock: held until the descriptor closes, that is until the
// process ends, however it ends. -1 when the folder is held already or cannot be opened.
int holdFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes a missing work folder again under its own name, held, as GetTempFolder makes a new one.
bool remakeHeldFolder(QString folder) {
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QFileInfo info(folder);
    if (!isWorkFolderName(info.fileName()))
        return false;
    QByteArray fresh =
        QFile::encodeName(AddTrailingSlash(info.absolutePath()) + QStringLiteral("gsnew_XXXXXX"));
    if (!::mkdtemp(fresh.data()))
        return false;
    const int fd = holdFolder(fresh);
    if (fd < 0) {
        ::rmdir(fresh.constData());
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        ::close(fd);
        ::rmdir(fresh.constData());
        return false;
    }
    return true; // the descriptor stays open: held
}

} // namespace

QString GetTempFolder() {
    const QString tmp = AddTrailingSlash(QDir::tempPath());
    // Made under a name the start-up sweep never looks at, held, and only then given its "gs_"
    // name (never over another's folder): a work folder of a live process is never found unheld.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray fresh = QFile::encodeName(tmp + QStringLiteral("gsnew_XXXXXX"));
        if (!::mkdtemp(fresh.data()))
            break;
        const int fd = holdFolder(fresh);
        if (fd < 0) {
            ::rmdir(fresh.constData());
            break;
        }
        const QByteArray held = QFile::encodeName(tmp) + "gs_" + fresh.right(6);
        if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, held.constData(), RENAME_NOREPLACE) == 0)
            return AddTrailingSlash(QFile::decodeName(held)); // the descriptor stays open: held
        const int err = errno;
        ::close(fd);
        ::rmdir(fresh.constData());
        if (err != EEXIST)
            break;
    }
    WriteLog(QStringLiteral("GetTempFolder: cannot create a work folder in %1: %2")
                 .arg(tmp, QString::fromLocal8Bit(std::strerror(errno))));
    return QString();
}

namespace {

// A folder a run made under its interim name and never renamed (the run was killed between the
// two steps): empty, unheld and older than a minute, the time a live run needs at most between
// making it and taking its lock. Removed with rmdir, which cannot take anything inside.
bool removeStaleInterimFolder(const QFileInfo& folder, uint owner) {
    static const QRegularExpression pattern(QStringLiteral("^gsnew_[A-Za-z0-9]{6}$"));
    if (!pattern.match(folder.fileName()).hasMatch() || folder.isSymLink() || folder.ownerId() != owner ||
        folder.lastModified().secsTo(QDateTime::currentDateTime()) < 60)
        return false;
    const QByteArray path = QFile::encodeName(folder.absoluteFilePath());
    const int fd = holdFolder(path);
    if (fd < 0)
        return false;
    const bool gone = ::rmdir(path.constData()) == 0;
    ::close(fd);
    return gone;
}

} // namespace

int RemoveUnheldWorkFolders(const QString& tempRoot) {
    int removed = 0;
    const uint me = ::getuid();
    for (const QFileInfo& interim : QDir(tempRoot).entryInfoList(
             {QStringLiteral("gsnew_*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        removed += removeStaleInterimFolder(interim, me) ? 1 : 0;
    const QFileInfoList runs = QDir(tempRoot).entryInfoList({QStringLiteral("gs_*")},
                                                            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& run : runs) {
        if (!isWorkFolderName(run.fileName()) || run.isSymLink() || run.ownerId() != me)
            continue;
        const int fd = holdFolder(QFile::encodeName(run.absoluteFilePath()));
        if (fd < 0)
            continue; // a live process holds it
        const bool gone = QDir(run.absoluteFilePath()).removeRecursively();
        ::close(fd);
        if (gone) {
            ++removed;
            WriteLog(QStringLiteral("Work folder of an ended run removed: %1").arg(run.absoluteFilePath()));
        }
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
    if (!QFileInfo(g_strTempWorkDir).isDir() && !remakeHeldFolder(g_strTempWorkDir) &&
        !QDir().mkpath(g_strTempWorkDir))
        WriteLog(QStringLiteral("GetTempWorkDir: cannot re-create %1").arg(g_strTempWorkDir));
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
