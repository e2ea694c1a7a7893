#pragma once
// The on-disk caches of the online catalogue, under "<config folder>/Net Materials/":
//
//   <Kind>/category.json                 last category reply of the kind (kind 4:
//   <Kind>/category_<audio type>.json     one per audio type)
//   <Kind>/category_updatetime.json      category id -> update time the server last sent
//   <Kind>/SaveList_<category id>.json   last material list of a category
//   <Kind>/<material>/updatetime.json    {"update_time": n} the folder was last checked against
//   <Kind>/<material>/thumb.<ext>        thumbnail; the package and what it unpacks to
//   Music/<MusicFileKey(address)>.<ext>     music and sound effects
//
// Every name and id that comes from the server is checked before it becomes part of a path
// (IsSafeCacheName, IsSafeCacheId): a name that could leave its folder is refused, so nothing
// outside the cache is written or cleared. JSON files are written on one line in 7-bit ASCII
// (non-ASCII as \u escapes); readers also take UTF-16 LE text that begins with FF FE.
//
// Threads: each kind's files are written only by that kind's loader; the functions keep no state.
#include "core/AspectMaterialFile.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <cstdint>

// The folder of a kind ("Text/", "Filter/", ... "Other/") under root, created; trailing '/'.
QString MaterialCacheFolder(const QString& root, int kind);
// The name of a kind's folder ("Text", "Filter", ... "Other").
QString MaterialKindFolderName(int kind);
// Kind 4: the audio file's path for a file address; other kinds: the material folder for a
// folder name (created), trailing '/'. Empty for an empty or unsafe argument.
QString MaterialLocalPath(const QString& root, int kind, const QString& nameOrAddress);
// The folder name of a list entry: the name cut after its first '\', then after its first '/';
// kinds 23 and 24 prefix the category id and '_'. Empty when the result is not a safe name or
// the category id is not a safe id.
QString MaterialFolderName(int kind, const QString& categoryId, const QString& name);

// The name of a downloaded music file without its extension: FileNameKey (core/FileNameKey.h) of
// the lower-cased address (addresses are compared without case).
QString MusicFileKey(const QString& address);
// The extension (with its dot) of the file part of an address ("?" and "#" parts dropped);
// empty when there is none or it is not 1 to 8 letters and digits.
QString UrlFileExtension(const QString& address);

// A name that may become one path component: not empty, not "." or "..", no '/' or '\', no
// control characters, not longer than 200 characters.
bool IsSafeCacheName(const QString& name);
// An id that may become part of a file name: 1 to 64 characters of [A-Za-z0-9_-].
bool IsSafeCacheId(const QString& id);

int64_t ReadMaterialUpdateTime(const QString& folder);
void WriteMaterialUpdateTime(const QString& folder, int64_t updateTime);
int64_t ReadCategoryUpdateTimes(const QString& kindFolder, const QString& categoryId);
void WriteCategoryUpdateTimes(const QString& kindFolder, const QString& categoryId, int64_t updateTime);

// Deletes an existing file whose trimmed text is empty; true when it did.
bool DeleteEmptyTextFile(const QString& file);
bool IsValidJsonFile(const QString& file);
// Entries of a cached reply: 0 when missing, blank (then deleted), unparsable, "code" not 0 or
// without "data".
int GetCachedDataCount(const QString& file);

// The file's text as UTF-8 bytes (UTF-16 LE with FF FE and a UTF-8 BOM are understood).
QByteArray ReadJsonFileText(const QString& file);
// Writes the document compact in 7-bit ASCII; false when the file could not be written.
bool SaveCacheJson(const QString& file, const QJsonDocument& doc);
// The cached reply of a file after the blank-file rule: empty when missing or blank.
QByteArray ReadCachedReply(const QString& file);

// folder + baseName + the first of ".mp4", ".mov", ".flv", ".webm", ".png", ".jpg", ".bmp"
// that exists; empty when none.
QString FindFileWithMaterialExt(const QString& folder, const QString& baseName);
