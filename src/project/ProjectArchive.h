#pragma once
// The project archive: the open project and every local media file it uses packed
// into one ".7z" (entries stored, not compressed) that unpacks into a working project.
//
//   "<title>.pve"            the project, packed files' paths written "?Material/<entry>"
//   "Material/<entry>"       each collected media file once, in collection order
//
// Collection walks the rows top to bottom and their items left to right, skips online
// materials and missing files, and takes each file once (paths compared without case).
// Two files of one name from different folders get distinct entry names ("clip.mp4",
// "clip_2.mp4"), and the project copy refers to each by its own entry.
//
// TThreadCompressProject runs the job on a worker. It reads only the snapshot it was
// given on the GUI thread; the one question it asks (another path when the drive is too
// full) runs on the GUI thread through a blocking hand-over. It posts exactly one
// WM_COMPRESSDONE to its receiver: wParam 1 when the archive was written and closed
// without error, 0 when it failed or was cancelled (then no archive file is left).
#include "core/WindowMessages.h"
#include "project/ProjectModel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

constexpr uint32_t WM_COMPRESSDONE = WM_USER + 800;

namespace pj {

// Bytes the target drive must have free beyond the media (the project entry, headers).
inline constexpr int64_t kArchiveSpaceMargin = 10485760;

struct ArchiveMedia {
    QString path;  // the file on disk
    QString entry; // file name inside "Material/", unique without regard to case
    int64_t size = 0;
};

// The media files of the snapshot in collection order, each once, with their entry names.
// stop is polled between items (may be empty).
QList<ArchiveMedia> CollectArchiveMedia(const ProjectDocument& doc, const std::function<bool()>& stop = {});
int64_t TotalArchiveSize(const QList<ArchiveMedia>& media);
// True when the drive can take the media: free bytes ≥ total + kArchiveSpaceMargin.
bool HasSpaceForArchive(int64_t freeBytes, int64_t totalBytes);

// The snapshot as the archive holds it: each local path of a collected file becomes
// "?Material/<entry>". Online materials and paths of files the archive does not hold (a
// missing clip) stay as they are.
ProjectDocument ArchiveDocument(const ProjectDocument& doc, const QList<ArchiveMedia>& media);

// The archive's file name without folder and extension, every "?" removed; "Project"
// when nothing is left.
QString ArchiveProjectTitle(const QString& archivePath);
// Start-up: removes what packings killed in an earlier run left: their work folders
// (".vantelo-archive-<32 hex digits>" holding the mark the packing wrote, in the temporary root
// or in a work folder of the program's under it, of this user, no link) and the partial archive
// each one names beside its target (a temporary file of the program's own name only). In such a
// folder only the files a packing writes go; a folder holding anything else stays. Returns how
// many work folders went.
int RemoveStaleArchiveWork(const QString& tempRoot);
// "DA Divizod_<n>.7z" with the first n from 1 that does not exist in the folder.
QString SuggestArchiveName(const QString& folder);

enum class ArchiveStatus { Written, Cancelled, Failed };

struct ArchiveOutcome {
    ArchiveStatus status = ArchiveStatus::Failed;
    QString error; // when Failed: what failed and why, in the system's and the library's words (the log)
    // What the user is told when Failed, in the interface's words: the file of the failed step,
    // whether that step read it (a media file, the project's copy) or wrote it, and the system's
    // error number of a write (0 when none is known).
    QString failedFile;
    bool reading = false;
    int systemError = 0;
};

// Progress and cancel shared between the worker and the window.
struct ArchiveControl {
    std::atomic<bool> cancel{false};
    std::atomic<int64_t> bytesDone{0};
    // The file being added (set by the writer; read only after the job ended).
    QString currentFile;
    // Called on the writing thread after each chunk of data (may be empty).
    std::function<void()> afterChunk;
};

// Writes the archive: the project copy (written with packed paths into a work folder of its
// own in tempDir, removed afterwards) and then the media. The archive is built beside the
// target under a short hidden temporary name (core/WriteTempNames.h, so that a target name of
// any allowed length works) and renamed over it only after the library closed it without error;
// on failure or cancel the partial file is deleted and the target is left untouched. The
// project's entry is "<title>.pve", the title cut so that the name stays within 255 bytes.
ArchiveOutcome WriteProjectArchive(const QString& archivePath, const ProjectDocument& doc,
                                   const QList<ArchiveMedia>& media, const PathFolders& folders,
                                   const QString& tempDir, ArchiveControl& control);

class TThreadCompressProject : public QThread {
    Q_OBJECT
public:
    // Asks, on the GUI thread, for another archive path after the not-enough-space
    // question; empty when the user gave none.
    using AskPath = std::function<QString()>;
    using FreeBytes = std::function<int64_t(const QString& path)>;

    // doc and folders: the snapshot taken on the GUI thread. receiver gets
    // WM_COMPRESSDONE and runs askOtherPath; it must live on the GUI thread.
    TThreadCompressProject(QString strSaveFile, ProjectDocument doc, PathFolders folders, QString tempDir,
                           QObject* receiver);
    ~TThreadCompressProject() override;

    void SetAskOtherPath(AskPath ask) { m_askOtherPath = std::move(ask); }
    // The free bytes of a path's drive (GetDiskFreeBytes unless replaced).
    void SetFreeBytes(FreeBytes freeBytes) { m_freeBytes = std::move(freeBytes); }

    // Percent done: bytes done × 100 / total; 0 while the total is 0. Any thread.
    float GetProgress() const;
    // Cancel: the job stops at its next check and deletes what it wrote. Any thread.
    void StopCompress();
    bool Cancelled() const { return m_control.cancel; }

    // Read after WM_COMPRESSDONE (the job has ended).
    const QString& SaveFile() const { return FstrSaveFile; }
    const QString& Error() const { return m_outcome.error; }
    const ArchiveOutcome& Outcome() const { return m_outcome; }
    bool Succeeded() const { return m_ok; }

    QString FstrSaveFile;
    std::atomic<int64_t> FnTotalSize{0};
    QString FstrCurrentFile;

protected:
    void run() override;

private:
    bool Execute();
    QString AskOtherPath();

    ProjectDocument m_doc;
    PathFolders m_folders;
    QString m_tempDir;
    QPointer<QObject> m_receiver;
    AskPath m_askOtherPath;
    FreeBytes m_freeBytes;
    ArchiveControl m_control;
    ArchiveOutcome m_outcome;
    bool m_ok = false;
};

} // namespace pj
