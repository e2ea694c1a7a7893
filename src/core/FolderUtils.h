#pragma once
// Per-user folders, the work folder, and folder-wide file operations.
#include <QString>

// The user's application-data folder (XDG data home), without a trailing '/'.
QString appDataDir();

// The per-user configuration folder with a trailing '/': the application-data folder
// followed by the language file's [msgMain] "strConfigPath" ('\' read as '/'), by
// default "/Tollbay/Osprel Editor/". Created on every call when missing.
QString GetConfigDir();
QString GetConfigDir(const QString& appDataDir, const QString& langFile);

// The program's work folder for temporary copies, with a trailing '/'. Made by the
// first successful call (kept in g_strTempWorkDir) and re-created when missing.
// Empty, with a log line, when no private folder can be made: the work folder is
// deleted recursively at shutdown, so it is never the shared temp folder itself.
QString GetTempWorkDir();

// A new private folder "gs_XXXXXX" under the system temp folder, with a trailing
// '/'; empty (and a log line) when none can be made. The process holds it (a flock on the
// folder) until it ends, however it ends.
QString GetTempFolder();
// The start-up sweep: removes the "gs_XXXXXX" folders of this user under tempRoot that no live
// process holds, what crashed or killed runs left. Returns how many went.
int RemoveUnheldWorkFolders(const QString& tempRoot);

// Deletes everything below the folder, then the folder. Links inside are removed,
// never followed. Nothing for a missing folder, an empty path or a root folder.
void DeleteFolder(const QString& folder);
void DeleteFolderTree(const QString& folder);
// Like DeleteFolder but keeps the folder itself.
void ClearFolderContents(const QString& folder);

// Full path of the first file named like the name (ASCII case ignored), depth first
// in directory order; empty when none, or when either argument is empty.
QString FindFileRecursive(const QString& folder, const QString& name);

// Creates the folder when missing and tries to create (and then deletes) a test
// file named with the current time; true when that worked.
bool IsFolderWritable(const QString& folder);

// Linux has no hidden or system attributes (a hidden name starts with '.', and
// renaming would break the caller's path), so this leaves the path as it is.
void SetHiddenSystemAttr(const QString& path);
