/*
 * Stores favourites as identifying fields only and turns them back into positions in a tile list.
 * Saving builds one JSON object per material; loading parses the entries, then searches the tiles
 * for each. Entries without a tile can be collected, rebuilt as records and passed to the next
 * save, so they are not lost.
 */
#include "media/NetFavorites.h"

#include "media/NetMaterialCache.h"
#include "media/NetMaterialProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// These names are the link to lists already on disk: after changing one, favourites saved under
// the old name are no longer found.
QString FavoritesFileName(int kind, const QString& audioType) {
    switch (kind) {
    case NET_KIND_TEXT:
        return QStringLiteral("FavoritesText.js");
    case NET_KIND_FILTER:
        return QStringLiteral("FavoritesFilter.js");
    case NET_KIND_OVERLAY:
        return QStringLiteral("FavoritesOverlay.js");
    case NET_KIND_TRANSITION:
        return QStringLiteral("FavoritesTrans.js");
    case NET_KIND_STICKER:
        return QStringLiteral("FavoritesAnimation.js");
    case NET_KIND_BACKDROP:
        return QStringLiteral("FavoritesBackGround.js");
    case NET_KIND_OPENING:
        return QStringLiteral("FavoritesVideoHead.js");
    case NET_KIND_MEDIA_ANIMATION:
        return QStringLiteral("FavoritesMediaAnimation.js");
    case NET_KIND_VIDEO_EFFECT:
        return QStringLiteral("FavoritesVideoEffect.js");
    case NET_KIND_AUDIO:
        // Audio is split over two files, so this kind needs a known audio type; with the default
        // empty argument it has no file unless a constant matches it.
        if (audioType == kAudioTypeMusic)
            return QStringLiteral("FavoritesMusic.js");
        if (audioType == kAudioTypeSound)
            return QStringLiteral("FavoritesSountEffect.js");
        return {};
    default:
        return {};
    }
}

bool SaveFavorites(const QString& file, const QList<TMaterialNetInfo>& favorites, const QString& appVersion) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QJsonArray list;
    // An empty list still writes a file, with an empty "MaterialList", which replaces the earlier
    // favourites.
    for (const TMaterialNetInfo& info : favorites) {
        QJsonObject o;
        o.insert(QStringLiteral("nType"), info.nType);
        o.insert(QStringLiteral("strID"), info.strID);
        o.insert(QStringLiteral("strName"), info.strName);
        o.insert(QStringLiteral("strAudioType"), info.strAudioType);
        o.insert(QStringLiteral("strCategory"), info.strCategory);
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("MaterialList"), list);
    root.insert(QStringLiteral("AppVersion"), appVersion);
    return SaveCacheJson(file, QJsonDocument(root));
}

QList<TFavoriteEntry> ReadFavorites(const QString& file) {
    QList<TFavoriteEntry> entries;
    if (!QFileInfo(file).isFile())
        return entries;
    const QJsonDocument doc = QJsonDocument::fromJson(ReadJsonFileText(file));
    if (!doc.isObject())
        return entries;
    for (const QJsonValue& value : doc.object().value(QLatin1String("MaterialList")).toArray()) {
        // An element that is not an object converts to an empty one, so it ends the reading too:
        // [A, null, B] yields only A.
        const QJsonObject o = value.toObject();
        if (o.isEmpty())
            break;
        // Each entry stands alone: a key it lacks does not take the value of the entry before.
        TFavoriteEntry e;
        e.nType = o.value(QLatin1String("nType")).toInt(0);
        // Going through a variant accepts an id stored as a number: 17 becomes "17", where a plain
        // toString() would give an empty string and the entry would match no tile. The category is
        // read the same way.
        e.strID = o.value(QLatin1String("strID")).toVariant().toString();
        e.strName = o.value(QLatin1String("strName")).toString();
        e.strAudioType = o.value(QLatin1String("strAudioType")).toString();
        e.strCategory = o.value(QLatin1String("strCategory")).toVariant().toString();
        entries.append(e);
    }
    return entries;
}

int MatchFavorite(const TFavoriteEntry& entry, const QList<TMaterialNetInfo>& tiles) {
    for (int i = 0; i < tiles.size(); ++i) {
        const TMaterialNetInfo& t = tiles[i];
        // All four fields must be equal, with case, since an id alone may recur under another kind
        // or category.
        if (t.nType == entry.nType && t.strCategory == entry.strCategory && t.strID == entry.strID &&
            t.strAudioType == entry.strAudioType)
            return i;
    }
    return -1;
}

// The indexes hold only while the tiles keep their order. The unmatched list is appended to, not
// cleared first.
QList<int> LoadFavorites(const QString& file, const QList<TMaterialNetInfo>& tiles,
                         QList<TFavoriteEntry>* unmatched) {
    QList<int> found;
    for (const TFavoriteEntry& entry : ReadFavorites(file)) {
        const int i = MatchFavorite(entry, tiles);
        if (i >= 0)
            found.append(i);
        else if (unmatched)
            unmatched->append(entry);
    }
    return found;
}

// Copies the same five fields that SaveFavorites writes, so an unmatched entry survives another
// save; the record's other fields keep their defaults.
TMaterialNetInfo FavoriteEntryInfo(const TFavoriteEntry& entry) {
    TMaterialNetInfo info;
    info.nType = entry.nType;
    info.strID = entry.strID;
    info.strName = entry.strName;
    info.strAudioType = entry.strAudioType;
    info.strCategory = entry.strCategory;
    return info;
}
