// Material downloads from a real HTTP server on 127.0.0.1 with ZIP packages made here, and the
// favourites files: the catalogue state (TNetMaterialLoaders) on the GUI thread, as the library
// panels use it.
#include "media/NetCatalogueServer.h"
#include "media/NetFavorites.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "media/ThreadDownloadMaterial.h"
#include "media/ZipMaker.h"
#include "support/QtTestApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace NetDownloadTest_cpp {

using mdtest::NetCatalogueServer;
using mdtest::reply;
using testsupport::HttpReply;
using testsupport::HttpRequest;

namespace {

// These tests drive the loaders against a loopback server and check what ends up on disk, in the
// tile state and on the panel. TransCatalogue wires a temporary folder, the server and the loaders
// together. A test calls its load(), finds a tile by name and starts a download, then waits on a
// signal spy, because results arrive through the event loop. Answers come from the server's tables
// until a test sets an override, which then replaces them all. The NetFavorites round-trip test
// needs no server. readAll gives the same empty array for a missing file as for an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A catalogue of transitions ("Fade", "Wipe", "Spin" in category 5) and its server; packages are
// served from /p/<name>.zip.
struct TransCatalogue {
    // Fills the server's tables first and then points the loaders at it; nothing is requested
    // until load().
    TransCatalogue() {
        EnsureTestApp();
        // The package addresses in the list must carry the server's own base address, because the
        // loaders fetch file_package as it is given.
        const QString base = server.baseUrl();
        // The id is a JSON number here, while the material list is filed under the text "5". The
        // server turns category_id into text before its lookup, so a request carrying either form
        // finds the list.
        server.setCategories("transition", reply({QJsonObject{{"id", 5}, {"name", "Basic"}}}));
        QJsonArray list;
        for (const char* name : {"Fade", "Wipe", "Spin"})
            list.append(QJsonObject{{"name", name},
                                    {"id", QString("t_") + name},
                                    {"file_package", base + "/p/" + name + ".zip"}});
        server.setMaterialList("transition", "5", reply(list));
        setPackage("Fade", {{"Fade.frag", "void main(){}"}});
        setPackage("Wipe", {{"Wipe.jpeg", "jpeg"}});
        setPackage("Spin", {{"Spin.frag", "void main(){}"}});
        // The lambda keeps a pointer to this fixture and reads server and dir at each call, so
        // both must outlive the loaders.
        loaders.SetConfigSource([this] {
            TNetMaterialConfig c;
            c.strBaseUrl = server.baseUrl();
            c.strCacheRoot = dir.path() + "/Net Materials/";
            c.strImagesDir = dir.path() + "/img/";
            return c;
        });
        // Answers the online question with a fixed yes, so the outcome does not depend on the
        // network of the machine running the tests.
        loaders.SetOnlineCheck([] { return true; });
        // The favourites lie beside the cache root, not inside it, and both vanish with the
        // temporary folder.
        loaders.SetFavoritesDir(dir.path() + "/Favorites");
        loaders.SetAppVersion("9.9");
    }
    // Calling it again for the same name replaces the package, which is how a test changes what
    // the next download receives. It has no effect on replies while an override is set.
    void setPackage(const std::string& name, const QList<mdtest::ZipEntry>& entries) {
        server.setFile("/p/" + name + ".zip", "application/zip", mdtest::makeZip(entries).toStdString());
    }
    // Loads the catalogue of kind 7 and waits for its three tiles. The spy is made before the
    // start so that no signal can be missed. A failed ASSERT here returns from load() alone: the
    // test is marked as failed, but its body goes on.
    void load() {
        QSignalSpy done(&loaders, &TNetMaterialLoaders::MaterialLoadFinished);
        ASSERT_TRUE(loaders.StartMaterialLoader(7, false, -1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000));
        ASSERT_EQ(loaders.Tiles(7).size(), 3);
    }
    // Turns a tile name into the index that the loaders' calls take, so most tests need not rely
    // on the order of the list.
    int indexOf(const QString& name) const {
        const auto tiles = loaders.Tiles(7);
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles[i].info.strName == name)
                return i;
        // Callers pass the result on unchecked, so a name used in a test must be one of the three
        // in the catalogue.
        return -1;
    }
    // Runs the event loop until the spy has seen at least count signals, for 10 seconds at most.
    // Signals already recorded count too, so a second wait needs a new spy or a higher count.
    bool waitFinished(QSignalSpy& spy, int count = 1) {
        return QTest::qWaitFor([&] { return spy.count() >= count; }, 10000);
    }

    // The order matters: members are destroyed in reverse, so the loaders go first, while the
    // server and the folder they use still exist.
    QTemporaryDir dir;
    NetCatalogueServer server;
    TNetMaterialLoaders loaders;
};

} // namespace

// Follows one download through its states: refused a second start, partly received, complete,
// unpacked. The override holds the reply halfway, which makes the state in the middle observable
// without depending on timing.
TEST(NetDownload, PackageArrivesWithProgressUnpacksAndReplacesAnOlderFile) {
    TransCatalogue cat;
    cat.load();
    const int fade = cat.indexOf("Fade");
    // A copy, not the pointer, so that the path read before the download stays valid whatever
    // happens to the tile list.
    const TNetMaterialTile before = *cat.loaders.Tile(7, fade);
    EXPECT_FALSE(cat.loaders.IsAvailable(7, fade));
    // An older package is in place; the new one comes in two halves, held in between.
    QDir().mkpath(QFileInfo(before.info.strLocalFile).path());
    QFile old(before.info.strLocalFile);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QByteArray zip = mdtest::makeZip({{"Fade.frag", QByteArray(20000, 'f')}});
    // The flag is shared between the test and the server's reply, which may be waiting on it in
    // another thread; hence atomic and reference counted.
    auto release = std::make_shared<std::atomic<bool>>(false);
    cat.server.setOverride([&](const HttpRequest& r) {
        HttpReply h{200, "application/zip", zip.toStdString()};
        if (r.target == "/p/Fade.zip") {
            // With half of the bytes sent, the percentage can pass 30 but cannot reach 100 until
            // the flag is set. Both checks below rest on this.
            h.holdAfter = zip.size() / 2;
            h.release = release;
        }
        return h;
    });
    QSignalSpy finished(&cat.loaders, &TNetMaterialLoaders::DownloadFinished);
    ASSERT_TRUE(cat.loaders.StartDownload(7, fade));
    EXPECT_FALSE(cat.loaders.StartDownload(7, fade)); // already running
    ASSERT_TRUE(QTest::qWaitFor([&] { return cat.loaders.DownloadPercent(7, fade) > 30; }, 10000));
    EXPECT_LT(cat.loaders.DownloadPercent(7, fade), 100);
    EXPECT_TRUE(cat.loaders.IsDownloading(7, fade));
    EXPECT_EQ(readAll(before.info.strLocalFile), "old"); // replaced only when complete
    *release = true;
    ASSERT_TRUE(cat.waitFinished(finished));
    // The third argument of DownloadFinished tells whether the download succeeded.
    EXPECT_TRUE(finished.at(0).at(2).toBool());
    EXPECT_FALSE(cat.loaders.IsDownloading(7, fade));
    // The package itself stays in the local file, byte for byte; its contents are unpacked next to
    // it.
    EXPECT_EQ(readAll(before.info.strLocalFile), zip);
    EXPECT_FALSE(QFile::exists(before.info.strLocalFile + "_tmp"));
    const TNetMaterialTile* after = cat.loaders.Tile(7, fade);
    // After unpacking, the tile's material path names the shader in the package's folder, not the
    // package.
    EXPECT_EQ(after->strMaterialPath, QFileInfo(before.info.strLocalFile).path() + "/Fade.frag");
    EXPECT_TRUE(cat.loaders.IsAvailable(7, fade));
}

// Runs three kinds of bad reply against the same tile. Each must end with a finished signal, an
// error text and no temporary file, and must leave the earlier file as it was.
TEST(NetDownload, FailuresAlwaysFinishAndLeaveTheOldFile) {
    TransCatalogue cat;
    cat.load();
    const int wipe = cat.indexOf("Wipe");
    const QString local = cat.loaders.Tile(7, wipe)->info.strLocalFile;
    QDir().mkpath(QFileInfo(local).path());
    struct Case {
        const char* label;
        HttpReply reply;
    };
    const std::string body(5000, 'z');
    HttpReply shortReply{200, "application/zip", body};
    // 5000 bytes are sent of 9000 announced, so the status is 200 and the length alone shows that
    // the file is incomplete.
    shortReply.announcedLength = 9000; // the connection closes before the announced end
    const Case cases[] = {
        {"not found", {404, "text/html", "<h1>404</h1>"}},
        {"server error with a body", {500, "application/zip", body}},
        {"cut short", shortReply},
    };
    for (const Case& c : cases) {
        // Written anew for every case, so that a check cannot pass or fail on what the case before
        // left behind.
        QFile old(local);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("previous");
        old.close();
        cat.server.setOverride([&](const HttpRequest&) { return c.reply; });
        // A new spy for each round, so that entry 0 belongs to this case.
        QSignalSpy finished(&cat.loaders, &TNetMaterialLoaders::DownloadFinished);
        // A start is refused while a download runs, so success here also shows that the failure
        // before it released the tile.
        ASSERT_TRUE(cat.loaders.StartDownload(7, wipe)) << c.label;
        ASSERT_TRUE(cat.waitFinished(finished)) << c.label;
        EXPECT_FALSE(finished.at(0).at(2).toBool()) << c.label;
        EXPECT_EQ(readAll(local), "previous") << c.label;
        EXPECT_FALSE(QFile::exists(local + "_tmp")) << c.label;
        EXPECT_FALSE(cat.loaders.Tile(7, wipe)->strError.isEmpty()) << c.label;
        EXPECT_FALSE(cat.loaders.IsDownloading(7, wipe)) << c.label;
    }
}

// Here the transfer succeeds and the contents are at fault: first a package without a shader, then
// one whose entry path climbs out of its folder.
TEST(NetDownload, APackageWithoutItsMainFileIsTriedOnceMoreThroughTheFallback) {
    TransCatalogue cat;
    cat.load();
    const int spin = cat.indexOf("Spin");
    cat.setPackage("Spin", {{"readme.txt", "no shader here"}});
    // One finished signal covers both tries: by the time it arrives, the server has already seen
    // two requests.
    QSignalSpy finished(&cat.loaders, &TNetMaterialLoaders::DownloadFinished);
    ASSERT_TRUE(cat.loaders.StartDownload(7, spin));
    ASSERT_TRUE(cat.waitFinished(finished));
    EXPECT_FALSE(finished.at(0).at(2).toBool());
    EXPECT_EQ(cat.server.requestsTo("/p/Spin.zip").size(), 2u); // the first try and one retry
    EXPECT_TRUE(cat.loaders.Tile(7, spin)->bForceUseIdHttp);
    // A package that refuses to unpack ends as a failure too, with its reason.
    cat.setPackage("Spin", {{"../../evil.frag", "x"}});
    // The first spy already holds a signal, so waiting on it would return at once, before this
    // download ends.
    QSignalSpy again(&cat.loaders, &TNetMaterialLoaders::DownloadFinished);
    ASSERT_TRUE(cat.loaders.StartDownload(7, spin));
    ASSERT_TRUE(cat.waitFinished(again));
    EXPECT_FALSE(again.at(0).at(2).toBool());
    EXPECT_TRUE(cat.loaders.Tile(7, spin)->strError.contains("refused"));
    // The entry climbs two folders, so the file is looked for in the cache root and in the folder
    // above it.
    EXPECT_FALSE(QFile::exists(cat.dir.path() + "/Net Materials/evil.frag"));
    EXPECT_FALSE(QFile::exists(cat.dir.path() + "/evil.frag"));
}

// Frees the lists while two downloads are under way, then lets pending events run to show that no
// finished signal follows.
TEST(NetDownload, FreeingStopsDownloadsBeforeTheTilesGo) {
    TransCatalogue cat;
    cat.load();
    cat.server.setOverride([](const HttpRequest&) { return HttpReply{200, "", "", true}; });
    QSignalSpy finished(&cat.loaders, &TNetMaterialLoaders::DownloadFinished);
    // Indexes 0 and 1 are taken to be Fade and Wipe, the order in which the server lists them; the
    // wait below counts requests for exactly these two.
    ASSERT_TRUE(cat.loaders.StartDownload(7, 0));
    ASSERT_TRUE(cat.loaders.StartDownload(7, 1));
    // Both requests must have reached the server first; otherwise freeing might meet downloads
    // that had not yet begun.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return cat.server.requestsTo("/p/Wipe.zip").size() +
                       cat.server.requestsTo("/p/Fade.zip").size() ==
                   2;
        },
        10000));
    // No event loop runs between this call and the next checks, so the downloads must be stopped
    // by the time it returns.
    cat.loaders.FreeAllMaterialCtrl();
    EXPECT_EQ(cat.loaders.RunningDownloads(), 0);
    EXPECT_TRUE(cat.loaders.Tiles(7).isEmpty());
    // The stopped downloads' ends arrive for a list that is gone: nothing is touched.
    QCoreApplication::sendPostedEvents();
    // Without running the loop, the count of 0 below would prove nothing, as a queued end could
    // still be waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
}

// Needs only a temporary folder. It writes lists and damaged files by hand and reads them back
// through ReadFavorites.
TEST(NetFavorites, FileRoundTripAndMatchingRules) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/Favorites/FavoritesTrans.js";
    TMaterialNetInfo a;
    a.nType = 7;
    a.strID = "t1";
    a.strName = QString::fromUtf8("淡入");
    a.strCategory = "5";
    TMaterialNetInfo b = a;
    b.strID = "t2";
    // The repeated entry is written as it stands: three go in and three come back, so removing
    // duplicates is not the file's job.
    ASSERT_TRUE(SaveFavorites(file, {a, b, a}, "1.2.3"));
    const QByteArray text = readAll(file);
    EXPECT_FALSE(text.contains('\n'));
    for (char c : text)
        EXPECT_LT(uint8_t(c), 0x80); // ASCII only, other characters escaped
    EXPECT_TRUE(text.contains("\"AppVersion\":\"1.2.3\""));
    const QList<TFavoriteEntry> entries = ReadFavorites(file);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].strName, a.strName);
    // The name does not count; kind, category, id and audio type do.
    TMaterialNetInfo renamed = a;
    renamed.strName = "Fade";
    // The result is an index into the candidates. Entry b fails on its id, t2 against t1, so the
    // renamed copy at index 1 matches.
    EXPECT_EQ(MatchFavorite(entries[0], {b, renamed}), 1);
    TMaterialNetInfo otherCategory = a;
    otherCategory.strCategory = "6";
    EXPECT_EQ(MatchFavorite(entries[0], {otherCategory}), -1);
    // An empty list is written as such; a file that does not parse reads as none.
    ASSERT_TRUE(SaveFavorites(file, {}, "1"));
    EXPECT_TRUE(readAll(file).contains("\"MaterialList\":[]"));
    QFile(file).remove();
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"MaterialList\":[");
    broken.close();
    EXPECT_TRUE(ReadFavorites(file).isEmpty());
    // A key an entry lacks stays empty instead of taking the entry before's value.
    QFile partial(file);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly | QIODevice::Truncate));
    partial.write(R"({"MaterialList":[{"nType":7,"strID":"t1","strCategory":"5"},{"strID":"t2"}]})");
    partial.close();
    const QList<TFavoriteEntry> two = ReadFavorites(file);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1].nType, 0);
    EXPECT_TRUE(two[1].strCategory.isEmpty());
    // Kind 4 has one file for each audio type, so the type must be given; an unknown one yields an
    // empty name, not a default file.
    EXPECT_EQ(FavoritesFileName(4, "cloud_music"), "FavoritesMusic.js");
    EXPECT_EQ(FavoritesFileName(4, "audio"), "FavoritesSountEffect.js");
    EXPECT_EQ(FavoritesFileName(10), "FavoritesAnimation.js");
    EXPECT_TRUE(FavoritesFileName(4, "other").isEmpty());
}

// The file is prepared before load(), because loading is what matches its entries to tiles. From
// there on, each change of a heart is checked in memory and in the file.
TEST(NetFavorites, HeartsAreWrittenAtOnceAndReadBackOnTheNextLoad) {
    TransCatalogue cat;
    // A favourite of the file from an earlier run, one that the server no longer lists, and a
    // duplicate of the first.
    TMaterialNetInfo wipe;
    wipe.nType = 7;
    wipe.strID = "t_Wipe";
    wipe.strName = "old name";
    wipe.strCategory = "5";
    TMaterialNetInfo gone = wipe;
    gone.strID = "t_Gone";
    const QString file = cat.loaders.FavoritesFile(7, QString());
    ASSERT_TRUE(SaveFavorites(file, {wipe, gone, wipe}, "1"));
    cat.load();
    const int w = cat.indexOf("Wipe"), f = cat.indexOf("Fade");
    // Favourites are tile indexes. The entry without a tile drops out, while the duplicate stays,
    // so Wipe appears twice and the label counts 2.
    EXPECT_EQ(cat.loaders.Favorites(7), (QList<int>{w, w}));
    EXPECT_TRUE(cat.loaders.Tile(7, w)->bIsFavorites);
    // Fetches the labels anew at each call, since counts and visibility change with the hearts; a
    // default label stands for none found.
    auto favoritesLabel = [&] {
        for (const TNetCategoryInfo& l : cat.loaders.Labels(7))
            if (l.bFavorites)
                return l;
        return TNetCategoryInfo();
    };
    EXPECT_EQ(favoritesLabel().nMaterialCount, 2);
    EXPECT_EQ(favoritesLabel().strText, "Favorites(2)");

    // A heart set: at the front, written at once.
    cat.loaders.SetFavorite(7, f, true);
    EXPECT_EQ(cat.loaders.Favorites(7).first(), f);
    QList<TFavoriteEntry> saved = ReadFavorites(file);
    // Fade at the front plus the two Wipe entries makes three: the entry the server no longer
    // lists is not written back.
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].strID, "t_Fade");
    EXPECT_EQ(saved[1].strID, "t_Wipe");
    EXPECT_EQ(saved[1].strName, "Wipe"); // the server's name now
    // Hearts cleared; the favourites page that empties goes back to the first category.
    cat.loaders.SetSelectedCategory(7, QString(), kCategoryFavorites);
    cat.loaders.SetFavorite(7, f, false);
    // One call clears both entries of Wipe, which empties the list while its page is selected.
    cat.loaders.SetFavorite(7, w, false);
    EXPECT_TRUE(cat.loaders.Favorites(7).isEmpty());
    EXPECT_TRUE(ReadFavorites(file).isEmpty());
    EXPECT_FALSE(favoritesLabel().bVisible);
    EXPECT_NE(cat.loaders.SelectedCategory(7), kCategoryFavorites);
}

// Works the panel with real mouse events. It is created before the load, so it has to pick up the
// tiles as they arrive, and it is destroyed before the loaders it points to.
TEST(NetMaterialPanel, LabelsTilesAndHeartOnThePanel) {
    TransCatalogue cat;
    TNetMaterialPanel panel(&cat.loaders, 7);
    panel.resize(460, 500);
    panel.show();
    cat.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.ShownTiles().size() == 3; }, 5000));
    // One category and an empty favourites label: no label row.
    for (QLabel* l : panel.CategoryLabels())
        EXPECT_FALSE(l->isVisible()) << l->text().toStdString();
    // The heart of the second tile: the favourites label appears with the category's.
    const int second = panel.ShownTiles().at(1);
    QTest::mouseMove(panel.Grid()->viewport(), panel.TileRect(second).center());
    // Clicks go to the viewport, the widget that receives the mouse in a scroll area, and the
    // rectangles are in its coordinates.
    QTest::mouseClick(panel.Grid()->viewport(), Qt::LeftButton, {}, panel.HeartRect(second).center());
    EXPECT_TRUE(cat.loaders.Tile(7, second)->bIsFavorites);
    QLabel* favorites = panel.CategoryLabel(kCategoryFavorites);
    ASSERT_NE(favorites, nullptr);
    EXPECT_TRUE(favorites->isVisible());
    EXPECT_EQ(favorites->text(), "Favorites(1)");
    QTest::mouseClick(favorites, Qt::LeftButton);
    EXPECT_EQ(panel.SelectedCategory(), kCategoryFavorites);
    EXPECT_EQ(panel.ShownTiles(), QList<int>{second});
    // The download box starts the download; the tile becomes available.
    QSignalSpy finished(&cat.loaders, &TNetMaterialLoaders::DownloadFinished);
    // The rectangle is asked for again because the favourites page now shows this tile alone,
    // which may have moved it.
    QTest::mouseClick(panel.Grid()->viewport(), Qt::LeftButton, {}, panel.DownloadBoxRect(second).center());
    ASSERT_TRUE(cat.waitFinished(finished));
    EXPECT_TRUE(cat.loaders.IsAvailable(7, second));
    EXPECT_TRUE(panel.DownloadBoxRect(second).isNull());
    // Its add icon asks for the timeline.
    QSignalSpy add(&panel, &TNetMaterialPanel::addRequested);
    QTest::mouseMove(panel.Grid()->viewport(), panel.TileRect(second).center());
    QTest::mouseClick(panel.Grid()->viewport(), Qt::LeftButton, {}, panel.AddIconRect(second).center());
    ASSERT_EQ(add.count(), 1);
    // The second argument of addRequested is the tile index.
    EXPECT_EQ(add.at(0).at(1).toInt(), second);
}

} // namespace NetDownloadTest_cpp
