// The starter materials from the program's data folder: put into an empty catalogue cache, every
// kind's loader finds its tiles there without a server, each with its files on disk; a cache
// that already holds a file keeps it unless it is an earlier starter copy.
#include "media/StarterMaterials.h"
#include "core/DataPaths.h"
#include "media/NetMaterialCache.h"
#include "media/NetMaterialLoaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace StarterMaterialsTest_cpp {

namespace {

int loadKind(TNetMaterialLoaders& loaders, int kind) {
    QSignalSpy spy(&loaders, &TNetMaterialLoaders::MaterialLoadFinished);
    if (!loaders.StartMaterialLoader(kind, false, -1))
        return -1;
    return QTest::qWaitFor([&] { return spy.count() == 1; }, 15000) ? int(loaders.Tiles(kind).size()) : -1;
}

} // namespace

TEST(StarterMaterials, EveryKindHasTilesWithTheirFilesOffline) {
    QTemporaryDir dir;
    const QString cache = dir.path() + "/Net Materials/";
    const QString starter = ProgramDataDir() + "Materials/";
    ASSERT_GT(InstallStarterMaterials(starter, cache), 40);
    TNetMaterialLoaders loaders;
    loaders.SetConfigSource([&] {
        TNetMaterialConfig c; // no server
        c.strCacheRoot = cache;
        c.strImagesDir = ProgramDataDir() + "Images/";
        return c;
    });
    const struct {
        int kind;
        int atLeast;
    } kinds[] = {{NET_KIND_FILTER, 10},         {NET_KIND_TRANSITION, 10}, {NET_KIND_VIDEO_EFFECT, 6},
                 {NET_KIND_STICKER, 3},         {NET_KIND_OVERLAY, 2},     {NET_KIND_BACKDROP, 3},
                 {NET_KIND_MEDIA_ANIMATION, 7}, {NET_KIND_TEXT, 4}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_GE(loadKind(loaders, k.kind), k.atLeast);
        for (const TNetMaterialTile& tile : loaders.Tiles(k.kind)) {
            if (tile.info.strUrlFile.isEmpty())
                continue; // the media animations' "none" tile
            SCOPED_TRACE(tile.info.strName.toStdString());
            EXPECT_TRUE(QFileInfo(tile.info.strLocalFile).isFile()) << "downloaded already";
            EXPECT_EQ(QFileInfo(tile.info.strLocalCover).fileName(), "thumb.png") << "its own cover";
        }
    }
    // A text template is its style file, where the catalogue looks for a text's main file.
    for (const TNetMaterialTile& tile : loaders.Tiles(NET_KIND_TEXT))
        EXPECT_EQ(QFileInfo(tile.info.strLocalFile).fileName(), "config.json")
            << tile.info.strName.toStdString();
    // Grey-image transitions carry their picture; sound effects are in the music folder.
    EXPECT_TRUE(QFileInfo(cache + "Transition/radial/radial.jpeg").isFile());
    ASSERT_GE(loadKind(loaders, NET_KIND_AUDIO), 5);
    for (const TNetMaterialTile& tile : loaders.Tiles(NET_KIND_AUDIO)) {
        SCOPED_TRACE(tile.info.strName.toStdString());
        EXPECT_TRUE(QFileInfo(tile.info.strLocalFile).isFile());
        EXPECT_GT(QFileInfo(tile.info.strLocalFile).size(), 1000);
    }
}

TEST(StarterMaterials, AFileInTheCacheIsKept) {
    QTemporaryDir dir;
    const QString cache = dir.path() + "/";
    QDir().mkpath(cache + "Filter");
    QFile kept(cache + "Filter/category.json");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("{\"code\":0,\"data\":[]}");
    kept.close();
    const int first = InstallStarterMaterials(ProgramDataDir() + "Materials/", cache);
    EXPECT_GT(first, 0);
    QFile again(cache + "Filter/category.json");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("{\"code\":0,\"data\":[]}"));
    EXPECT_EQ(InstallStarterMaterials(ProgramDataDir() + "Materials/", cache), 0) << "nothing left to copy";
    EXPECT_EQ(InstallStarterMaterials(dir.path() + "/missing/", cache), -1);
}

namespace {

void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A user who ran an earlier version has its starter shaders in the cache, and the player and the
// export draw from there: the film grain that is averaged over the grains a pixel covers must
// replace last version's grain of one grain per pixel, which showed three times as strong in a
// 640 x 360 frame. A cache filled before copies were recorded counts a material folder that no
// server answer touched as the starter set's.
TEST(StarterMaterials, AnEarlierStarterCopyTakesTheShippedVersion) {
    QTemporaryDir dir;
    const QString cache = dir.path() + "/Net Materials/";
    const QString starter = ProgramDataDir() + "Materials/";
    const QString grain = "Filter/grain/grain.frag";
    const QString sepia = "Filter/sepia/sepia.frag";
    const QByteArray shippedGrain = readFile(starter + grain);
    ASSERT_TRUE(shippedGrain.contains("across")) << "the grain shipped averages over a pixel's grains";
    const QByteArray earlierGrain = "// Film grain: noise that changes every frame.\n"
                                    "uniform float amount; // = 0.08\n";
    writeFile(cache + grain, earlierGrain);
    WriteMaterialUpdateTime(cache + "Filter/grain/", 0); // listed from the starter set, no server
    // A folder the server updated holds the server's download, whatever it says.
    writeFile(cache + sepia, "// the server's sepia\n");
    WriteMaterialUpdateTime(cache + "Filter/sepia/", 1700000000);
    EXPECT_GT(InstallStarterMaterials(starter, cache), 40);
    EXPECT_EQ(readFile(cache + grain), shippedGrain);
    EXPECT_EQ(readFile(cache + sepia), QByteArray("// the server's sepia\n"));
    EXPECT_TRUE(QFileInfo(StarterRecordFile(cache)).isFile());
    EXPECT_EQ(InstallStarterMaterials(starter, cache), 0) << "nothing left to copy";
}

// With the copies recorded, a newer starter file replaces the copy it left, in a material folder
// and among a kind's lists alike, while a file that a download or a catalogue reply replaced
// since stays.
TEST(StarterMaterials, ANewerStarterFileReplacesOnlyItsOwnCopy) {
    QTemporaryDir dir;
    const QString starter = dir.path() + "/data/Materials/";
    const QString cache = dir.path() + "/cfg/Net Materials/";
    const QStringList files = {"Filter/grain/grain.frag", "Filter/SaveList_9201.json",
                               "Transition/pixelate/pixelate.frag", "Transition/category.json"};
    for (const QString& f : files)
        writeFile(starter + f, "version 1 of " + f.toUtf8());
    ASSERT_EQ(InstallStarterMaterials(starter, cache), 4);
    // A download and a catalogue reply replace two of the copies; the program then ships version 2.
    writeFile(cache + "Transition/pixelate/pixelate.frag", "downloaded");
    writeFile(cache + "Transition/category.json", "the server's reply");
    for (const QString& f : files)
        writeFile(starter + f, "version 2 of " + f.toUtf8());
    EXPECT_EQ(InstallStarterMaterials(starter, cache), 2);
    EXPECT_EQ(readFile(cache + "Filter/grain/grain.frag"),
              QByteArray("version 2 of Filter/grain/grain.frag"));
    EXPECT_EQ(readFile(cache + "Filter/SaveList_9201.json"),
              QByteArray("version 2 of Filter/SaveList_9201.json"));
    EXPECT_EQ(readFile(cache + "Transition/pixelate/pixelate.frag"), QByteArray("downloaded"));
    EXPECT_EQ(readFile(cache + "Transition/category.json"), QByteArray("the server's reply"));
    // Version 3 replaces version 2's copy again: the record follows every copy.
    writeFile(starter + "Filter/grain/grain.frag", "version 3");
    EXPECT_EQ(InstallStarterMaterials(starter, cache), 1);
    EXPECT_EQ(readFile(cache + "Filter/grain/grain.frag"), QByteArray("version 3"));
}

// Only plain files inside the kind folders are copied: neither links (they could name any file
// of the machine) nor the loose files at the top of the starter folder.
TEST(StarterMaterials, OnlyPlainFilesOfTheKindFoldersAreCopied) {
    QTemporaryDir dir;
    const QString starter = dir.path() + "/data/Materials/";
    const QString cache = dir.path() + "/cfg/Net Materials/";
    QDir().mkpath(starter + "Transition/Fade");
    for (const QString& name : {starter + "generated.txt", starter + "Transition/category.json",
                                starter + "Transition/Fade/Fade.frag"}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(QFile::link(starter + "Transition/Fade/Fade.frag", starter + "Transition/Fade/link.frag"));
    EXPECT_EQ(InstallStarterMaterials(starter, cache), 2);
    EXPECT_TRUE(QFileInfo(cache + "Transition/Fade/Fade.frag").isFile());
    EXPECT_TRUE(QFileInfo(cache + "Transition/category.json").isFile());
    EXPECT_FALSE(QFileInfo::exists(cache + "Transition/Fade/link.frag"));
    EXPECT_FALSE(QFileInfo::exists(cache + "generated.txt"));
}

} // namespace StarterMaterialsTest_cpp
