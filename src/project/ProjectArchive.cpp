#include "project/ProjectArchive.h"

#include "core/PathNames.h"

#include "core/FolderUtils.h"
#include "core/LockFiles.h"
#include "core/Log.h"
#include "core/SizeText.h"
#include "core/WholeFileWriter.h"
#include "core/WriteTempNames.h"
#include "project/ProjectFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

namespace pj {

namespace {

constexpr qint64 kChunk = 1 << 20;
// A packing's work folder: a hidden name of the program's own, with 32 hexadecimal digits, and a
// mark written into it when it is made that names the folder. Inside it only the files named here.
constexpr const char* kWorkPrefix = ".vantelo-archive-";
constexpr const char* kWorkMark = ".vantelo-archive-mark";
// The file that names the partial archive beside the target.
constexpr const char* kPartialNote = "partial-archive";
constexpr const char* kLockName = "lock";
// The project's copy: a short name of its own, whatever the archive's name (the archive's entry
// takes the title).
constexpr const char* kProjectCopy = "project.pve";
// The longest file name the system takes, in bytes.
constexpr int kMaxNameBytes = 255;

QByteArray workMarkText(const QString& folderName) {
    return "Vantelo packing " + folderName.toUtf8() + '\n';
}

// The lock a packing holds on its work folder while it runs: a folder whose lock is held by a
// live process is no leftover (another instance, or a test beside this one, still packs).
QString workLock(const QString& workDir) {
    return workDir + QLatin1Char('/') + QLatin1String(kLockName);
}

// True for a packing's work folder the program made: its name, a real folder (not a link) of this
// user, holding the mark written for that folder.
bool isOwnArchiveWork(const QFileInfo& folder, uid_t me) {
    static const QRegularExpression name(QStringLiteral("^\\.vantelo-archive-[0-9a-f]{32}$"));
    if (!name.match(folder.fileName()).hasMatch())
        return false;
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder.absoluteFilePath());
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me)
        return false;
    const QByteArray markPath = path + '/' + kWorkMark;
    const QByteArray expected = workMarkText(folder.fileName());
    if (::lstat(markPath.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me ||
        st.st_size != expected.size())
        return false;
    QFile mark(QFile::decodeName(markPath));
    return mark.open(QIODevice::ReadOnly) && mark.read(expected.size() + 1) == expected;
}

// The partial archive a killed packing left, as its note names it: only a temporary file of the
// program's own name (core/WriteTempNames.h), a regular file of this user that no write holds.
void removeNotedPartial(const QString& partial, uid_t me) {
    const QByteArray path = QFile::encodeName(partial);
    if (!partial.startsWith(QLatin1Char('/')) ||
        !IsWriteTempName(QFile::encodeName(QFileInfo(partial).fileName())))
        return;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me)
        return;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
        WriteLog(QStringLiteral("[CompressProject] stale partial archive removed: ") + partial);
    ::close(fd);
}

// One stale work folder: the partial archive it names, then the files a packing writes into it
// (the project's copy and the temporary files of its write, the note, the lock, the mark) and the
// folder once empty. False when a live packing still holds it or it is not one the program made.
bool removeArchiveWork(const QFileInfo& work, uid_t me) {
    if (!isOwnArchiveWork(work, me))
        return false;
    const QString workDir = work.absoluteFilePath();
    QLockFile lock(workLock(workDir));
    lock.setStaleLockTime(0); // stale only when its process is gone, however long it ran
    if (!TryTakeLockFile(lock))
        return false;
    QFile note(workDir + QLatin1Char('/') + QLatin1String(kPartialNote));
    if (note.open(QIODevice::ReadOnly)) {
        const QString partial = QString::fromUtf8(note.read(64 * 1024));
        note.close();
        removeNotedPartial(partial, me);
    }
    QDir dir(workDir);
    const QByteArray copyTemps = '.' + QByteArray(kProjectCopy) + ".vtmp-";
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray bytes = QFile::encodeName(name);
        if (bytes.startsWith(copyTemps) && IsWriteTempName(bytes))
            dir.remove(name);
    }
    for (const char* name : {kProjectCopy, kPartialNote})
        dir.remove(QLatin1String(name));
    lock.unlock();
    // The mark goes last, and only from a folder that holds nothing else.
    const QStringList left =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (left != QStringList{QLatin1String(kWorkMark)} || !dir.remove(QLatin1String(kWorkMark)) ||
        !QDir().rmdir(workDir)) {
        WriteLog(
            QStringLiteral("[CompressProject] work folder kept, it holds what a packing does not write: ") +
            workDir);
        return false;
    }
    return true;
}

// The archive's entry for the project: the title and ".pve", the title cut (on a whole
// character) so that the name stays within the system's limit, however long the archive's is.
// stem followed by tail, the stem cut on a whole UTF-8 character so that the name fits the
// system's limit (the tail is kept whole).
QString fittedName(const QString& stem, const QString& tail) {
    const QByteArray end = tail.toUtf8();
    QByteArray bytes = stem.toUtf8();
    if (bytes.size() + end.size() > kMaxNameBytes) {
        int cut = std::max(0, kMaxNameBytes - int(end.size()));
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    return QString::fromUtf8(bytes + end);
}

QString projectEntryName(const QString& title) {
    return fittedName(title, QStringLiteral(".pve"));
}

// The entry name for a file: its own name, or name_2.ext, name_3.ext … when an earlier
// file took it (compared without case: archives are unpacked on Windows too). The number goes
// in by shortening the name before it, so every entry still unpacks under the system's limit
// of a file name, as the file's own name did.
QString uniqueEntry(const QString& fileName, QSet<QString>& taken) {
    QString name = fileName;
    const QFileInfo fi(fileName);
    QString base = fi.completeBaseName();
    QString suffix = fi.suffix();
    // An extension that leaves no room for a name and a number is no extension to keep.
    if (suffix.toUtf8().size() > kMaxNameBytes / 2) {
        base = fileName;
        suffix.clear();
    }
    for (int n = 2; taken.contains(name.toLower()); ++n) {
        const QString tail =
            suffix.isEmpty() ? QStringLiteral("_%1").arg(n) : QStringLiteral("_%1.%2").arg(n).arg(suffix);
        name = fittedName(base, tail);
    }
    taken.insert(name.toLower());
    return name;
}

QString libraryError(struct archive* a, const QString& what) {
    const char* msg = archive_error_string(a);
    return QStringLiteral("%1: %2").arg(what, msg ? QString::fromUtf8(msg) : QStringLiteral("unknown error"));
}

// The step that failed, for the user: the file, read or written, and the system's error number.
void noteFailure(ArchiveOutcome& out, const QString& file, bool reading, int systemError) {
    out.failedFile = file;
    out.reading = reading;
    out.systemError = systemError;
}

// One regular file entry from a file on disk, read in chunks so that a cancel stops it.
bool addFile(struct archive* a, const QString& file, const QString& entryName, ArchiveControl& control,
             QString* error, ArchiveOutcome& out, const QString& archivePath) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("\"%1\" cannot be read: %2").arg(file, in.errorString());
        noteFailure(out, file, true, 0);
        return false;
    }
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname_utf8(e, entryName.toUtf8().constData());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, in.size());
    archive_entry_set_mtime(e, QFileInfo(file).lastModified().toSecsSinceEpoch(), 0);
    const int header = archive_write_header(a, e);
    archive_entry_free(e);
    if (header != ARCHIVE_OK) {
        *error = libraryError(a, QStringLiteral("The entry \"%1\" cannot be added").arg(entryName));
        noteFailure(out, archivePath, false, archive_errno(a));
        return false;
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 left = in.size();
    while (left > 0) {
        if (control.cancel)
            return false;
        const qint64 n = in.read(buffer.data(), std::min(left, kChunk));
        if (n <= 0) {
            *error = QStringLiteral("\"%1\" cannot be read: %2").arg(file, in.errorString());
            noteFailure(out, file, true, 0);
            return false;
        }
        if (archive_write_data(a, buffer.constData(), size_t(n)) != n) {
            *error = libraryError(a, QStringLiteral("\"%1\" cannot be written").arg(entryName));
            noteFailure(out, archivePath, false, archive_errno(a));
            return false;
        }
        left -= n;
        control.bytesDone += n;
        if (control.afterChunk)
            control.afterChunk();
    }
    if (archive_write_finish_entry(a) != ARCHIVE_OK) {
        *error = libraryError(a, QStringLiteral("The entry \"%1\" cannot be finished").arg(entryName));
        noteFailure(out, archivePath, false, archive_errno(a));
        return false;
    }
    return true;
}

} // namespace

QList<ArchiveMedia> CollectArchiveMedia(const ProjectDocument& doc, const std::function<bool()>& stop) {
    QList<ArchiveMedia> out;
    QSet<QString> seen, taken;
    for (const ProjectTrack& track : doc.tracks) {
        for (const ProjectItem& item : track.items) {
            if (stop && stop())
                return out;
            if (item.fromNet)
                continue;
            const QString& path = item.materialPath;
            const QFileInfo fi(path);
            if (path.isEmpty() || !fi.isFile() || seen.contains(path.toLower()))
                continue;
            seen.insert(path.toLower());
            out.append(ArchiveMedia{path, uniqueEntry(fi.fileName(), taken), GetFileSize64(path)});
        }
    }
    return out;
}

int64_t TotalArchiveSize(const QList<ArchiveMedia>& media) {
    int64_t total = 0;
    for (const ArchiveMedia& m : media)
        total += m.size;
    return total;
}

bool HasSpaceForArchive(int64_t freeBytes, int64_t totalBytes) {
    return freeBytes >= totalBytes + kArchiveSpaceMargin;
}

ProjectDocument ArchiveDocument(const ProjectDocument& doc, const QList<ArchiveMedia>& media) {
    QHash<QString, QString> entries; // lower-case path → entry name
    for (const ArchiveMedia& m : media)
        entries.insert(m.path.toLower(), m.entry);
    ProjectDocument out = doc;
    // Only a file the archive holds points into it; any other path (a missing clip) is kept as
    // it was, so the clip's own place is not lost.
    auto pack = [&entries](QString& path) {
        const auto it = entries.constFind(path.toLower());
        if (it != entries.constEnd())
            path = QStringLiteral("?Material/") + *it;
    };
    for (ProjectTrack& track : out.tracks)
        for (ProjectItem& item : track.items) {
            if (item.fromNet)
                continue;
            pack(item.materialPath);
            pack(item.media.strPath);
            pack(item.video.strCover);
        }
    return out;
}

int RemoveStaleArchiveWork(const QString& tempRoot) {
    // The work folders sit in a run's own work folder under the temporary root (or in the root
    // itself when a packing had none); only those the program can prove it made are looked at.
    int removed = 0;
    const uid_t me = ::getuid();
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    auto sweep = [&](const QString& folder) {
        for (const QFileInfo& w :
             QDir(folder).entryInfoList({QLatin1String(kWorkPrefix) + QLatin1Char('*')}, folders))
            if (removeArchiveWork(w, me))
                ++removed;
    };
    sweep(tempRoot);
    for (const QFileInfo& run : QDir(tempRoot).entryInfoList({QStringLiteral(".vantelo-work-*")}, folders))
        if (IsProvenWorkFolder(run.absoluteFilePath()))
            sweep(run.absoluteFilePath());
    return removed;
}

QString ArchiveProjectTitle(const QString& archivePath) {
    const QString title = ::GetCleanFileTitle(archivePath);
    return title.isEmpty() ? QStringLiteral("Project") : title;
}

QString SuggestArchiveName(const QString& folder) {
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("DA Divizod_%1.7z").arg(n);
        if (!QFileInfo::exists(dir.filePath(name)))
            return name;
    }
}

ArchiveOutcome WriteProjectArchive(const QString& archivePath, const ProjectDocument& doc,
                                   const QList<ArchiveMedia>& media, const PathFolders& folders,
                                   const QString& tempDir, ArchiveControl& control) {
    ArchiveOutcome out;
    const QString projectEntry = projectEntryName(ArchiveProjectTitle(archivePath));
    // Its own folder: two archives of one title never share the project copy.
    const QString workName = QLatin1String(kWorkPrefix) + QUuid::createUuid().toString(QUuid::Id128);
    const QString workDir = QDir(tempDir.isEmpty() ? QDir::tempPath() : tempDir).filePath(workName);
    const QString projectCopy = workDir + QLatin1Char('/') + QLatin1String(kProjectCopy);
    const QString mark = workDir + QLatin1Char('/') + QLatin1String(kWorkMark);
    // Built beside the target under a short hidden temporary name (core/WriteTempNames.h), held
    // while it is written: a name of any allowed length still gets one.
    QString partial;
    int partialFd = -1;

    const QString note = workDir + QLatin1Char('/') + QLatin1String(kPartialNote);
    QLockFile lock(workLock(workDir));
    lock.setStaleLockTime(0);
    bool madeWork = false;
    auto cleanUp = [&] {
        QFile::remove(projectCopy);
        QFile::remove(note);
        lock.unlock();
        if (madeWork) {
            QFile::remove(mark);
            QDir().rmdir(workDir);
        }
        if (partialFd >= 0)
            ::close(partialFd);
        partialFd = -1;
    };
    auto fail = [&](const QString& error) {
        if (!partial.isEmpty())
            QFile::remove(partial);
        cleanUp();
        out.status = control.cancel ? ArchiveStatus::Cancelled : ArchiveStatus::Failed;
        out.error = control.cancel ? QString() : error;
        if (!out.error.isEmpty())
            WriteLog(QStringLiteral("[CompressProject]") + out.error);
        return out;
    };

    // Made new (never an existing folder), marked, and locked while the packing runs.
    madeWork = QDir().mkpath(QFileInfo(workDir).path()) && QDir().mkdir(workDir) &&
               WriteFileWhole(mark, workMarkText(workName)).ok;
    if (!madeWork || !lock.tryLock(0)) {
        noteFailure(out, projectCopy, false, errno);
        return fail(QStringLiteral("The work folder \"%1\" cannot be made").arg(workDir));
    }
    // The archive's document carries its packed paths already: written as it stands.
    const SaveOutcome saved = WriteProjectFile(ArchiveDocument(doc, media), projectCopy, folders, false);
    if (!saved.ok) {
        noteFailure(out, projectCopy, false, saved.systemError);
        return fail(saved.error);
    }
    if (control.cancel)
        return fail(QString());

    struct archive* a = archive_write_new();
    if (!a) {
        noteFailure(out, archivePath, false, ENOMEM);
        return fail(QStringLiteral("The archive library cannot be started."));
    }
    QString error;
    bool ok = archive_write_set_format_7zip(a) == ARCHIVE_OK &&
              archive_write_set_format_option(a, "7zip", "compression", "store") == ARCHIVE_OK;
    if (!ok) {
        error = libraryError(a, QStringLiteral("The 7z format cannot be set"));
        noteFailure(out, archivePath, false, archive_errno(a));
    }
    if (ok) {
        QByteArray name;
        partialFd = CreateWriteTemp(archivePath, 0666, name);
        if (partialFd < 0) {
            const int err = errno;
            ok = false;
            error = QStringLiteral("\"%1\" cannot be created: %2")
                        .arg(archivePath, QString::fromLocal8Bit(std::strerror(err)));
            noteFailure(out, archivePath, false, err);
        } else {
            partial = QFileInfo(QFile::decodeName(name)).absoluteFilePath();
            // The work folder names the partial archive: a packing killed midway leaves both, and
            // the next start-up removes them together (RemoveStaleArchiveWork).
            WriteFileWhole(note, partial.toUtf8());
        }
    }
    if (ok && archive_write_open_fd(a, partialFd) != ARCHIVE_OK) {
        ok = false;
        error = libraryError(a, QStringLiteral("\"%1\" cannot be created").arg(archivePath));
        noteFailure(out, archivePath, false, archive_errno(a));
    }
    if (ok) {
        control.currentFile = projectCopy;
        ok = addFile(a, projectCopy, projectEntry, control, &error, out, archivePath);
    }
    for (int i = 0; ok && i < media.size(); ++i) {
        control.currentFile = media[i].path;
        ok = addFile(a, media[i].path, QStringLiteral("Material/") + media[i].entry, control, &error, out,
                     archivePath);
    }
    // The 7z writer puts the whole archive out at close: only a clean close is a success.
    if (ok && !control.cancel && archive_write_close(a) != ARCHIVE_OK) {
        ok = false;
        error = libraryError(a, QStringLiteral("\"%1\" cannot be written").arg(archivePath));
        noteFailure(out, archivePath, false, archive_errno(a));
    }
    archive_write_free(a); // closes an archive left open by a failure or cancel
    if (!ok || control.cancel)
        return fail(error);

    // Renamed over the old archive (the user agreed to replace it in the save dialog) in one
    // step: the old archive stays until the new one is complete in its place.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(archivePath).constData()) != 0) {
        const int err = errno;
        noteFailure(out, archivePath, false, err);
        return fail(QStringLiteral("\"%1\" cannot be written: %2")
                        .arg(archivePath, QString::fromLocal8Bit(std::strerror(err))));
    }
    cleanUp();
    out.status = ArchiveStatus::Written;
    return out;
}

// ------------------------------------------------------------------ the worker

TThreadCompressProject::TThreadCompressProject(QString strSaveFile, ProjectDocument doc, PathFolders folders,
                                               QString tempDir, QObject* receiver)
    : FstrSaveFile(std::move(strSaveFile)), m_doc(std::move(doc)), m_folders(std::move(folders)),
      m_tempDir(std::move(tempDir)), m_receiver(receiver), m_freeBytes(&GetDiskFreeBytes) {}

TThreadCompressProject::~TThreadCompressProject() {
    StopCompress();
    wait();
}

float TThreadCompressProject::GetProgress() const {
    const int64_t total = FnTotalSize;
    if (total == 0)
        return 0.0f;
    return float(double(m_control.bytesDone) * 100.0 / double(total));
}

void TThreadCompressProject::StopCompress() {
    requestInterruption();
    m_control.cancel = true;
}

QString TThreadCompressProject::AskOtherPath() {
    QString chosen;
    if (!m_askOtherPath || !m_receiver)
        return chosen;
    QMetaObject::invokeMethod(
        m_receiver, [this, &chosen] { chosen = m_askOtherPath(); }, Qt::BlockingQueuedConnection);
    return chosen;
}

bool TThreadCompressProject::Execute() {
    FnTotalSize = 0;
    const auto stop = [this] { return isInterruptionRequested() || m_control.cancel; };
    const QList<ArchiveMedia> media = CollectArchiveMedia(m_doc, stop);
    if (stop())
        return false;
    FnTotalSize = TotalArchiveSize(media);
    while (!HasSpaceForArchive(m_freeBytes(FstrSaveFile), FnTotalSize)) {
        WriteLog(QStringLiteral("[CompressProject]not enough space for %1 bytes at %2")
                     .arg(FnTotalSize.load())
                     .arg(FstrSaveFile));
        const QString other = AskOtherPath();
        if (other.isEmpty() || other.compare(FstrSaveFile, Qt::CaseInsensitive) == 0 || stop()) {
            m_outcome = ArchiveOutcome(); // the user was told already
            return false;
        }
        FstrSaveFile = other;
    }
    const ArchiveOutcome out =
        WriteProjectArchive(FstrSaveFile, m_doc, media, m_folders, m_tempDir, m_control);
    FstrCurrentFile = m_control.currentFile;
    m_outcome = out;
    return out.status == ArchiveStatus::Written;
}

void TThreadCompressProject::run() {
    bool ok = false;
    try {
        ok = Execute();
    } catch (const std::exception& e) {
        m_outcome.error = QString::fromUtf8(e.what());
        m_outcome.failedFile = FstrSaveFile;
    } catch (...) {
        m_outcome.error = QStringLiteral("The archive could not be written.");
        m_outcome.failedFile = FstrSaveFile;
    }
    m_ok = ok && !m_control.cancel;
    WriteLog(QStringLiteral("[CompressProject]%1: %2").arg(m_ok ? "written" : "not written", FstrSaveFile));
    PostMessage(m_receiver, WM_COMPRESSDONE, m_ok ? 1 : 0);
}

} // namespace pj
