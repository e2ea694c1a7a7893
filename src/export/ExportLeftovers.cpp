/*
 * Walks the given folders and has the engine delete abandoned export files in each, logging the
 * folders where something went and returning the sum.
 */
#include "export/ExportLeftovers.h"

#include "core/Log.h"
#include "videoengine/VideoEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ex {

int RemoveStaleExportFiles(const QStringList& folders) {
    QSet<QString> seen;
    int removed = 0;
    for (const QString& folder : folders) {
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
            continue;
        // Links and different spellings of one folder resolve to the same canonical path, so a
        // folder listed twice is handed over once.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.insert(canonical);
        const int n = rdVERemoveStaleExports(QFile::encodeName(canonical).constData());
        if (n > 0)
            WriteLog(QStringLiteral("Unfinished exports of an earlier run removed from %1: %2")
                         .arg(canonical)
                         .arg(n));
        removed += n;
    }
    return removed;
}

} // namespace ex
