#pragma once
// What the rows and tiles of the start pages do to project files and their list files.
// Every file operation is checked: a list is changed only after the file operation it
// records succeeded, and no command touches a list line other than its own.
#include <QString>

namespace sp {

enum class TOutcome {
    Done,
    Refused,    // the new name is no plain file name
    Exists,     // a file of the new name exists
    Missing,    // the project file is gone
    Failed,     // the file system refused (move, copy, trash)
    ListFailed, // the file operation worked but the list could not be written
};

struct TCommandResult {
    TOutcome outcome = TOutcome::Failed;
    QString path; // the project's path afterwards (the new name, the copy)
};

// Renames the listed project in its own folder (".pve" added; separators, ".." and
// control characters refused), moves the file first and only then rewrites the list line
// and records the cover for the new path.
TCommandResult RenameListedProject(const QString& listFile, const QString& coverList, const QString& path,
                                   const QString& newName, const QString& cover);

// The copy's path: "<folder>/<title>-副本.pve", with another "-副本" while that exists.
QString CopyTargetPath(const QString& path);
// Copies the project beside itself, lists the copy as the newest line of listFile (the
// other lines stay) and gives it the original's cover.
TCommandResult CopyListedProject(const QString& listFile, const QString& coverList, const QString& path);

// Moves the project file to the desktop's trash, then drops its list line. A project that
// is already gone only loses its line (Missing).
TCommandResult TrashListedProject(const QString& listFile, const QString& path);

// Drops the list line of a project whose file is gone; the file system is not touched.
bool ForgetListedProject(const QString& listFile, const QString& path);

// Empties a list: the list file goes, every project file and cover stays.
bool ClearProjectList(const QString& listFile);

// First run: copies sampleDir's "示例.pve", its cover "示例.png" and its "素材/" media
// into saveDir + "Sample file/" and lists it as the newest line of recentList. Only files that
// are missing there are written (whole or not at all); a file that stands there already, the
// user's edited sample above all, is never replaced or removed. Returns the project (installed
// now or found there), empty when there is no sample or it could not be written.
QString InstallSampleProject(const QString& sampleDir, const QString& saveDir, const QString& recentList);

// The project save folder chosen on the start page.
enum class TSaveFolderCheck { Ok, Empty, NotCreatable, NotWritable };
TSaveFolderCheck CheckSaveFolder(const QString& folder);

} // namespace sp
