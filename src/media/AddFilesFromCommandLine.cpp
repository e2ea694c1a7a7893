#include "media/AddFilesFromCommandLine.h"

#include "media/MediaListFile.h"
#include "media/ProbeMediaInfo.h"

#include <QFileInfo>

bool AddFilesFromCommandLine(const QString& file, const QString& appVersion) {
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    TAddVideoInfo info;
    if (!BuildImportRecord(QFileInfo(file).absoluteFilePath(), info))
        return false;
    return InsertIntoMediaListFile(MediaListFilePath(), info, appVersion);
}
