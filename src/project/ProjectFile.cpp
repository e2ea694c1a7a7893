/*
 * Puts a project on disk, either from a snapshot it serialises first or from bytes made earlier.
 * Both entries end in writeBytes, which creates the folder, hands the bytes to the writer that
 * suits the target and turns a failure into a SaveOutcome. No state is kept between calls.
 */
#include "project/ProjectFile.h"

#include "core/Log.h"
#include "core/NewFileWrite.h"
#include "core/WholeFileWriter.h"
#include "project/ProjectWriter.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace pj {

namespace {

// The same text goes to the log and into the outcome, so a message the user saw can be found in
// the log.
SaveOutcome failed(const QString& error, int systemError) {
    WriteLog(QStringLiteral("[SaveProject]") + error);
    return SaveOutcome{false, error, systemError};
}

// Every project file (Save, Save as, drafts, the archive copy) is written whole or not at all:
// on any failure the previous file stays byte for byte and the reason comes back.
SaveOutcome writeBytes(const QByteArray& bytes, const QString& file, SaveTarget target) {
    if (file.isEmpty())
        return SaveOutcome{false, QStringLiteral("No file name was given for the project."), ENOENT};
    const QFileInfo info(file);
    // mkpath tells only true or false, so errno is cleared first: what it holds afterwards does
    // not stem from an older failure. If it is still zero, ENOENT is reported.
    errno = 0;
    if (!QDir().mkpath(info.absolutePath())) {
        const int err = errno ? errno : ENOENT;
        return failed(QStringLiteral("The folder \"%1\" cannot be created: %2")
                          .arg(info.absolutePath(), qt_error_string(err)),
                      err);
    }
    if (target == SaveTarget::NewOnly) {
        QString error;
        int systemError = 0;
        if (!WriteNewFileAtomic(file, bytes, &error, &systemError))
            return failed(QStringLiteral("The project file cannot be written: %1").arg(error), systemError);
    } else {
        const FileWriteOutcome written = WriteFileWhole(file, bytes);
        if (!written)
            return failed(QStringLiteral("The project file cannot be written: %1").arg(written.error),
                          written.systemError);
    }
    return SaveOutcome{true, QString(), 0};
}

} // namespace

SaveOutcome WriteProjectFile(const ProjectDocument& doc, const QString& file, const PathFolders& folders,
                             bool packPaths, ProjectForm form) {
    WriteLog(QStringLiteral("[SaveProject]---start---"));
    WriteLog(QStringLiteral("[SaveProject]自动保存时间线数量：%1").arg(doc.tracks.size()));
    // The target is fixed to Replace; a save under NewOnly goes through WriteProjectBytesToFile
    // with bytes the caller has serialised.
    const SaveOutcome out =
        writeBytes(WriteProjectBytes(doc, folders, packPaths, form), file, SaveTarget::Replace);
    if (out.ok)
        WriteLog(QStringLiteral("[SaveProject]---end---"));
    return out;
}

SaveOutcome WriteProjectBytesToFile(const QByteArray& bytes, const QString& file, SaveTarget target) {
    return writeBytes(bytes, file, target);
}

} // namespace pj
