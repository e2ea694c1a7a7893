/*
 * Builds the tiles of the text effect list and the preset style list from a folder's settings and
 * the files found beside them. Both readers start from readSetting, then drop entries whose files
 * are missing. TileIndexOfAnimation goes the other way, from an animation number back to a tile.
 */
#include "text/TextTileLists.h"

#include "core/OrderedIni.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace tx {
namespace {

struct Keyed {
    int place;
    QString base, name;
};

// The "Data" keys with a file base, each with its place among all keys and its name.
QList<Keyed> readSetting(const QString& folder) {
    const QString ini = QDir(folder).filePath(QStringLiteral("Setting.ini"));
    QList<Keyed> out;
    if (!QFileInfo::exists(ini))
        return out;
    const QList<OrderedIniEntry> data = ReadOrderedIniSection(ini, QStringLiteral("Data"));
    QHash<QString, QString> names;
    // Lower-cased on both sides, so keys match whatever their case; for a repeated key the last
    // name wins.
    for (const OrderedIniEntry& e : ReadOrderedIniSection(ini, QStringLiteral("Name")))
        names.insert(e.key.toLower(), e.value);
    for (int i = 0; i < data.size(); ++i) {
        if (data[i].value.isEmpty())
            continue;
        const QString name = names.value(data[i].key.toLower());
        // The place counts skipped entries too: with the second of three values empty, the places
        // are 0 and 2.
        out.append(Keyed{i, data[i].value, name.isEmpty() ? data[i].value : name});
    }
    return out;
}

// Endings are tried in the order given, and the first existing file wins; an empty string means
// none exists.
QString firstExisting(const QDir& dir, const QString& base, std::initializer_list<const char*> endings) {
    for (const char* e : endings) {
        const QString f = dir.filePath(base + QLatin1String(e));
        if (QFileInfo::exists(f))
            return f;
    }
    return {};
}

} // namespace

QList<TextEffectTile> ReadTextEffectTiles(const QString& folder, double displayScale) {
    QList<TextEffectTile> out;
    const QDir dir(folder);
    for (const Keyed& k : readSetting(folder)) {
        // Above scale 1 there is no fallback to the plain picture, unlike the style tiles.
        const QString pic = displayScale > 1 ? firstExisting(dir, k.base, {"@2X.jpg", "@2X.png"})
                                             : firstExisting(dir, k.base, {".jpg", ".png"});
        if (!pic.isEmpty())
            out.append(TextEffectTile{k.place, k.name, pic});
    }
    return out;
}

QList<TextStyleTile> ReadTextStyleTiles(const QString& folder, double displayScale) {
    QList<TextStyleTile> out;
    const QDir dir(folder);
    for (const Keyed& k : readSetting(folder)) {
        const QString style = firstExisting(dir, k.base, {".json"});
        const QString pic = displayScale > 1 ? firstExisting(dir, k.base, {"@2X.png", ".png"})
                                             : firstExisting(dir, k.base, {".png"});
        if (!style.isEmpty() && !pic.isEmpty())
            out.append(TextStyleTile{k.name, style, pic});
    }
    return out;
}

int TileIndexOfAnimation(const QList<TextEffectTile>& tiles, int animation) {
    // Searched because index and animation drift apart once a tile is left out: with animations 0
    // and 2, animation 2 is at index 1.
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles[i].animation == animation)
            return i;
    return -1;
}

} // namespace tx
