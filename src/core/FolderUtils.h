#pragma once
// Per-user folders, the work folder, and folder-wide file operations.
#include <QByteArray>
#include <QString>

// The user's application-data folder (XDG data home), without a trailing '/'.
QString appDataDir();

// The per-user configuration folder with a trailing '/': the application-data folder
// followed by the language file's [msgMain] "strConfigPath" ('\' read as '/'), by
// default "/Tollbay/Osprel Editor/". Created on every call when missing.
QString GetConfigDir();
QString GetConfigDir(const QString& appDataDir, const QString& langFile);

// The program's work folder for temporary copies, with a trailing '/'. Made by the
// first successful call (kept in g_strTempWorkDir) and made again, marked and held, when
// missing. Empty, with a log line, when no private folder can be made: it is never the
// shared temp folder itself.
QString GetTempWorkDir();

// A new private work folder under the system temp folder, with a trailing '/'; empty (and a
// log line) when none can be made. Its name is hidden and the program's own
// (".vantelo-work-XXXXXX", six random letters or digits), and it holds a mark file
// (".vantelo-work-mark") the program writes when it makes the folder, naming that folder. The
// process holds it (a flock on the folder) until it ends, however it ends.
QString GetTempFolder();
// True when folder is a work folder the program made: the name above, a real folder (not a
// link) of this user, holding the mark written for that name.
bool IsProvenWorkFolder(const QString& folder);
// Removes a work folder the program made (IsProvenWorkFolder) and what is inside it: files and
// links (never followed) and folders of this user on its file system; the mark goes last, then
// the empty folder. Anything it cannot remove keeps the folder and its mark (a log line says so).
// False, touching nothing, for any folder it cannot prove.
bool RemoveOwnWorkFolder(const QString& folder);
// Makes folder new (mkdir, mode 0700; never an existing one), holds it (a flock on the folder,
// taken before the mark is written) and writes the mark file markName holding markText into it.
// Returns the descriptor that holds it, which the caller keeps open for as long as it uses the
// folder (the hold ends with the descriptor or the process, however it ends); -1, leaving
// nothing, when a step fails.
int MakeMarkedFolder(const QString& folder, const char* markName, const QByteArray& markText);
// Removes a folder made so, as RemoveOwnWorkFolder removes a work folder: only when it is a real
// folder (not a link) of this user holding markName with exactly markText. With heldFd (the
// descriptor MakeMarkedFolder returned, still to be closed by the caller) the owner removes its
// own folder; without it only a folder nobody holds is removed (a live process's stays). False
// otherwise.
bool RemoveMarkedFolder(const QString& folder, const char* markName, const QByteArray& markText,
                        int heldFd = -1);
// The start-up sweep: removes, as RemoveOwnWorkFolder does, the work folders under tempRoot that
// the program can prove it made and no live process holds (what crashed or killed runs left),
// and the folders a killed run left under the interim name while it made one. Nothing else in
// tempRoot is looked at. Returns how many went.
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
