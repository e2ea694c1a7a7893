#pragma once
// The ".pve" byte form of a project snapshot.
#include "project/ProjectModel.h"

#include <QByteArray>

namespace pj {

// The whole file: one line, 7-bit, no byte order mark. packPaths writes local media
// as "?Material/" + file name (the archive copy).
QByteArray WriteProjectBytes(const ProjectDocument& doc, const PathFolders& folders, bool packPaths);

} // namespace pj
