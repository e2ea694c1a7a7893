#pragma once
// The media list file "MateriaList.json": {"MaterialList":[...],"AppVersion":"..."} on one
// line, every non-ASCII character escaped, no byte-order mark.
#include "core/UIStructAndFunction.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLockFile>
#include <QString>
#include <memory>

QJsonObject MediaRecordToJson(const TAddVideoInfo& info);

// JSON text on one line with every non-ASCII UTF-16 code unit written as \uXXXX.
QByteArray ToAsciiJson(const QJsonObject& object);

// The media list file in the configuration folder.
QString MediaListFilePath();

// Every writer of the list file (the "/addfile" start, the program's own list) holds this lock
// from reading the list until its new text is in place, so that concurrent writers never drop
// each other's entries. Waits up to timeoutMs; null when the lock could not be taken.
std::unique_ptr<QLockFile> LockMediaListFile(const QString& listFile, int timeoutMs = 15000);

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
