#pragma once
// "Recently.ini" and "Draft.ini" of the configuration folder: the projects the user worked
// on, and the projects closed back to the start page without ever being listed as recent.
// Both files: UTF-16 little-endian with the byte-order mark, one absolute path per line,
// CR LF after every line (the last one too), oldest first, at most kMaxListedProjects
// lines, no duplicates, no line whose file is gone.
//
// Paths are compared exactly: on a case-sensitive file system two paths that differ in
// letter case are two projects. An empty path is never listed.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pj {

inline constexpr int kMaxListedProjects = 40;
// The recent-projects submenu shows at most this many entries.
inline constexpr int kMaxRecentMenuItems = 10;

QString RecentListFile(const QString& configDir); // configDir + "Recently.ini"
QString DraftListFile(const QString& configDir);  // configDir + "Draft.ini"

// The bytes of a list file holding paths in this order.
QByteArray ProjectListBytes(const QStringList& paths);
// The lines of a list file (UTF-16 with BOM; UTF-8 without), blank lines skipped, every
// other line as it stands. A missing file is an empty list.
QStringList ReadProjectList(const QString& listFile);
// Replaces the list file atomically. False when it could not be written.
bool WriteProjectList(const QString& listFile, const QStringList& paths);

// Lists path as the newest line of listFile: equal lines and lines of missing files are
// dropped, the oldest go beyond kMaxListedProjects. False when nothing was written
// (empty path, or the write failed).
bool AddToProjectList(const QString& listFile, const QString& path);

enum class ListedIn { Nothing, Recent, Draft };
// The main window's listing of a project (SaveOpenRecently without the cover): into
// "Recently.ini"; or, when bSaveRecently is false while "Recently.ini" exists without the
// path, into "Draft.ini" instead. A missing "Recently.ini" is made with the path whatever
// bSaveRecently is. Returns where the path went (Nothing on an empty path or a failed write).
ListedIn ListOpenedProject(const QString& configDir, const QString& path, bool bSaveRecently);

// The recent-projects submenu: newest first, existing files only, at most max entries.
QStringList RecentMenuPaths(const QString& configDir, int max = kMaxRecentMenuItems);
// The caption of the n-th entry (n from 1): "n  path".
QString RecentMenuCaption(int n, const QString& path);

// Deletes "Recently.ini" (the draft list and the covers stay). True when no file is left.
bool ClearRecentList(const QString& configDir);

} // namespace pj
