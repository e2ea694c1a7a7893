#pragma once
// Writing a project snapshot to disk: atomically, so that a crash, a kill or a full
// disk during the save leaves the previous file whole.
#include "project/ProjectModel.h"
#include "project/ProjectWriter.h"

#include <QByteArray>
#include <QString>

namespace pj {

struct SaveOutcome {
    bool ok = false;
    QString error;       // for the user when ok is false: what failed and why
    int systemError = 0; // the system's error number of the failed step (ENOSPC: the disk is full)
};

// How a save meets a file that is there already.
enum class SaveTarget {
    Replace, // the file is replaced whole (Save, Save as, drafts, the archive copy)
    NewOnly, // an automatic name: never over an existing file
};

// Creates missing folders and replaces the file whole (core/WholeFileWriter.h): a failed write
// leaves the previous file as it was. Safe on any thread: it reads only the snapshot.
// form: compact, as every file the program writes (ProjectWriter.h).
SaveOutcome WriteProjectFile(const ProjectDocument& doc, const QString& file, const PathFolders& folders,
                             bool packPaths, ProjectForm form = ProjectForm::Compact);

// The bytes of a project already serialised, written as target says, whole or not at all.
SaveOutcome WriteProjectBytesToFile(const QByteArray& bytes, const QString& file, SaveTarget target);

} // namespace pj
