#pragma once
// The one way the program replaces a file: every byte is written to a temporary file beside the
// target through unbuffered system calls, each write is checked, the data is synced to disk, and
// only then is the temporary file renamed over the target. Any failure on the way (a full disk, a
// file size limit, no permission, a missing folder) removes the temporary file and leaves the old
// target byte for byte as it was; the caller gets the reason.
//
// Qt's QSaveFile is not used for this: it buffers small writes, so write() reports success
// whatever happens, and a write that fails inside commit() can go unreported.
#include <QByteArray>
#include <QString>

class QImage;

struct FileWriteOutcome {
    bool ok = false;
    int systemError = 0; // errno of the step that failed (0 when ok)
    QString error;       // "<file>: <reason>", for the log and the user; empty when ok

    explicit operator bool() const { return ok; }
    // The disk (or the user's quota, or the file size limit) has no room for the file.
    bool diskFull() const;
    // The file or its folder may not be written (permissions, a read-only file system).
    bool notPermitted() const;
};

// The disk (or the user's quota, or the file size limit) had no room: ENOSPC, EFBIG, EDQUOT.
bool IsDiskFullError(int systemError);
// The file or its folder may not be written: EACCES, EPERM, EROFS.
bool IsNotPermittedError(int systemError);

// Replaces path with bytes, whole or not at all. A link at path is followed: the file it names is
// replaced and the link stays. The folder must exist. A new file gets the usual permissions
// (0666 less the umask), a replaced one keeps its own. Safe on any thread.
FileWriteOutcome WriteFileWhole(const QString& path, const QByteArray& bytes);

// A picture encoded in format ("PNG", "JPEG") and written as above; a picture that cannot be
// encoded fails without touching the file.
FileWriteOutcome WriteImageWhole(const QString& path, const QImage& image, const char* format);

// A picture of the program's own temporary folder (drawn texts and subtitles), as PNG: every write
// is checked and a failed one leaves no file, but nothing is synced to disk (the folder does not
// outlive the editor: a crash leaves it to the next start's sweep) and the lightest compression
// is used (the pixels are the same at every level; a large subtitle import draws and writes
// hundreds of thousands of these, where syncing and dense compression cost most of the time).
// path must be new: the caller hands the name on only after a success.
FileWriteOutcome WriteScratchPicture(const QString& path, const QImage& image);

// Every byte to an open descriptor, interrupted writes retried; false with errno set (EIO where the
// system wrote nothing and said no error). The writers of whole and of new files share it.
bool WriteAllBytes(int fd, const QByteArray& bytes);
