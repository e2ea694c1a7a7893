#pragma once
// The media list file "MateriaList.json": {"MaterialList":[...],"AppVersion":"..."} on one
// line, every non-ASCII character escaped, no byte-order mark.
#include "core/UIStructAndFunction.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

QJsonObject MediaRecordToJson(const TAddVideoInfo& info);

// JSON text on one line with every non-ASCII UTF-16 code unit written as \uXXXX.
QByteArray ToAsciiJson(const QJsonObject& object);

// The media list file in the configuration folder.
QString MediaListFilePath();

// Inserts the record at the top of the list file. True only when it went into an existing list;
// a missing file is created with the record alone (false). A list that cannot be read is never
// overwritten (false).
bool InsertIntoMediaListFile(const QString& listFile, const TAddVideoInfo& info, const QString& appVersion);
