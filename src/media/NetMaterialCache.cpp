/*
 * Turns a kind, a category id and a server-given name or address into cache paths, and keeps the
 * small JSON files beside them. A name or id passes its check before it joins a path, while an
 * audio address is turned into a key and a checked extension. Reading goes through
 * ReadJsonFileText, so encodings are settled in one place, and writing goes through SaveCacheJson.
 * A missing or broken time file reads as 0, the same as a time that was never stored.
 */
#include "media/NetMaterialCache.h"

#include "core/FileNameKey.h"
#include "core/Log.h"
#include "core/PathNames.h"
#include "core/WholeFileWriter.h"
#include "media/NetMaterialProtocol.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

QString kindFolderName(int kind) {
    switch (kind) {
    case NET_KIND_TEXT:
        return QStringLiteral("Text");
    case NET_KIND_FILTER:
        return QStringLiteral("Filter");
    case NET_KIND_OVERLAY:
        return QStringLiteral("Overlay");
    case NET_KIND_AUDIO:
        return QStringLiteral("Music");
    case NET_KIND_TRANSITION:
        return QStringLiteral("Transition");
    case NET_KIND_STICKER:
        return QStringLiteral("Sticker");
    case NET_KIND_BACKDROP:
        return QStringLiteral("Background");
    case NET_KIND_OPENING:
        return QStringLiteral("Opening");
    case NET_KIND_MEDIA_ANIMATION:
        return QStringLiteral("MediaAnimation");
    case NET_KIND_VIDEO_EFFECT:
        return QStringLiteral("VideoEffect");
    default:
        return QStringLiteral("Other");
    }
}

// A missing file gives empty bytes, which parse to a null document, so it ends like broken text or
// a top-level array: as an empty object. Lookups on it then fall back to their defaults.
QJsonObject readObject(const QString& file) {
    const QJsonDocument doc = QJsonDocument::fromJson(ReadJsonFileText(file));
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

QString MaterialKindFolderName(int kind) {
    return kindFolderName(kind);
}

QString MaterialCacheFolder(const QString& root, int kind) {
    const QString folder = AddTrailingSlash(root) + kindFolderName(kind) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

QString MaterialLocalPath(const QString& root, int kind, const QString& nameOrAddress) {
    if (nameOrAddress.isEmpty())
        return {};
    const QString kindFolder = MaterialCacheFolder(root, kind);
    // An audio address holds slashes and would fail IsSafeCacheName, so it is handled before that
    // check and only its key and extension reach the path.
    if (kind == NET_KIND_AUDIO)
        return kindFolder + MusicFileKey(nameOrAddress) + UrlFileExtension(nameOrAddress);
    if (!IsSafeCacheName(nameOrAddress))
        return {};
    const QString folder = kindFolder + nameOrAddress + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

QString MaterialFolderName(int kind, const QString& categoryId, const QString& name) {
    // Only the first separator of each sort is cut, the backslash first: "a\b/c" becomes "b/c",
    // then "c". "a/b/c" becomes "b/c", which still holds a slash and is refused at the end.
    QString cut = name;
    qsizetype pos = cut.indexOf(QLatin1Char('\\'));
    if (pos >= 0)
        cut = cut.mid(pos + 1);
    pos = cut.indexOf(QLatin1Char('/'));
    if (pos >= 0)
        cut = cut.mid(pos + 1);
    if (kind == NET_KIND_MEDIA_ANIMATION || kind == NET_KIND_VIDEO_EFFECT) {
        // The id is checked apart from the name because IsSafeCacheName is looser. The 200
        // character limit applied below then counts the prefix too.
        if (!IsSafeCacheId(categoryId))
            return {};
        cut = categoryId + QLatin1Char('_') + cut;
    }
    return IsSafeCacheName(cut) ? cut : QString();
}

QString MusicFileKey(const QString& address) {
    return FileNameKey(address.toLower());
}

QString UrlFileExtension(const QString& address) {
    QString path = address;
    // The query goes first, since it may hold slashes and dots of its own: "a/b.mp3?x=1/2.5" must
    // give ".mp3", not ".5".
    const qsizetype query = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        path.truncate(query);
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole text.
    const QString file = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString ext = file.mid(dot);
    static const QRegularExpression valid(QStringLiteral("^\\.[A-Za-z0-9]{1,8}$"));
    return valid.match(ext).hasMatch() ? ext : QString();
}

bool IsSafeCacheName(const QString& name) {
    // The size is counted in UTF-16 units, so a character beyond U+FFFF counts as two.
    if (name.isEmpty() || name.size() > 200 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool IsSafeCacheId(const QString& id) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return valid.match(id).hasMatch();
}

int64_t ReadMaterialUpdateTime(const QString& folder) {
    const QJsonObject o = readObject(AddTrailingSlash(folder) + QStringLiteral("updatetime.json"));
    return o.value(QLatin1String("update_time")).toInteger(0);
}

void WriteMaterialUpdateTime(const QString& folder, int64_t updateTime) {
    const QString file = AddTrailingSlash(folder) + QStringLiteral("updatetime.json");
    // The old file goes before the new one is written: if the write then fails, the folder reads
    // as time 0 and not as the former time.
    QFile::remove(file);
    QJsonObject o;
    o.insert(QStringLiteral("update_time"), qint64(updateTime));
    SaveCacheJson(file, QJsonDocument(o));
}

int64_t ReadCategoryUpdateTimes(const QString& kindFolder, const QString& categoryId) {
    const QJsonObject o =
        readObject(AddTrailingSlash(kindFolder) + QStringLiteral("category_updatetime.json"));
    return o.value(categoryId).toInteger(0);
}

// Reads the whole object, changes one key and writes it all back, so the times of other categories
// survive. Nothing locks the file in between, so two writers of one kind could lose an entry.
void WriteCategoryUpdateTimes(const QString& kindFolder, const QString& categoryId, int64_t updateTime) {
    const QString file = AddTrailingSlash(kindFolder) + QStringLiteral("category_updatetime.json");
    DeleteEmptyTextFile(file);
    // A file that does not parse is dropped, and the object then starts empty with this category
    // alone.
    if (QFile::exists(file) && !IsValidJsonFile(file))
        QFile::remove(file);
    QJsonObject o = readObject(file);
    o.insert(categoryId, qint64(updateTime));
    SaveCacheJson(file, QJsonDocument(o));
}

QByteArray ReadJsonFileText(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xFF\xFE")) {
        // QJsonDocument parses UTF-8 only, so UTF-16 text is converted here after its two mark
        // bytes are skipped.
        QStringDecoder decode(QStringDecoder::Utf16LE);
        return QString(decode(bytes.mid(2))).toUtf8();
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    return bytes;
}

bool DeleteEmptyTextFile(const QString& file) {
    if (!QFileInfo(file).isFile())
        return false;
    // The byte order mark is already stripped by the reader, so a file of just a mark and white
    // space counts as empty too.
    if (!QString::fromUtf8(ReadJsonFileText(file)).trimmed().isEmpty())
        return false;
    return QFile::remove(file);
}

bool IsValidJsonFile(const QString& file) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(ReadJsonFileText(file), &error);
    return error.error == QJsonParseError::NoError && !doc.isNull();
}

QByteArray ReadCachedReply(const QString& file) {
    DeleteEmptyTextFile(file);
    return ReadJsonFileText(file);
}

int GetCachedDataCount(const QString& file) {
    QJsonArray data;
    return ParseCatalogueResponse(ReadCachedReply(file), &data) ? int(data.size()) : 0;
}

bool SaveCacheJson(const QString& file, const QJsonDocument& doc) {
    const QString text = QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x7f)
            ascii += char(u);
        else
            ascii += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
    }
    // Logged here because the update time writers ignore the result.
    const FileWriteOutcome written = WriteFileWhole(file, ascii);
    if (!written)
        WriteLog(QStringLiteral("Catalogue cache not written: %1").arg(written.error));
    return written.ok;
}

QString FindFileWithMaterialExt(const QString& folder, const QString& baseName) {
    // The order decides when several exist: with both "x.png" and "x.mp4" present the video is
    // returned.
    static const char* const exts[] = {".mp4", ".mov", ".flv", ".webm", ".png", ".jpg", ".bmp"};
    for (const char* ext : exts) {
        const QString path = AddTrailingSlash(folder) + baseName + QLatin1String(ext);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
