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
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

// The caption of the n-th entry (n from 1): "n  path".
QString RecentMenuCaption(int n, const QString& path);

// One entry of the recent-projects submenu (and of the custom File menu's list).
struct RecentMenuEntry {
    int number = 0;    // 1 for the newest shown
    int lineIndex = 0; // the line of the list file it came from (0-based, oldest first)
    QString path;      // the item's data: what is opened, never parsed back from the caption
    QString caption() const { return RecentMenuCaption(number, path); }
};

// The submenu's entries from the list file's lines (oldest first): walked from the newest,
// empty lines, lines whose file does not exist and repeats skipped without using up a
// number, at most max entries. exists is asked once per line looked at.
QList<RecentMenuEntry> RecentMenuEntries(const QStringList& lines,
                                         const std::function<bool(const QString&)>& exists,
                                         int max = kMaxRecentMenuItems);
// The entries of a list file, checked against the file system (any thread).
QList<RecentMenuEntry> ReadRecentMenuEntries(const QString& listFile, int max = kMaxRecentMenuItems);
// The paths of the entries of "Recently.ini" in configDir, newest first.
QStringList RecentMenuPaths(const QString& configDir, int max = kMaxRecentMenuItems);

// A renamed project: every line equal to from becomes to; every other line stays where it is.
// Nothing is written when the file is missing or holds no such line (true: nothing to do).
// False when the write failed.
bool RenameInProjectList(const QString& listFile, const QString& from, const QString& to);
// Drops the newest line equal to path; the other lines stay. True when the file is missing,
// holds no such line, or was written.
bool RemoveFromProjectList(const QString& listFile, const QString& path);

// Deletes "Recently.ini" (the draft list and the covers stay). True when no file is left.
bool ClearRecentList(const QString& configDir);

} // namespace pj
