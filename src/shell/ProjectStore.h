#pragma once
// What the main window's save on exit adds around the project files subsystem: the
// dated name of a never-saved project and the recent-projects list.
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

// The recent-projects list "Recently.ini" (kept by the project library's RecentLists):
// UTF-16 text, one path per line, newest last.
QStringList ReadRecentList(const QString& recentFile);
// Appends path; earlier equal entries and entries whose file is gone are removed; at most
// 40 entries stay. False when the file could not be written.
bool AddToRecentList(const QString& recentFile, const QString& path);

// The folder the open-project dialogs (main window and start page) start in: the last folder a
// project was opened from, else the open project's folder, else the save folder, else home.
QString ProjectDialogFolder();

// The folder projects are saved in: the save folder of the settings, else the default one. An
// untitled project is saved there, and the information panel names it.
QString ProjectSaveFolder();
// Where "Save as" opens: the open project's own folder; for an untitled project the save folder.
QString SaveAsDialogFolder();

// The folders of the projects listed in "Recently.ini" and "Draft.ini" of configDir, each once.
QStringList ProjectListFolders(const QString& configDir);

// Start-up: removes the temporary files that writes and exports killed in an earlier run left in
// the configuration folder and below it (settings, lists, covers, media list), in the save folder,
// the export folder and the folders of the listed projects, and what killed packings left (work
// folders, partial archives). Only the program's marked names go.
void RemoveStaleSaveTemps(const QString& configDir, const QString& saveDir);
