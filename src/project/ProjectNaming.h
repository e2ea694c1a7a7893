#pragma once
// Names of project files: the Save as suggestion, the title-bar rename, draft names.
#include <QDateTime>
#include <QString>

namespace pj {

// True when the file name ends in ".pve" in any letter case.
bool HasProjectExtension(const QString& fileName);
// File titles and unique "<base>_<n>.pve" names: core/PathNames.h.

enum RenameResult : int {
    kRenameDone = 0,      // renamed, or the name was already the project's
    kRenameFailed = 1,    // the file could not be moved
    kRenameExists = 2,    // a file of the new name exists
    kRenameRefused = 3,   // the name is no plain file name (separators, "..", control characters)
    kRenameNoProject = 4, // the project has no file yet: nothing to rename
};
// Renames the project file to newName (".pve" added; a typed ".pve" in any case is taken
// off first) in its own folder. On kRenameDone strProjectFile names the new file.
int ChangeProjectName(QString& strProjectFile, const QString& newName);

// The most bytes a file name may have on the file systems the program writes to (NAME_MAX).
inline constexpr qsizetype kFileNameMaxBytes = 255;

// A draft's file name in draftDir (with its trailing '/'): "<title>_<stamp>.pve" while
// projectFile names an existing file, else "<stamp>.pve"; stamp "yyyyMMdd_HHmmss". A title too
// long for the name's limit is shortened by whole characters.
QString DraftFileName(const QString& draftDir, const QString& projectFile, const QDateTime& when);

} // namespace pj

namespace pj {
// The sample project the first run installs is stored as "Sample file/示例.pve" in every
// language: these say whether a file is it, and give the name it goes by in the language in use
// ([frmStartGuide] strSampleName).
bool IsSampleProject(const QString& projectFile);
QString SampleProjectName();
// The name a project goes by in the title bar, the information panel and the lists: its file
// title, the sample's in the language in use.
QString ProjectTitle(const QString& projectFile);
// The Save as dialog's suggested file name: MakeUniqueProjectName in the folder of the last
// Save as when one is remembered, else "<base>_1.pve".
QString SuggestSaveAsName(const QString& rememberedFolder, const QString& base);
// A chosen file name with ".pve" added when it has no ".pve" extension in any case.
QString WithProjectExtension(const QString& file);
} // namespace pj
