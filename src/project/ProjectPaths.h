#pragma once
// Path prefixes of the project file: "*" the online material folder, "|" the
// program folder, "?" the project file's folder (packed projects, "?Material/name").
#include "project/ProjectModel.h"

#include <QString>

namespace pj {

// Writing rule for a material path: online materials get "*" then "|"; otherwise the
// packed form "?Material/" + file name when asked; otherwise the path as it is.
QString PackMaterialPath(const QString& path, bool fromNet, bool packPaths, const PathFolders& folders);
// "*" then "|", always (masks, subtitle styles).
QString PackNetAndProgram(const QString& path, const PathFolders& folders);
// "*" only (media animation configs, transitions).
QString PackNetOnly(const QString& path, const PathFolders& folders);

// Reading: a leading prefix is replaced by its folder. Only the first character is a
// prefix; on Linux "*", "|" and "?" are legal inside file names and stay as they are.
// "?" is resolved only when allowProjectDir is set (the three material keys), and only to a
// path inside the project's folder; otherwise the value stays as it is (a missing file).
QString ResolvePath(const QString& value, const PathFolders& folders, bool allowProjectDir);
// True when the value starts with one of the three prefixes.
bool HasPathPrefix(const QString& value);

// Folder of a file with a trailing '/'.
QString FolderOf(const QString& file);

} // namespace pj
