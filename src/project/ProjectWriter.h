#pragma once
// The ".pve" byte form of a project snapshot.
#include "project/ProjectModel.h"

#include <QByteArray>

namespace pj {

// Full: every member of every item (saved projects, archives). Compact: an item's and a text's
// members that hold the value a reader starts from are left out (a reader leaves a missing member
// at that value, so both forms read back alike); the crash-restore draft is written so, which keeps
// a project of many subtitles from writing about ninety members for each of them every 30 s.
enum class ProjectForm { Full, Compact };

// The whole file: one line, 7-bit, no byte order mark. packPaths writes local media
// as "?Material/" + file name (the archive copy).
QByteArray WriteProjectBytes(const ProjectDocument& doc, const PathFolders& folders, bool packPaths,
                             ProjectForm form = ProjectForm::Full);

} // namespace pj
