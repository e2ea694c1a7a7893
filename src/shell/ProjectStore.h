#pragma once
// What the main window's save on exit adds around the project files subsystem: the
// dated name of a never-saved project, a write that never replaces an existing file
// and is read back, and the recent-projects list. The bytes come from vt_project.
#include "timeline/TimelineGlobals.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// True when any row holds an item.
bool RowsHoldItems(const QList<PTimeLineItem>* rows);
// The end of the last item on the rows, µs (0 when none).
int64_t RowsEnd(const QList<PTimeLineItem>* rows);

// "<folder>YYYYMMDD_HHMMSS.pve"; when that file exists, "_2", "_3" ... before ".pve".
QString DatedProjectPath(const QString& folder, const QDateTime& when);

// Writes bytes as a new file: never over an existing one. The file is read back and
// compared; a file that does not hold exactly the bytes is removed. False with error
// when anything failed.
bool WriteNewFileVerified(const QString& path, const QByteArray& bytes, QString* error);
// True when path holds exactly bytes; otherwise false with error.
bool FileHoldsBytes(const QString& path, const QByteArray& bytes, QString* error);

// The recent-projects list "Recently.ini" (kept by the project library's RecentLists):
// UTF-16 text, one path per line, newest last.
QStringList ReadRecentList(const QString& recentFile);
// Appends path; earlier equal entries and entries whose file is gone are removed; at most
// 40 entries stay. False when the file could not be written.
bool AddToRecentList(const QString& recentFile, const QString& path);
