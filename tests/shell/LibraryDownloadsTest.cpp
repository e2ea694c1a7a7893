// What a user meets in the library when the catalogue server misbehaves or is missing, in the
// running main window against a real HTTP server on 127.0.0.1: a cut list reply that must not cost
// the favourites of its category, a stalled download that ends and one the user cancels, endless
// replies stopped at their size limits, a refused package that leaves no folders, the library
// freed and loaded anew after the start page, a fresh material previewed at once, the failure
// hint of a tile, the line of an empty tab without a catalogue server, and the program's version
// in the favourites file.
#include "engine/SinglePreview.h"
#include "media/ImageEx.h"
#include "media/NetMaterialTileInfo.h"
#include "media/ThreadDownloadMaterial.h"
#include "shell/LanguageFiles.h"
#include "shell/LibraryWindow.h"
#include "widgets/FormSupport.h"
#include "widgets/HintWnd.h"

#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>

namespace LibraryDownloadsTest_cpp {

using namespace editing;
using testsupport::HttpReply;
using testsupport::HttpRequest;

namespace {

QJsonObject requestBody(const HttpRequest& r) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
}

QJsonObject favorite(const QString& id, const QString& category) {
    return QJsonObject{
        {"nType", 2}, {"strID", id}, {"strName", id}, {"strAudioType", ""}, {"strCategory", category}};
}

QStringList favoriteIds(const QString& file) {
    QStringList ids;
    for (const TFavoriteEntry& e : ReadFavorites(file))
        ids << e.strID;
    return ids;
}

// The hint the program's hint window shows for a tile under the pointer (the hint window is
// installed as the program installs it at start); empty when none shows.
QString hintOf(TNetMaterialPanel* panel, int index) {
    InstallHintWindow();
    TwdHintWnd* hint = CurrentHintWindow();
    hint->hide();
    QWidget* viewport = panel->Grid()->viewport();
    const QPoint at = panel->TileRect(index).center();
    QTest::mouseMove(viewport, at);
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    return hint->isVisible() ? hint->text() : QString();
}

// Pictures of what the user sees, for a look by eye: written when VANTELO_SHOT_DIR names a folder.
void keepPicture(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("VANTELO_SHOT_DIR");
    if (!dir.isEmpty() && widget)
        widget->grab().save(QDir(dir).filePath(name));
}

// Files and folders left in a material folder besides the thumbnail and the update time.
QStringList leftovers(const QString& folder) {
    QStringList left;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
        if (name != "updatetime.json" && !name.startsWith("thumb"))
            left << name;
    return left;
}

// A reply the server holds after its first bytes, until the test ends.
HttpReply stalledReply() {
    HttpReply r{200, "application/zip", std::string(4096, 'z')};
    r.holdAfter = 10;
    r.release = std::make_shared<std::atomic<bool>>(false);
    return r;
}

} // namespace

// The filter kind's second category comes back cut short and has no cached list: its favourite
// names no tile this time, yet the heart on another tile writes it back as it was. A favourite of
// the category that did load but no longer lists it is dropped.
struct CutListReply : CatalogueWindow {
    void prepareCache() override {
        const QString file = GetConfigDir() + "Favorites/FavoritesFilter.js";
        put(file, QJsonDocument(QJsonObject{{"MaterialList",
                                             QJsonArray{favorite("id_Warm", "1"), favorite("id_Deep", "2"),
                                                        favorite("id_Gone", "1")}},
                                            {"AppVersion", "1.0"}})
                      .toJson(QJsonDocument::Compact));
        const QByteArray categories = mdtest::reply(
            {QJsonObject{{"id", 1}, {"name", "Basic"}}, QJsonObject{{"id", 2}, {"name", "More"}}});
        const std::string base = server.baseUrl().toStdString();
        QJsonArray basic;
        for (const char* name : {"Warm", "Cold"})
            basic.append(QJsonObject{{"name", name},
                                     {"id", QString("id_") + name},
                                     {"file_package", server.baseUrl() + "/p/" + name + ".zip"}});
        const QByteArray list = mdtest::reply(basic);
        server.setOverride([categories, list](const HttpRequest& r) {
            const QJsonObject body = requestBody(r);
            if (body.value("type").toString() != "filter")
                return HttpReply{404, "text/html", "<h1>404</h1>"};
            if (r.target == "/api/v2/category")
                return HttpReply{200, "application/json", categories.toStdString()};
            if (body.value("category_id").toInt() == 1)
                return HttpReply{200, "application/json", list.toStdString()};
            HttpReply cut{200, "application/json", "{\"code\":0,\"data\":[{\"name\":\"Deep\",\"id\":\"id_De"};
            cut.announcedLength = long(cut.body.size()) + 200;
            return cut;
        });
    }
};

TEST_F(CutListReply, AHeartKeepsTheFavouritesOfACategoryThatDidNotLoad) {
    clickTab("lblTabFilter", 1, 2, 2);
    TNetMaterialPanel* filters = panel(2);
    const int warm = tileNamed(2, "Warm"), cold = tileNamed(2, "Cold");
    ASSERT_GE(warm, 0);
    EXPECT_EQ(w->m_netMaterials->Favorites(2), QList<int>{warm});
    ASSERT_EQ(w->m_netMaterials->KeptFavorites(2).size(), 1);
    QTest::mouseMove(filters->Grid()->viewport(), filters->TileRect(cold).center());
    QTest::mouseClick(filters->Grid()->viewport(), Qt::LeftButton, {}, filters->HeartRect(cold).center());
    const QString file = GetConfigDir() + "Favorites/FavoritesFilter.js";
    EXPECT_EQ(favoriteIds(file), QStringList({"id_Cold", "id_Warm", "id_Deep"}));
}

// Every favourites file names the program's version that wrote it.
TEST_F(LibraryWindow, TheFavouritesFileNamesTheProgramsVersion) {
    clickTab("lblTabTrans", 4, 7, 2);
    TNetMaterialPanel* trans = panel(7);
    const int fade = tileNamed(7, "Fade");
    QTest::mouseMove(trans->Grid()->viewport(), trans->TileRect(fade).center());
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->HeartRect(fade).center());
    const QJsonObject saved =
        QJsonDocument::fromJson(readTextFile(GetConfigDir() + "Favorites/FavoritesTrans.js")).object();
    EXPECT_FALSE(g_strProductVersion.isEmpty());
    EXPECT_EQ(saved.value("AppVersion").toString(), g_strProductVersion);
}

// A server that holds the package after its first bytes: the transfer gives up by itself (here
// after one second below the speed floor), the tile is downloadable again and its hint says that
// the last download failed. A press on a running download cancels it at once, without a failure.
TEST_F(LibraryWindow, AStalledDownloadEndsAndAPressCancelsARunningOne) {
    g_strLangFile = LanguageDir() + "English.ini";
    clickTab("lblTabTrans", 4, 7, 2);
    TNetMaterialPanel* trans = panel(7);
    const int wipe = tileNamed(7, "Wipe");
    server.setOverride([](const HttpRequest&) { return stalledReply(); });
    w->m_netMaterials->SetDownloadTuning([](TThreadDownloadMaterial* t) { t->SetLowSpeedLimit(100, 1); });
    QSignalSpy finished(w->m_netMaterials, &TNetMaterialLoaders::DownloadFinished);
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->DownloadBoxRect(wipe).center());
    ASSERT_TRUE(w->m_netMaterials->IsDownloading(7, wipe));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_FALSE(finished.at(0).at(2).toBool());
    EXPECT_FALSE(w->m_netMaterials->IsDownloading(7, wipe));
    EXPECT_FALSE(trans->DownloadBoxRect(wipe).isNull()) << "downloadable again";
    const QString hint = hintOf(trans, wipe);
    EXPECT_TRUE(hint.startsWith("Wipe\r\n" + FormText("frmMain", "strClickToDownload")))
        << hint.toStdString();
    EXPECT_TRUE(hint.contains(FormText("frmMain", "strDownloadFailed"))) << hint.toStdString();
    keepPicture(trans, "failed-download-panel.png");
    keepPicture(CurrentHintWindow(), "failed-download-hint.png");

    // The user's press on the running download.
    w->m_netMaterials->SetDownloadTuning({});
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->DownloadBoxRect(wipe).center());
    ASSERT_TRUE(w->m_netMaterials->IsDownloading(7, wipe));
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->TileRect(wipe).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 10000));
    EXPECT_FALSE(finished.at(1).at(2).toBool());
    EXPECT_TRUE(w->m_netMaterials->Tile(7, wipe)->strError.isEmpty()) << "a cancel is no failure";
    EXPECT_EQ(leftovers(NetMaterialFolder(w->m_netMaterials->Tile(7, wipe)->info)), QStringList());
}

// A package without end stops at the package limit and leaves no file; a refused package (an
// entry that climbs out of its folder, after a nested folder) leaves no folder either.
TEST_F(LibraryWindow, AnEndlessOrRefusedPackageLeavesNothingBehind) {
    clickTab("lblTabTrans", 4, 7, 2);
    TNetMaterialPanel* trans = panel(7);
    const int wipe = tileNamed(7, "Wipe");
    const QString folder = NetMaterialFolder(w->m_netMaterials->Tile(7, wipe)->info);
    auto sent = std::make_shared<std::atomic<long long>>(0);
    server.setOverride([sent](const HttpRequest&) {
        HttpReply r{200, "application/zip", ""};
        r.endless = true;
        r.sent = sent;
        return r;
    });
    constexpr int64_t limit = 2 << 20;
    w->m_netMaterials->SetDownloadTuning([](TThreadDownloadMaterial* t) { t->SetMaxBytes(limit); });
    QSignalSpy finished(w->m_netMaterials, &TNetMaterialLoaders::DownloadFinished);
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->DownloadBoxRect(wipe).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_FALSE(finished.at(0).at(2).toBool());
    EXPECT_LT(sent->load(), 64LL << 20) << "the transfer stopped near its limit";
    EXPECT_FALSE(w->m_netMaterials->Tile(7, wipe)->strError.isEmpty());
    EXPECT_EQ(leftovers(folder), QStringList());

    const QByteArray refused =
        mdtest::makeZip({{"deep/er/Wipe.frag", "void main(){}"}, {"../escaped.frag", "void main(){}"}});
    server.setOverride([refused](const HttpRequest&) {
        return HttpReply{200, "application/zip", refused.toStdString()};
    });
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->DownloadBoxRect(wipe).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
    EXPECT_FALSE(finished.at(1).at(2).toBool());
    QStringList left = leftovers(folder);
    left.removeAll("Wipe.zip"); // the package itself stays; what it unpacks to does not
    EXPECT_EQ(left, QStringList());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder).dir().filePath("escaped.frag")));
}

// Endless catalogue replies: the overlays' list reply and a thumbnail are stopped at their
// limits; the kind still loads (from its cache) and the tile without its thumbnail still shows.
struct EndlessReplies : CatalogueWindow {
    std::shared_ptr<std::atomic<long long>> listSent = std::make_shared<std::atomic<long long>>(0);
    std::shared_ptr<std::atomic<long long>> thumbSent = std::make_shared<std::atomic<long long>>(0);
    void prepareCache() override {
        const QString base = server.baseUrl();
        const QByteArray categories = mdtest::reply(
            {QJsonObject{{"id", 1}, {"name", "Basic"}}, QJsonObject{{"id", 2}, {"name", "Thumbs"}}});
        const QByteArray thumbs = mdtest::reply({QJsonObject{{"name", "Rain"},
                                                             {"id", "id_Rain"},
                                                             {"file_package", base + "/p/Rain.zip"},
                                                             {"file_thumb", base + "/t/rain.png"}}});
        server.setOverride([this, categories, thumbs](const HttpRequest& r) {
            const QJsonObject body = requestBody(r);
            HttpReply endless{200, "application/json", ""};
            endless.endless = true;
            if (r.target == "/t/rain.png") {
                endless.contentType = "image/png";
                endless.sent = thumbSent;
                return endless;
            }
            if (body.value("type").toString() != "overlay")
                return HttpReply{404, "text/html", "<h1>404</h1>"};
            if (r.target == "/api/v2/category")
                return HttpReply{200, "application/json", categories.toStdString()};
            if (body.value("category_id").toInt() == 2)
                return HttpReply{200, "application/json", thumbs.toStdString()};
            endless.sent = listSent;
            return endless;
        });
    }
};

TEST_F(EndlessReplies, StopAtTheirLimitsAndTheKindStillLoads) {
    clickTab("lblTabOverLay", 3, 3, 3);
    EXPECT_GT(listSent->load(), 0);
    EXPECT_LT(listSent->load(), kMaxCatalogueReplyBytes * 2 + (64LL << 20));
    EXPECT_GT(thumbSent->load(), 0);
    EXPECT_LT(thumbSent->load(), kMaxThumbnailBytes + (64LL << 20));
    const int rain = tileNamed(3, "Rain");
    ASSERT_GE(rain, 0);
    EXPECT_TRUE(w->m_netMaterials->Tile(3, rain)->info.strLocalCover.endsWith("imgNoCover.png"));
    EXPECT_GE(tileNamed(3, "Leaves"), 0) << "the cached list of the endless reply's category";
}

// Back to the start page and into a new project: the stalled download is stopped, the tiles and
// their failures are gone, and the catalogue is asked again.
TEST_F(CatalogueWindow, TheStartPageFreesTheLibraryAndItLoadsAnew) {
    clickTab("lblTabTrans", 4, 7, 2);
    TNetMaterialPanel* trans = panel(7);
    const int wipe = tileNamed(7, "Wipe");
    server.setOverride([](const HttpRequest& r) {
        return r.method == "GET" ? stalledReply() : HttpReply{404, "text/html", "<h1>404</h1>"};
    });
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->DownloadBoxRect(wipe).center());
    ASSERT_TRUE(w->m_netMaterials->IsDownloading(7, wipe));
    const size_t asked = server.requestsTo("/api/v2/category").size();
    const int pagesBefore = answerer->shown;
    w->btnFrmCloseClick(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer->shown > pagesBefore && w->isEditing(); }, 20000));
    EXPECT_EQ(w->m_netMaterials->RunningDownloads(), 0) << "the stalled download did not carry over";
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("/api/v2/category").size() > asked; }, 20000))
        << "the catalogue is asked again";
    clickTab("lblTabTrans", 4, 7, 2);
    const int again = tileNamed(7, "Wipe");
    EXPECT_FALSE(w->m_netMaterials->IsDownloading(7, again));
    EXPECT_FALSE(trans->DownloadBoxRect(again).isNull());
}

// A sticker and an overlay not on disk yet: once downloaded, the tile's played click previews it
// in the player, as the user's click would.
struct FreshMaterials : LibraryWindow {
    void prepareCache() override {
        for (auto [kind, name, file] : {std::tuple{10, "Heart", "s.png"}, std::tuple{3, "Snow", "a.png"}}) {
            const QString folder = MaterialLocalPath(root, kind, MaterialFolderName(kind, "1", name));
            QFile::remove(folder + file);
            server.setFile(
                std::string("/p/") + name + ".zip", "application/zip",
                mdtest::makeZip({{QByteArray(name) + "/" + file, pictureBytes(Qt::magenta)}}).toStdString());
        }
    }
};

TEST_F(FreshMaterials, AreUsedAtOnceAsAClickWould) {
    struct Case {
        const char* tab;
        int index, kind;
        const char* name;
        const char* file;
    };
    for (const Case& c :
         {Case{"lblTabAnimation", 5, 10, "Heart", "s.png"}, Case{"lblTabOverLay", 3, 3, "Snow", "a.png"}}) {
        SCOPED_TRACE(c.name);
        clickTab(c.tab, c.index, c.kind, 2);
        TNetMaterialPanel* p = panel(c.kind);
        const int tile = tileNamed(c.kind, c.name);
        ASSERT_FALSE(w->m_netMaterials->IsAvailable(c.kind, tile));
        QSignalSpy finished(w->m_netMaterials, &TNetMaterialLoaders::DownloadFinished);
        QTest::mouseClick(p->Grid()->viewport(), Qt::LeftButton, {}, p->DownloadBoxRect(tile).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
        ASSERT_TRUE(finished.at(0).at(2).toBool());
        ASSERT_TRUE(w->m_singlePreview->HasMaterial());
        EXPECT_TRUE(w->m_singlePreview->MaterialPath().endsWith(QString(c.name) + "/" + c.file))
            << w->m_singlePreview->MaterialPath().toStdString();
    }
}

// Without a catalogue server, a kind that has nothing on this computer says so in its tab; named
// a server that does not answer (it has no filter catalogue), the line says that instead.
struct EmptyFilters : LibraryWindow {
    void prepareCache() override { put(MaterialCacheFolder(root, 2) + "category.json", mdtest::reply({})); }
};

TEST_F(EmptyFilters, AnEmptyTabSaysThatNoCatalogueIsConfigured) {
    g_strLangFile = LanguageDir() + "English.ini";
    clickTab("lblTabFilter", 1, 2, 0);
    QLabel* note = panel(2)->NoCatalogueNote();
    ASSERT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), FormText("frmMain", "strNoCatalogueServer"));
    EXPECT_TRUE(note->text().contains("CatalogueServer"));
    keepPicture(panel(2), "no-catalogue.png");
    // Other tabs with materials say nothing.
    clickTab("lblTabTrans", 4, 7, 2);
    EXPECT_FALSE(panel(7)->NoCatalogueNote()->isVisible());

    const QString base = server.baseUrl();
    w->m_netMaterials->SetConfigSource([base] {
        TNetMaterialConfig c = DefaultNetMaterialConfig();
        c.strBaseUrl = base;
        c.strStarterRoot.clear();
        return c;
    });
    w->m_netMaterials->SetOnlineCheck([] { return true; });
    clickTab("lblTabFilter", 1, 2, 0);
    ASSERT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), FormText("frmMain", "strCatalogueServerNoAnswer"));
}

} // namespace LibraryDownloadsTest_cpp
