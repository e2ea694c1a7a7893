#include "project/ProjectFile.h"

#include "core/Log.h"
#include "project/ProjectWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pj {

SaveOutcome WriteProjectFile(const ProjectDocument& doc, const QString& file, const PathFolders& folders,
                             bool packPaths) {
    WriteLog(QStringLiteral("[SaveProject]---start---"));
    SaveOutcome out;
    if (file.isEmpty()) {
        out.error = QStringLiteral("No file name was given for the project.");
        return out;
    }
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath())) {
        out.error = QStringLiteral("The folder \"%1\" cannot be created.").arg(info.absolutePath());
        WriteLog(QStringLiteral("[SaveProject]") + out.error);
        return out;
    }
    WriteLog(QStringLiteral("[SaveProject]自动保存时间线数量：%1").arg(doc.tracks.size()));
    const QByteArray bytes = WriteProjectBytes(doc, folders, packPaths);
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        out.error =
            QStringLiteral("The project file \"%1\" cannot be written: %2").arg(file, f.errorString());
        WriteLog(QStringLiteral("[SaveProject]") + out.error);
        return out;
    }
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        out.error =
            QStringLiteral("The project file \"%1\" cannot be written: %2").arg(file, f.errorString());
        WriteLog(QStringLiteral("[SaveProject]") + out.error);
        return out;
    }
    WriteLog(QStringLiteral("[SaveProject]---end---"));
    out.ok = true;
    return out;
}

} // namespace pj
