#pragma once
// Writing a file that must not exist yet, in one step: a kill or a full disk during the write
// never leaves a partial file under the target's name, and an existing file is never replaced.
#include <QByteArray>
#include <QString>

// Writes bytes to a file without a name in the target's folder (or, where the file system has
// none, to a hidden temporary file beside it, see core/WriteTempNames.h), flushes it to disk and links it in
// under path. False with error (and the system's error number in systemError) when path exists or anything
// failed; nothing is left behind then.
bool WriteNewFileAtomic(const QString& path, const QByteArray& bytes, QString* error,
                        int* systemError = nullptr);

// True when path holds exactly bytes; otherwise false with error.
bool FileHoldsBytes(const QString& path, const QByteArray& bytes, QString* error);
