#pragma once
// Writing a project snapshot to disk: atomically, so that a crash, a kill or a full
// disk during the save leaves the previous file whole.
#include "project/ProjectModel.h"

#include <QString>

namespace pj {

struct SaveOutcome {
    bool ok = false;
    QString error; // for the user when ok is false
};

// Creates missing folders, writes a temporary file beside the target, flushes it and
// renames it over the target. Safe on any thread: it reads only the snapshot.
SaveOutcome WriteProjectFile(const ProjectDocument& doc, const QString& file, const PathFolders& folders,
                             bool packPaths);

} // namespace pj
