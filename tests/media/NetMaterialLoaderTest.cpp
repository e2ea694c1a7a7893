// The catalogue loaders end to end: a real HTTP server on 127.0.0.1, the caches in a temporary
// folder, the per-kind state on the GUI thread.
#include "media/NetCatalogueServer.h"
#include "media/NetMaterialCache.h"
#include "media/NetMaterialLoaders.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace NetMaterialLoaderTest_cpp {

using mdtest::NetCatalogueServer;
using mdtest::pngBytes;
using mdtest::reply;
using testsupport::HttpReply;
using testsupport::HttpRequest;

namespace {

// A missing or unreadable file gives an empty array, the same as an empty file, so a comparison
// with expected non-empty content also fails when the file was never written.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QFile::open creates no folders, so the parent path has to be made first. The tests use this
    // to seed cache files before a loader starts, when the material folder does not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// A negative time leaves the "update_time" key out altogether, which is how an entry without a
// time looks on the wire; 0 would still be written. The id is derived from the name, so "warm"
// gives "m_warm".
QJsonObject material(const QString& name, const QString& package, const QString& thumb,
                     qint64 updateTime = -1) {
    QJsonObject o{{"name", name}, {"id", "m_" + name}, {"file_package", package}, {"file_thumb", thumb}};
    if (updateTime >= 0)
        o.insert("update_time", updateTime);
    return o;
}

// One temporary folder and one server shared by every loader made from the object. Making a second
// loader therefore acts like a program restart: the memory state is new, but the files that the
// first one cached are still there.
class Catalogue {
public:
    // The server member is already constructed when this body runs, so its address is known. The
    // address is copied to a separate member so that setBase can later point the loaders elsewhere
    // while the server keeps running.
    Catalogue() { m_base = server.baseUrl(); }
    QString root() const { return dir.path() + "/Net Materials/"; }
    // Built anew on each call from the current address and timeout, so setBase and setTimeoutMs
    // count for configurations asked for afterwards. The connect timeout stays at 2000 whatever
    // setTimeoutMs is given.
    TNetMaterialConfig config() const {
        TNetMaterialConfig c;
        c.strBaseUrl = m_base;
        c.strProductNumber = "4711";
        c.strVersion = "1.1.0.0";
        c.strCredits = "C-77";
        c.strLanguageCode = "zh-TW";
        c.nConnectTimeoutMs = 2000;
        c.nPrimaryTimeoutMs = m_timeoutMs;
        c.nReadTimeoutMs = m_timeoutMs;
        c.nFileTimeoutMs = m_timeoutMs;
        c.strCacheRoot = root();
        c.strImagesDir = "/img/";
        return c;
    }
    // Fresh per-kind state (as after a restart) using this catalogue.
    std::unique_ptr<TNetMaterialLoaders> makeLoaders() {
        auto loaders = std::make_unique<TNetMaterialLoaders>();
        // The source captures this object by pointer, so the catalogue must outlive the loaders.
        // The tests declare it before them, and locals are destroyed in reverse order.
        loaders->SetConfigSource([this] { return config(); });
        return loaders;
    }
    // Runs one kind to its completion message; returns lParam (-1: none arrived).
    int load(TNetMaterialLoaders& loaders, int kind, bool force = false) {
        // The spy is connected before the start so that a completion cannot be missed, however
        // fast the load ends.
        QSignalSpy spy(&loaders, &TNetMaterialLoaders::MaterialLoadFinished);
        // A refused start and a completion that does not arrive within 15 seconds both return -1,
        // so a caller that expects 1 fails in either case.
        if (!loaders.StartMaterialLoader(kind, force, -1))
            return -1;
        if (!QTest::qWaitFor([&] { return spy.count() == 1; }, 15000))
            return -1;
        // The kind must already count as idle once its completion message has been delivered;
        // otherwise a caller could not start it again in answer to that message.
        EXPECT_FALSE(loaders.IsKindLoading(kind));
        return spy.at(0).at(1).toBool() ? 1 : 0;
    }
    void setBase(const QString& base) { m_base = base; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    QTemporaryDir dir;
    NetCatalogueServer server;

private:
    QString m_base;
    int m_timeoutMs = 400;
};

// Joins text and visibility into one string, so a single list comparison checks order, counts and
// hidden labels together. The audio type matters for kind 4, which keeps a separate label list for
// each type.
QStringList labelTexts(const TNetMaterialLoaders& l, int kind, const QString& audioType = QString()) {
    QStringList out;
    for (const TNetCategoryInfo& c : l.Labels(kind, audioType))
        out << c.strText + (c.bVisible ? "" : "[hidden]");
    return out;
}

} // namespace

// A filter kind from the server: labels, tiles, thumbnails, cache files; then the second load
// reuses the fresh category, and a server that is down leaves the cached catalogue.
TEST(NetMaterialLoader, FilterKindFromServerThenFromCache) {
    Catalogue cat;
    const QString base = cat.server.baseUrl();
    const QByteArray png = pngBytes();
    cat.server.setFile("/t/glow.png", "image/png", png.toStdString());
    // The address ends in .jpg but brings an HTML page with it, so the loader has to notice that
    // the download is no picture.
    cat.server.setFile("/t/warm.jpg", "text/html", "<html>502</html>");
    // The ids come once as a number and once as a string, and both must end up as plain numbers in
    // the list requests. The first category has an alias, which wins over its name in the label;
    // the second has neither alias nor update time.
    cat.server.setCategories(
        "filter", reply({QJsonObject{{"id", 7}, {"name", "Glow"}, {"alias", "Glühen"}, {"update_time", 500}},
                         QJsonObject{{"id", "8"}, {"name", "Warm"}}}));
    // The first entry combines several cases: its name has both kinds of separator and only the
    // last part, "red", becomes the folder. The package address has a space and a query; the query
    // is dropped, the space becomes %20 in the address but stays a space in the local file name.
    cat.server.setMaterialList(
        "filter", "7",
        reply({material("pack\\fire/red", base + "/p/red a.zip?v=3", base + "/t/glow.png?v=1", 5),
               material("warm", base + "/p/warm.zip", base + "/t/warm.jpg")}));
    // An entry without a package gives no tile but is still counted in the labels: "Warm(1)", and
    // "All(3)" from 2 + 1.
    cat.server.setMaterialList("filter", "8", reply({QJsonObject{{"name", "no package"}}}));
    // The material folder holds an older download: it is emptied and its thumbnail fetched anew.
    const QString red = cat.root() + "Filter/red/";
    // The stored time 4 is older than the 5 that the list gives for this material, which is what
    // makes the loader empty the folder. old.zip shows the emptying, and thumb.png shows that an
    // existing thumbnail is not kept.
    writeFile(red + "updatetime.json", "{\"update_time\":4}");
    writeFile(red + "old.zip", "old");
    writeFile(red + "thumb.png", "stale");

    auto loaders = cat.makeLoaders();
    ASSERT_EQ(cat.load(*loaders, 2), 1);
    EXPECT_EQ(labelTexts(*loaders, 2),
              QStringList({"All(3)", "Favorites(0)[hidden]", "Glühen(2)", "Warm(1)"}));
    const QList<TNetMaterialTile> tiles = loaders->Tiles(2);
    // Three entries were listed, but the one without a package cannot be downloaded, so two tiles
    // remain.
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0].info.strName, "pack\\fire/red");
    EXPECT_EQ(tiles[0].info.strCategory, "7");
    EXPECT_EQ(tiles[0].info.strUrlFile, base + "/p/red%20a.zip");
    EXPECT_EQ(tiles[0].info.strLocalFile, red + "red a.zip");
    EXPECT_EQ(tiles[0].info.strLocalCover, red + "thumb.png");
    EXPECT_EQ(readFile(red + "thumb.png"), png);
    EXPECT_FALSE(QFile::exists(red + "old.zip"));
    // The new time must be on disk after the folder was emptied, or the next start would compare
    // against nothing.
    EXPECT_EQ(ReadMaterialUpdateTime(red), 5);
    EXPECT_EQ(tiles[1].info.strLocalCover, "/img/imgNoCover.png") << "an error page is no thumbnail";
    EXPECT_FALSE(QFile::exists(cat.root() + "Filter/warm/thumb.jpg"));

    const auto categoryRequests = cat.server.requestsTo("/api/v2/category");
    ASSERT_EQ(categoryRequests.size(), 1u);
    EXPECT_EQ(categoryRequests[0].body, "{\"type\": \"filter\",\"version\":\"1.1.0.0\"}");
    EXPECT_EQ(categoryRequests[0].header("Accept-Language"), "zh-TW");
    const auto lists = cat.server.requestsTo("/api/v2/material");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].body, "{\"type\": \"filter\",\"category_id\": 7,\"version\":\"1.1.0.0\"}");
    EXPECT_EQ(lists[1].body, "{\"type\": \"filter\",\"category_id\": 8,\"version\":\"1.1.0.0\"}");
    const QString kind = cat.root() + "Filter/";
    // A category without an update time is stored with 0. The second load below relies on this: 7
    // matches its stored 500, while 0 never counts as fresh and 8 is fetched again.
    EXPECT_EQ(readFile(kind + "category_updatetime.json"), QByteArray("{\"7\":500,\"8\":0}"));
    EXPECT_EQ(GetCachedDataCount(kind + "category.json"), 2);
    EXPECT_EQ(GetCachedDataCount(kind + "SaveList_7.json"), 2);
    EXPECT_EQ(GetCachedDataCount(kind + "SaveList_8.json"), 1);
    EXPECT_TRUE(readFile(kind + "category.json").contains("Gl\\u00fchen"));

    // Second start: category 7 is fresh (500 stored, list cached), 8 has no update time.
    cat.server.http().clearRequests();
    auto again = cat.makeLoaders();
    ASSERT_EQ(cat.load(*again, 2), 1);
    const auto secondLists = cat.server.requestsTo("/api/v2/material");
    ASSERT_EQ(secondLists.size(), 1u);
    EXPECT_EQ(secondLists[0].body, "{\"type\": \"filter\",\"category_id\": 8,\"version\":\"1.1.0.0\"}");
    // The labels must match although one list came from the cache and the other from the server,
    // so the source of a list must not show in the result.
    EXPECT_EQ(labelTexts(*again, 2), labelTexts(*loaders, 2));
    EXPECT_EQ(again->Tiles(2).size(), 2);

    // Forced: every list again.
    cat.server.http().clearRequests();
    auto forced = cat.makeLoaders();
    ASSERT_EQ(cat.load(*forced, 2, true), 1);
    EXPECT_EQ(cat.server.requestsTo("/api/v2/material").size(), 2u);

    // Server down: the cached catalogue fills the kind.
    cat.setBase(QString("http://127.0.0.1:%1").arg(testsupport::LoopbackHttpServer::refusingPort()));
    auto offline = cat.makeLoaders();
    // The result is 1 even though no request succeeded: it tells that the load ran to its end, not
    // that the server answered. A stopped load gives 0.
    ASSERT_EQ(cat.load(*offline, 2), 1);
    EXPECT_EQ(labelTexts(*offline, 2), labelTexts(*loaders, 2));
    ASSERT_EQ(offline->Tiles(2).size(), 2);
    EXPECT_EQ(offline->Tiles(2)[0].info.strLocalCover, red + "thumb.png");
}

// Whatever goes wrong on the wire, the loader completes, and the kind keeps what its cache showed
// before the server was asked (a reply that is not a catalogue is a failed request too).
TEST(NetMaterialLoader, EveryFailureEndsWithACompletion) {
    const struct {
        const char* name;
        HttpReply answer;
        // Two labels stand for the hidden Favorites and the one cached category. A catalogue with
        // a single category gets no "All" label, as the transition case in CategoryLabelRules
        // shows.
        int kindLabels; // labels expected (a cached category file exists)
    } cases[] = {
        {"code not 0", {200, "application/json", "{\"code\":3,\"data\":[{\"id\":1,\"name\":\"x\"}]}"}, 2},
        {"not JSON", {200, "text/html", "<html>hi</html>"}, 2},
        {"404", {404, "text/html", "<h1>404</h1>"}, 2},
        {"500", {500, "text/html", "boom"}, 2},
        {"stalled", {200, "", "", true}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue cat;
        // The stalled case ends only by timeout, so a short one keeps the test quick.
        cat.setTimeoutMs(200);
        // Only the category file is seeded, without any saved list. It has to be there before the
        // loader starts, because the kind shows its cache before it asks the server.
        writeFile(cat.root() + "Overlay/category.json", reply({QJsonObject{{"id", 3}, {"name", "Cached"}}}));
        cat.server.setOverride([&](const HttpRequest&) { return c.answer; });
        auto loaders = cat.makeLoaders();
        EXPECT_EQ(cat.load(*loaders, 3), 1);
        EXPECT_EQ(loaders->Labels(3).size(), c.kindLabels);
    }
    // The counterpart with an empty cache: the load still completes with 1, but with nothing to
    // fall back on the kind has no labels at all, not even the hidden Favorites.
    Catalogue refused;
    refused.setBase(QString("http://127.0.0.1:%1").arg(testsupport::LoopbackHttpServer::refusingPort()));
    auto loaders = refused.makeLoaders();
    EXPECT_EQ(refused.load(*loaders, 3), 1);
    EXPECT_TRUE(loaders->Labels(3).isEmpty());
    EXPECT_TRUE(loaders->Tiles(3).isEmpty());
}

// Names and ids from the server never lead outside the cache.
TEST(NetMaterialLoader, HostileNamesStayInsideTheCache) {
    Catalogue cat;
    const QString base = cat.server.baseUrl();
    // Two of the three ids are unfit for a file name: one climbs out of the folder, the other
    // holds a quote. Both categories are dropped before any list is requested, and they get no
    // label either.
    cat.server.setCategories("effect", reply({QJsonObject{{"id", "../../x"}, {"name", "up"}},
                                              QJsonObject{{"id", "a\"b"}, {"name", "quote"}},
                                              QJsonObject{{"id", "5"}, {"name", "ok"}}}));
    cat.server.setMaterialList(
        "effect", "5",
        reply({material("..", base + "/p/a.zip", base + "/t/x.png"), material("a/..", base + "/p/b.zip", ""),
               material("x\\..\\..", base + "/p/c.zip", ""), material("good", base + "/p/..", ""),
               material("a/b", base + "/p/d.zip", base + "/../../t/evil.png"),
               material("ctl\x01", base + "/p/e.zip", "")}));
    auto loaders = cat.makeLoaders();
    ASSERT_EQ(cat.load(*loaders, 24), 1);
    // Video effects prefix the category id, so ".." becomes the plain folder "5_..".
    QStringList files;
    // Cutting off the cache root leaves relative paths, so the expected list does not depend on
    // the temporary folder's name.
    for (const TNetMaterialTile& t : loaders->Tiles(24))
        files << t.info.strLocalFile.mid(cat.root().size());
    // Three of the six entries become tiles. The first two share the folder "5_.." and differ only
    // in their file; "a/b" keeps its last part and becomes "5_b". "good" is absent because its
    // package address ends in ".." and names no file.
    EXPECT_EQ(files,
              QStringList({"VideoEffect/5_../a.zip", "VideoEffect/5_../b.zip", "VideoEffect/5_b/d.zip"}));
    const auto lists = cat.server.requestsTo("/api/v2/material");
    ASSERT_EQ(lists.size(), 1u) << "refused category ids are never requested";
    // The counts come from the list's entries, so the three that gave no tile are included in the
    // 6.
    EXPECT_EQ(labelTexts(*loaders, 24), QStringList({"All(6)", "Favorites(0)[hidden]", "ok(6)"}));
    // The walk starts at the temporary folder, one level above the cache root, and includes hidden
    // entries, so a file written beside the cache would be found.
    QDirIterator it(cat.dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The canonical path resolves links and "..", so an entry is judged by where it really
        // lies and not by how its path is spelled.
        const QString path = QFileInfo(it.next()).canonicalFilePath();
        EXPECT_TRUE(path.startsWith(QFileInfo(cat.root()).canonicalFilePath())) << path.toStdString();
    }
    EXPECT_FALSE(QFile::exists(cat.root() + "VideoEffect/SaveList_a\"b.json"));
}

// A stop while a list is being fetched ends the load at once with lParam 0, and the list of the
// unfinished pass is not saved; a stop during the start delay ends it before any request.
TEST(NetMaterialLoader, StopEndsTheLoadAtOnce) {
    Catalogue cat;
    // With timeouts of a minute, a load that ends within the 5 seconds allowed below can only have
    // ended through the stop.
    cat.setTimeoutMs(60000);
    cat.server.setCategories("sticker", reply({QJsonObject{{"id", 1}, {"name", "one"}}}));
    // Categories are answered at once while the material list hangs, which holds the loader in the
    // list request for as long as the test needs.
    cat.server.setOverride([&](const HttpRequest& r) {
        if (r.target == "/api/v2/material")
            return HttpReply{200, "", "", true};
        return HttpReply{200, "application/json",
                         reply({QJsonObject{{"id", 1}, {"name", "one"}}}).toStdString()};
    });
    auto loaders = cat.makeLoaders();
    QSignalSpy spy(loaders.get(), &TNetMaterialLoaders::MaterialLoadFinished);
    ASSERT_TRUE(loaders->StartMaterialLoader(10, false, -1));
    // The stop must wait until the list request has reached the server; otherwise it could hit the
    // loader earlier and the test would not cover a stop in mid-request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cat.server.requestsTo("/api/v2/material").empty(); }, 10000));
    loaders->TerminateAllMaterialThreads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 5000));
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(QFile::exists(cat.root() + "Sticker/SaveList_1.json"));
    EXPECT_FALSE(loaders->IsKindLoading(10));

    cat.server.http().clearRequests();
    // A new spy starts counting at zero. The first one stays connected and would already stand at
    // 1.
    QSignalSpy delayed(loaders.get(), &TNetMaterialLoaders::MaterialLoadFinished);
    // The delay of 600 leaves room for the stop on the next line to arrive before the loader has
    // sent anything, which the request count of 0 then confirms.
    ASSERT_TRUE(loaders->StartMaterialLoader(10, false, 600));
    loaders->TerminateAllMaterialThreads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delayed.count() == 1; }, 5000));
    EXPECT_FALSE(delayed.at(0).at(1).toBool());
    EXPECT_EQ(cat.server.http().requestCount(), 0u);

    // StopAll joins a loader that is stuck in a request.
    ASSERT_TRUE(loaders->StartMaterialLoader(10, false, -1));
    // The log is still empty from the delayed start, so a list request seen here belongs to this
    // load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cat.server.requestsTo("/api/v2/material").empty(); }, 10000));
    loaders->StopAll();
    // Checked without running the event loop in between: the kind must be idle as soon as StopAll
    // returns, not only after a later message.
    EXPECT_FALSE(loaders->IsKindLoading(10));
}

// Category rules: pid 0, a single entry, media animations' "none" tile and swapped labels.
TEST(NetMaterialLoader, CategoryLabelRules) {
    Catalogue cat;
    const QString base = cat.server.baseUrl();
    // A category with pid 0 is normally left out, but as the only entry it is kept; otherwise the
    // kind would have no category to show.
    cat.server.setCategories("transition", reply({QJsonObject{{"id", 1}, {"pid", 0}, {"name", "only"}}}));
    cat.server.setMaterialList("transition", "1", reply({material("fade", base + "/p/f.zip", "")}));
    // With two entries the pid 0 rule applies: "parent" disappears and only "child" is requested
    // and labelled. The catalogue had more than one entry, so "All" is shown.
    cat.server.setCategories("text", reply({QJsonObject{{"id", 1}, {"pid", 0}, {"name", "parent"}},
                                            QJsonObject{{"id", 2}, {"name", "child"}}}));
    cat.server.setMaterialList("text", "2", reply({material("t", base + "/p/t.zip", "")}));
    // Sent as In, Out, Loop but shown as Out, In, Loop. Only "b" has materials, so the other two
    // labels are hidden with a count of 0, and this kind has neither "All" nor "Favorites".
    cat.server.setCategories("mediaAnimate", reply({QJsonObject{{"id", "a"}, {"name", "In"}},
                                                    QJsonObject{{"id", "b"}, {"name", "Out"}},
                                                    QJsonObject{{"id", "c"}, {"name", "Loop"}}}));
    cat.server.setMaterialList("mediaAnimate", "b", reply({material("zoom", base + "/p/z.zip", "")}));
    auto loaders = cat.makeLoaders();
    ASSERT_EQ(cat.load(*loaders, 7), 1);
    EXPECT_EQ(labelTexts(*loaders, 7), QStringList({"Favorites(0)[hidden]", "only(1)"}));
    ASSERT_EQ(cat.load(*loaders, 1), 1);
    EXPECT_EQ(labelTexts(*loaders, 1), QStringList({"All(1)", "Favorites(0)[hidden]", "child(1)"}));
    ASSERT_EQ(cat.load(*loaders, 23), 1);
    EXPECT_EQ(labelTexts(*loaders, 23), QStringList({"Out(1)", "In(0)[hidden]", "Loop(0)[hidden]"}));
    const QList<TNetMaterialTile> tiles = loaders->Tiles(23);
    // One material was listed; the other tile is the "none" entry, which is put first and belongs
    // to "alllist" instead of to one of the server's categories.
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0].info.strLocalCover, "/img/imgNoMediaAnimation.png");
    EXPECT_EQ(tiles[0].info.strCategory, "alllist");
    // The category id is put before the material name, so "zoom" of category "b" lies in the
    // folder "b_zoom".
    EXPECT_EQ(tiles[1].info.strLocalFile, cat.root() + "MediaAnimation/b_zoom/z.zip");
}

// Music and sound effects: two audio types, names in the catalogue language, files by key.
TEST(NetMaterialLoader, MusicAndSoundEffects) {
    Catalogue cat;
    const QString base = cat.server.baseUrl();
    // The label takes the alias for the configured language, zh-TW. Its count of 12 is the
    // catalogue's own figure, while "All(2)" counts the entries that the list really brought.
    cat.server.setAudioCategories(
        "cloud_music",
        reply({QJsonObject{{"id", "m1"},
                           {"name", "Calm"},
                           {"count", 12},
                           {"updatetime", 9},
                           {"alias_list", QJsonObject{{"zh-TW", "平靜"}, {"en-US", "Calm"}}}}}));
    cat.server.setAudioCategories("audio",
                                  reply({QJsonObject{{"id", "s1"}, {"name", "Hits"}, {"count", 1}}}));
    cat.server.setAudioList("cloud_music", "m1",
                            reply({QJsonObject{{"file", base + "/a/Song One.MP3?v=2"}, {"name", "Song"}},
                                   QJsonObject{{"name", "no file"}}}));
    // The entry names a category of its own, "s9", and that wins over the "s1" under which it was
    // requested. The label "Hits(1)" is unaffected, since its count comes from the category.
    cat.server.setAudioList(
        "audio", "s1",
        reply({QJsonObject{
            {"file", base + "/a/hit.wav"}, {"name", "Hit"}, {"category", "s9"}, {"categoryname", "Other"}}}));
    auto loaders = cat.makeLoaders();
    ASSERT_EQ(cat.load(*loaders, 4), 1);
    EXPECT_EQ(labelTexts(*loaders, 4, "cloud_music"),
              QStringList({"All(2)", "Favorites(0)[hidden]", "平靜(12)"}));
    EXPECT_EQ(labelTexts(*loaders, 4, "audio"), QStringList({"All(1)", "Favorites(0)[hidden]", "Hits(1)"}));
    // Without an audio type both types are returned together, music before sound effects. The
    // music entry without a file counts in "All(2)" but gives no tile.
    const QList<TNetMaterialTile> tiles = loaders->Tiles(4);
    ASSERT_EQ(tiles.size(), 2);
    // The file key is made from the cleaned address, without the query and with the space encoded,
    // so the expected key has to start from the same form. The extension keeps its upper case.
    const QString url = base + "/a/Song%20One.MP3";
    EXPECT_EQ(tiles[0].info.strLocalFile, cat.root() + "Music/" + MusicFileKey(url) + ".MP3");
    EXPECT_EQ(tiles[0].info.strLocalCover, "/img/imgMusic@2x.png");
    EXPECT_EQ(tiles[1].info.strAudioType, "audio");
    EXPECT_EQ(tiles[1].info.strCategory, "s9");
    EXPECT_EQ(tiles[1].info.strLocalCover, "/img/imgSoundEffect@2x.png");
    const auto typedata = cat.server.requestsTo("/api/v1/typedata");
    ASSERT_EQ(typedata.size(), 2u);
    EXPECT_EQ(typedata[0].body, "{\"type\": \"cloud_music\",\"version\":\"1.1.0.0\"}");
    const auto appdata = cat.server.requestsTo("/api/v1/appdata");
    ASSERT_EQ(appdata.size(), 2u);
    EXPECT_EQ(appdata[0].body, "{\"type\": \"cloud_music\",\"category\":\"m1\",\"version\":\"1.1.0.0\"}");
    // Each audio type has its own category file in the shared Music folder, while the saved lists
    // are told apart by category id alone.
    EXPECT_EQ(GetCachedDataCount(cat.root() + "Music/category_cloud_music.json"), 1);
    EXPECT_EQ(GetCachedDataCount(cat.root() + "Music/SaveList_m1.json"), 2);
    EXPECT_EQ(ReadCategoryUpdateTimes(cat.root() + "Music/", "m1"), 9);
}

// The all-kinds pass walks the kinds in their order, one at a time; a second pass after
// everything was loaded skips every kind and ends at once.
TEST(NetMaterialLoader, AllKindsPassInOrderThenSkipsLoadedKinds) {
    Catalogue cat;
    mdtest::serveOneOfEverything(cat.server);
    auto loaders = cat.makeLoaders();
    QSignalSpy done(loaders.get(), &TNetMaterialLoaders::AllMaterialFinished);
    ASSERT_TRUE(loaders->StartAllMaterial(false));
    EXPECT_FALSE(loaders->StartAllMaterial(false)) << "one pass at a time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 30000));
    EXPECT_FALSE(loaders->IsAllMaterialRunning());
    // The order is read from the server's log: each kind asks for its categories first, so the
    // type words in those requests show the sequence. Kind 4 asks twice, once per audio type,
    // which makes eleven words for ten kinds.
    QStringList order;
    for (const auto& r : cat.server.http().requests())
        if (r.target == "/api/v2/category" || r.target == "/api/v1/typedata")
            order << QJsonDocument::fromJson(QByteArray::fromStdString(r.body))
                         .object()
                         .value("type")
                         .toString();
    EXPECT_EQ(order, QStringList({"text", "effect", "filter", "overlay", "sticker", "transition", "opening",
                                  "backdrop", "cloud_music", "audio", "mediaAnimate"}));
    for (int kind : {1, 2, 3, 4, 7, 10, 21, 22, 23, 24})
        EXPECT_FALSE(loaders->Tiles(kind).isEmpty()) << kind;

    cat.server.http().clearRequests();
    QSignalSpy again(loaders.get(), &TNetMaterialLoaders::AllMaterialFinished);
    // Counts completions of single kinds. It must stay at 0, since a skipped kind is not started
    // and so reports nothing; only the end of the whole pass is announced.
    QSignalSpy kinds(loaders.get(), &TNetMaterialLoaders::MaterialLoadFinished);
    ASSERT_TRUE(loaders->StartAllMaterial(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.count() == 1; }, 5000));
    EXPECT_EQ(kinds.count(), 0);
    EXPECT_EQ(cat.server.http().requestCount(), 0u);
}

} // namespace NetMaterialLoaderTest_cpp
