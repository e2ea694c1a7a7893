#pragma once
// The ".pve" byte form of a project snapshot.
#include "project/ProjectModel.h"

#include <QByteArray>

namespace pj {

// Compact: an item's and a text's members that hold the value a reader starts from are left out (a
// reader leaves a missing member at that value, so both forms read back alike); the members a
// reader requires, the root's and the tracks' stay. Every file the program writes is compact
// (saves, drafts, archives): a subtitle costs a third of its full form, so a project of half a
// million subtitles stays well inside what the reader opens (ProjectReader.h). Full: every member
// of every item, the form older writers made; kept to compare against.
enum class ProjectForm { Full, Compact };

// The whole file: one line, 7-bit, no byte order mark. packPaths writes local media
// as "?Material/" + file name (the archive copy). A pure function of the snapshot: any thread.
QByteArray WriteProjectBytes(const ProjectDocument& doc, const PathFolders& folders, bool packPaths,
                             ProjectForm form = ProjectForm::Compact);

} // namespace pj
