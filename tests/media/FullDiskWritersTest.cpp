// Every file the media library writes, met by a full disk: the failure is reported and the old
// file stays byte for byte (the favourites, the catalogue caches, the imported media list).
#include "media/MediaListFile.h"
#include "media/NetFavorites.h"
#include "media/NetMaterialCache.h"
#include "support/FullDiskTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace FullDiskWritersTest_cpp {

namespace {

// Makes count records that differ in ID and name. The count sets how long the written file gets,
// so an old file of one entry and a new one of five can't be mistaken for each other.
QList<TMaterialNetInfo> favourites(int count) {
    QList<TMaterialNetInfo> list;
    for (int i = 0; i < count; ++i) {
        TMaterialNetInfo info;
        info.nType = 3;
        info.strID = QString::number(1000 + i);
        info.strName = QStringLiteral("Overlay %1").arg(i);
        info.strCategory = QStringLiteral("7");
        list << info;
    }
    return list;
}

// Builds records only; no clip exists at these paths, as the list writer is given the records
// alone.
QList<TAddVideoInfo> media(const QString& dir, int count) {
    QList<TAddVideoInfo> list;
    for (int i = 0; i < count; ++i) {
        TAddVideoInfo info;
        info.strPath = QStringLiteral("%1/clip%2.mp4").arg(dir).arg(i);
        info.nTotalTime = 2000000;
        list << info;
    }
    return list;
}

// The names contain characters outside ASCII, so the cache text takes several bytes for some
// letters.
QJsonDocument catalogue(int count) {
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(QJsonObject{{"id", i}, {"name", QStringLiteral("素材 %1").arg(i)}});
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}});
}

} // namespace

TEST(FullDiskWriters, EveryMediaWriterReportsTheFailureAndKeepsTheOldFile) {
    // A row has a name, a step that writes a short old file, and a step that writes a longer one
    // to the same path and returns the writer's own answer. Both steps must use the same file
    // name, or there would be no old content to compare.
    const std::vector<FullDiskRow> rows = {
        {"a favourites file",
         [](const QString& d) {
             // The ASSERT leaves just this lambda, which it may do because the lambda returns
             // nothing.
             ASSERT_TRUE(SaveFavorites(d + "/FavoritesOverlay.js", favourites(1), "1.0"));
         },
         [](const QString& d) { return SaveFavorites(d + "/FavoritesOverlay.js", favourites(5), "1.0"); }},
        {"a catalogue cache",
         [](const QString& d) { ASSERT_TRUE(SaveCacheJson(d + "/data.json", catalogue(1))); },
         [](const QString& d) { return SaveCacheJson(d + "/data.json", catalogue(30)); }},
        {"the imported media list MateriaList.json",
         [](const QString& d) {
             ASSERT_TRUE(WriteMediaListFile(d + "/MateriaList.json", media(d, 1), "1.0"));
         },
         [](const QString& d) { return WriteMediaListFile(d + "/MateriaList.json", media(d, 8), "1.0"); }},
    };
    for (const FullDiskRow& row : rows)
        RunFullDiskRow(row);
}

} // namespace FullDiskWritersTest_cpp
