#pragma once
// The least project-file support the main window's life cycle needs until the project
// files subsystem lands: the tracks and items the timeline holds, written in the project
// file layout (one line of 7-bit JSON) and read back onto the rows.
//
// What the program does not model yet is never dropped by a save: the root keys of the
// loaded file are written back, and items that could not be placed on the rows (their
// material is gone, or a required key is missing) are written back as they were read.
#include "timeline/TimelineGlobals.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TimelineRows;

// What the last load left that the rows do not hold.
struct TProjectCarry {
    QJsonObject root; // the loaded root object; its TimeLine is rebuilt on writing
    struct Track {
        int nLineType = 0;
        int nLineIndex = 0;
        QJsonArray items; // item objects as read
    };
    QList<Track> unplaced;
    // The object each placed item was read from: its keys the program does not model are
    // written back with it (only while the item still shows the same material and kind).
    QHash<const TImageVideo*, QJsonObject> itemSource;

    void clear() {
        root = QJsonObject();
        unplaced.clear();
        itemSource.clear();
    }
    bool hasItems() const;
};
extern TProjectCarry g_ProjectCarry;

// The root values the program models.
struct TProjectState {
    QString strVersion;
    int nAspectRatio = 0;
    int nTimeZoom = 363;
    int64_t nTotalTime = 0;
    int64_t nSeekTime = 0;
};

// The project object of the rows (tracks without items left out, last row first) over
// the carried root and items.
QJsonObject ProjectJson(const QList<PTimeLineItem>* rows, const TProjectCarry& carry,
                        const TProjectState& state);

// The file text: one line, 7-bit; the solidus as "\/", every other character outside
// 0x20..0x7F as "\u" and four lowercase hexadecimal digits of its UTF-16 code unit.
QByteArray ProjectFileText(const QJsonObject& project);

// The project object of a file's bytes: 8-bit JSON, or UTF-16LE text that begins FF FE.
std::optional<QJsonObject> ParseProjectFile(const QByteArray& bytes);

// Places the tracks and items of project onto rows (rows are made as needed); the track
// switches follow the file. Items whose material file does not exist, or that lack a
// required key, are kept in carry. Returns the end of the last placed item, µs.
int64_t PlaceProject(const QJsonObject& project, TimelineRows& rows, double* timeRatio, TProjectCarry& carry);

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
// Replaces path as a whole (the old content stays until the new one is complete), then
// reads it back and compares.
bool ReplaceFileVerified(const QString& path, const QByteArray& bytes, QString* error);

// The recent-projects list "Recently.ini": UTF-16 text, one path per line, newest last.
QStringList ReadRecentList(const QString& recentFile);
// Appends path; earlier entries equal to it ignoring case and entries whose file is gone
// are removed; at most 40 entries stay. False when the file could not be written.
bool AddToRecentList(const QString& recentFile, const QString& path);
