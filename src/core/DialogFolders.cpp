/*
 * Picks start folders for dialogs and keeps the last choice per kind in a map held in memory only.
 */
#include "core/DialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {
QHash<QString, QString>& lastFolders() {
    static QHash<QString, QString> folders; // GUI thread only, as the dialogs
    return folders;
}
} // namespace

QString DialogStartFolder(std::initializer_list<QString> candidates) {
    for (const QString& c : candidates)
        if (!c.isEmpty() && QFileInfo(c).isDir())
            return QFileInfo(c).absoluteFilePath();
    return QDir::homePath();
}

QString LastDialogFolder(const QString& kind) {
    return lastFolders().value(kind);
}

void RememberDialogFolder(const QString& kind, const QString& chosenFileOrFolder) {
    if (chosenFileOrFolder.isEmpty())
        return;
    // A folder is stored itself, a file by its parent: choosing "/a/b.mp4" remembers "/a". A path
    // that does not exist is treated like a file.
    const QFileInfo fi(chosenFileOrFolder);
    lastFolders().insert(kind, fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath());
}
