#include "project/ProjectPaths.h"

#include <QDir>
#include <QFileInfo>

namespace pj {

namespace {

// Replaces the folder at the start of the path; case is ignored as the stored
// folders may have been typed in another case. Only the leading folder is replaced:
// the same text deeper in the path is a different folder.
QString replaceLeading(const QString& path, const QString& folder, QChar prefix) {
    if (folder.isEmpty() || !path.startsWith(folder, Qt::CaseInsensitive))
        return path;
    return prefix + path.mid(folder.size());
}

QString withSlash(QString dir) {
    if (!dir.isEmpty() && !dir.endsWith('/'))
        dir += '/';
    return dir;
}

} // namespace

QString PackNetOnly(const QString& path, const PathFolders& folders) {
    return replaceLeading(path, withSlash(folders.onlineDir), '*');
}

QString PackNetAndProgram(const QString& path, const PathFolders& folders) {
    const QString net = PackNetOnly(path, folders);
    if (net != path)
        return net;
    return replaceLeading(path, withSlash(folders.programDir), '|');
}

QString PackMaterialPath(const QString& path, bool fromNet, bool packPaths, const PathFolders& folders) {
    if (fromNet)
        return PackNetAndProgram(path, folders);
    if (packPaths)
        return QStringLiteral("?Material/") + QFileInfo(path).fileName();
    return path;
}

bool HasPathPrefix(const QString& value) {
    return !value.isEmpty() && (value[0] == '*' || value[0] == '|' || value[0] == '?');
}

QString ResolvePath(const QString& value, const PathFolders& folders, bool allowProjectDir) {
    if (value.isEmpty())
        return value;
    QString rest = value.mid(1);
    // Files written on Windows carry backslashes after the prefix ("?Material\a.mp4").
    if (HasPathPrefix(value))
        rest.replace('\\', '/');
    while (rest.startsWith('/'))
        rest.remove(0, 1);
    // Inside the prefix's folder only: a path that climbs out of it ("?Material/../..",
    // "|../../") stays unresolved, which reads as a missing file.
    auto inside = [&value, &rest](const QString& folder) {
        const QString root = QDir::cleanPath(folder);
        const QString resolved = withSlash(folder) + rest;
        if (root.isEmpty() || !QDir::cleanPath(resolved).startsWith(withSlash(root)))
            return value;
        return resolved;
    };
    switch (value[0].unicode()) {
    case '?':
        return allowProjectDir ? inside(folders.projectDir) : value;
    case '*':
        return inside(folders.onlineDir);
    case '|':
        return inside(folders.programDir);
    default:
        return value;
    }
}

QString FolderOf(const QString& file) {
    return withSlash(QFileInfo(file).absolutePath());
}

} // namespace pj
