#include "project/ProjectFile.h"

#include "core/Log.h"
#include "core/NewFileWrite.h"
#include "project/ProjectWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pj {

namespace {

SaveOutcome failed(const QString& error) {
    WriteLog(QStringLiteral("[SaveProject]") + error);
    return SaveOutcome{false, error};
}

SaveOutcome writeBytes(const QByteArray& bytes, const QString& file, SaveTarget target, bool verify) {
    if (file.isEmpty())
        return SaveOutcome{false, QStringLiteral("No file name was given for the project.")};
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        return failed(QStringLiteral("The folder \"%1\" cannot be created.").arg(info.absolutePath()));
    if (target == SaveTarget::NewOnly) {
        QString error;
        if (!WriteNewFileAtomic(file, bytes, &error))
            return failed(QStringLiteral("The project file \"%1\" cannot be written: %2").arg(file, error));
    } else {
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return failed(
                QStringLiteral("The project file \"%1\" cannot be written: %2").arg(file, f.errorString()));
    }
    QString error;
    if (verify && !FileHoldsBytes(file, bytes, &error))
        return failed(error);
    return SaveOutcome{true, QString()};
}

} // namespace

SaveOutcome WriteProjectFile(const ProjectDocument& doc, const QString& file, const PathFolders& folders,
                             bool packPaths) {
    WriteLog(QStringLiteral("[SaveProject]---start---"));
    WriteLog(QStringLiteral("[SaveProject]自动保存时间线数量：%1").arg(doc.tracks.size()));
    const SaveOutcome out =
        writeBytes(WriteProjectBytes(doc, folders, packPaths), file, SaveTarget::Replace, false);
    if (out.ok)
        WriteLog(QStringLiteral("[SaveProject]---end---"));
    return out;
}

SaveOutcome WriteProjectBytesToFile(const QByteArray& bytes, const QString& file, SaveTarget target) {
    return writeBytes(bytes, file, target, true);
}

} // namespace pj
