#pragma once
// The media list file "MateriaList.json": {"MaterialList":[...],"AppVersion":"..."} on one
// line, every non-ASCII character escaped, no byte-order mark.
#include "core/HeldFileLock.h"
#include "core/UIStructAndFunction.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

QJsonObject MediaRecordToJson(const TAddVideoInfo& info);

// JSON text on one line with every non-ASCII UTF-16 code unit written as \uXXXX.
QByteArray ToAsciiJson(const QJsonObject& object);

// The media list file in the configuration folder.
QString MediaListFilePath();

// Every writer of the list file (the "/addfile" start, the program's own list) holds this lock
// from reading the list until its new text is in place, so that concurrent writers never drop
// each other's entries. Waits up to timeoutMs while a live process holds it (a killed holder's
// lock goes with it); null when the lock could not be taken.
std::unique_ptr<HeldFileLock> LockMediaListFile(const QString& listFile, int timeoutMs = 15000);

enum class MediaListInsert {
    Inserted,   // went into the existing list
    Created,    // the list did not exist and now holds the record alone
    Unreadable, // the existing list is not a media list; it was left as it was
    Busy,       // another writer kept the list locked
    WriteFailed // the new list could not be written; the old one is unchanged
};

// Inserts the record at the top of the list file under the list's lock, writing the whole new
// text to a temporary file that then replaces the list. A list that cannot be read is never
// overwritten.
MediaListInsert InsertMediaListRecord(const QString& listFile, const TAddVideoInfo& info,
                                      const QString& appVersion);

// The same, answering as the "/addfile" start needs it: true only when the record went into an
// existing list.
bool InsertIntoMediaListFile(const QString& listFile, const TAddVideoInfo& info, const QString& appVersion);

// The record of one list element; false when the element has no "FilePath" or holds a number
// beyond its field's type (logged with the reason). Keys that are
// missing leave the record's zero values; presentKeys tells which of "HasAudioTrack" and
// "VideoAspect" were there (the loader probes for what is missing).
struct MediaListElement {
    TAddVideoInfo info;
    bool bHasAudioTrackKey = false;
    bool bVideoAspectKey = false;
};
bool MediaRecordFromJson(const QJsonObject& object, MediaListElement& element);

// Reading the list file. A file that cannot be parsed is never overwritten in place: it is
// renamed aside (backupPath) so that the next save starts a new list and the old text stays
// for the user; elements that are not objects or lack a path are skipped, the rest load.
struct MediaListRead {
    enum class Status {
        NoFile,  // there is no list yet
        Loaded,  // read (possibly with skipped elements)
        Damaged, // not a media list: kept aside as backupPath, nothing loaded
    };
    Status status = Status::NoFile;
    QList<MediaListElement> elements;
    int skipped = 0; // elements that were not objects, had no path or held a number beyond its field
    QString backupPath;
    QString error;
};
MediaListRead ReadMediaListFile(const QString& listFile);

// The loader's rules for one element: drops it (false) when its file is gone; fills a
// missing audio-track flag (false for a picture, true for audio, else from a probe, whose
// failure drops the element) and probes a video without a positive aspect for it.
bool CompleteMediaListElement(MediaListElement& element);

// Writes the whole list (top first) under the list's lock, atomically: the old file stays
// whole until the new text is complete. False (with a log line) when it could not be written.
bool WriteMediaListFile(const QString& listFile, const QList<TAddVideoInfo>& records,
                        const QString& appVersion);
