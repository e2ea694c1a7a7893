#pragma once
// "RecentlyConver.js": which cover picture belongs to which project file, for the tiles of
// the recent and draft lists. One JSON object on one line in the project files' byte form:
// {"HistoryList":[{"ProjectPath":..,"ProjectConverPath":..},..]}. Paths compare exactly.
#include <QString>

namespace pj {

QString CoverListFile(const QString& configDir); // configDir + "RecentlyConver.js"

// Records cover (may be empty) for project. Every element of the project is updated and
// the picture it named before is deleted, unless it is the very picture recorded now.
// Elements whose project file no longer exists are dropped, so the list stays bounded.
// An unreadable or unparsable list is never overwritten: false, nothing recorded.
bool SetProjectCover(const QString& project, const QString& cover, const QString& listFile);

// The recorded cover of project; empty when none.
QString GetProjectCover(const QString& project, const QString& listFile);

} // namespace pj
