// The library's tabs in the running main window: each online kind's panel with the tiles of the
// catalogue's cache (no catalogue server), a transition tile dragged between two clips, the
// random-transition button, a tile downloaded from a real HTTP server on 127.0.0.1 with its
// progress, and the heart that keeps a favourite.
#include "core/FolderUtils.h"
#include "engine/InContextPreview.h"
#include "media/LocalMediaList.h"
#include "media/NetCatalogueServer.h"
#include "media/NetFavorites.h"
#include "media/NetMaterialCache.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "media/NoNetworkTipFrm.h"
#include "media/ZipMaker.h"
#include "player/PlayerPanel.h"
#include "shell/EditingWindow.h"
#include "widgets/RdImageButton.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace editing;
using testsupport::HttpReply;
using testsupport::HttpRequest;

namespace {

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray pictureBytes(QColor c) {
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(c);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct LibraryWindow : EditingWindow {
    mdtest::NetCatalogueServer server;
    QString root;

    // The cache as an earlier run left it: one category per kind and two materials, on disk
    // except "Wipe", which the server holds.
    void SetUp() override {
        g_strLangFile.clear();
        root = GetConfigDir() + "Net Materials/";
        const QString base = server.baseUrl();
        const QByteArray shader = "void main(){}";
        struct KindFiles {
            int kind;
            QString names[2];
            std::function<void(const QString& folder, const QString& name)> make;
        };
        const QList<KindFiles> kinds = {
            {1, {"Title", "Lower"}, [](const QString& f, const QString&) { put(f + "config.json", "{}"); }},
            {2, {"Warm", "Cold"}, [&](const QString& f, const QString& n) { put(f + n + ".frag", shader); }},
            {3,
             {"Leaves", "Snow"},
             [](const QString& f, const QString&) { put(f + "a.png", pictureBytes(Qt::green)); }},
            {7,
             {"Fade", "Wipe"},
             [&](const QString& f, const QString& n) {
                 if (n == "Fade")
                     put(f + n + ".frag", shader);
             }},
            {10,
             {"Star", "Heart"},
             [](const QString& f, const QString&) { put(f + "s.png", pictureBytes(Qt::yellow)); }},
            {24, {"Shake", "Glow"}, [](const QString& f, const QString&) { put(f + "config.json", "{}"); }},
            // Openings and backgrounds: a picture named after the material.
            {22,
             {"Dawn", "Dusk"},
             [](const QString& f, const QString& n) { put(f + n + ".png", pictureBytes(Qt::blue)); }},
            {21,
             {"Sky", "Sea"},
             [](const QString& f, const QString& n) { put(f + n + ".png", pictureBytes(Qt::cyan)); }},
        };
        for (const KindFiles& k : kinds) {
            const QString folder = MaterialCacheFolder(root, k.kind);
            put(folder + "category.json", mdtest::reply({QJsonObject{{"id", 1}, {"name", "Basic"}}}));
            QJsonArray list;
            for (const QString& name : k.names) {
                list.append(QJsonObject{
                    {"name", name}, {"id", "id_" + name}, {"file_package", base + "/p/" + name + ".zip"}});
                k.make(MaterialLocalPath(root, k.kind, MaterialFolderName(k.kind, "1", name)), name);
            }
            put(folder + "SaveList_1.json", mdtest::reply(list));
        }
        // Music: one category, one piece whose file is in the cache.
        const QString music = MaterialCacheFolder(root, 4);
        put(music + "category_cloud_music.json",
            mdtest::reply({QJsonObject{{"id", 8}, {"name", "Calm"}, {"count", 1}}}));
        const QString url = base + "/a/tone.wav";
        put(music + "SaveList_8.json",
            mdtest::reply({QJsonObject{{"name", "Tone"}, {"id", "mu1"}, {"file", url}}}));
        QFile::copy(media().tone, MaterialLocalPath(root, 4, url));
        server.setFile("/p/Wipe.zip", "application/zip",
                       mdtest::makeZip({{"Wipe.frag", QByteArray(30000, ' ') + shader}}).toStdString());
        EditingWindow::SetUp();
        // The tests' own connection: downloads reach the server on 127.0.0.1.
        w->SetNetworkCheck([this] { return online; });
    }
    bool online = true;

    QLabel* tabLabel(const char* name) { return w->pnMaterial_Left->findChild<QLabel*>(name); }
    TNetMaterialPanel* panel(int kind) { return w->NetMaterialPanel(kind); }
    int tileNamed(int kind, const QString& name) {
        const auto tiles = w->m_netMaterials->Tiles(kind);
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles[i].info.strName == name)
                return i;
        return -1;
    }
    // The tab shows its tiles once its kind has loaded.
    void clickTab(const char* label, int index, int kind, int tiles) {
        SCOPED_TRACE(label);
        QTest::mouseClick(tabLabel(label), Qt::LeftButton);
        EXPECT_EQ(w->m_nTabIndex, index);
        for (int t = 0; t < TfrmMain::kLibraryTabCount; ++t)
            EXPECT_EQ(w->LibraryTabPanel(t)->isVisible(), t == index) << t;
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(panel(kind)->ShownTiles().size()) == tiles; }, 15000))
            << panel(kind)->ShownTiles().size();
        // Labels answer once the kind's load has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->m_netMaterials->IsKindLoading(kind); }, 15000));
    }
};

} // namespace

TEST_F(LibraryWindow, EveryTabShowsItsPanelAndTheCachedTiles) {
    EXPECT_EQ(w->m_nTabIndex, 0);
    EXPECT_TRUE(w->sbVideoList->isVisible());
    clickTab("lblTabFilter", 1, 2, 2);
    clickTab("lblTabText", 2, 1, 2);
    clickTab("lblTabOverLay", 3, 3, 2);
    clickTab("lblTabTrans", 4, 7, 2);
    clickTab("lblTabAnimation", 5, 10, 2);
    clickTab("lblTabMusic", 6, 4, 1);
    clickTab("lblTabVideoEffect", 7, 24, 2);
    for (int kind : {1, 2, 3, 10, 24})
        for (int i : panel(kind)->ShownTiles())
            EXPECT_TRUE(w->m_netMaterials->IsAvailable(kind, i)) << kind << " " << i;
    EXPECT_FALSE(w->m_netMaterials->IsAvailable(7, tileNamed(7, "Wipe")));
    // The current tab's label is white, the others grey; hovering a tab lights it.
    const QString current = tabLabel("lblTabVideoEffect")->styleSheet();
    EXPECT_TRUE(current.contains("#ffffff") || current.contains("white")) << current.toStdString();
    EXPECT_TRUE(tabLabel("lblTabFilter")->styleSheet().contains("#959ca2"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(tabLabel("lblTabFilter"), &enter);
    EXPECT_TRUE(tabLabel("lblTabFilter")->styleSheet().contains("#62a4e0"));
    // The picture and the shape of a tab choose it too; the media tab shows the local list.
    QTest::mouseClick(w->pnMaterial_Left->findChild<QWidget*>("btnTabTrans"), Qt::LeftButton);
    EXPECT_EQ(w->m_nTabIndex, 4);
    QTest::mouseClick(w->pnMaterial_Left->findChild<QWidget*>("spTabVideo"), Qt::LeftButton);
    EXPECT_EQ(w->m_nTabIndex, 0);
    EXPECT_TRUE(w->sbVideoList->isVisible());
    EXPECT_FALSE(panel(7)->isVisible());
}

// A music tile's click previews it; a sticker's double click puts it on the timeline.
TEST_F(LibraryWindow, TilesPreviewAndGoOntoTheTimeline) {
    clickTab("lblTabAnimation", 5, 10, 2);
    TNetMaterialPanel* stickers = panel(10);
    const int star = tileNamed(10, "Star");
    QTest::mouseDClick(stickers->Grid()->viewport(), Qt::LeftButton, {}, stickers->TileRect(star).center());
    const QList<TImageVideo*> items = itemsOf(Material_TYPE_ANIMATION);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0]->strMaterialPath().endsWith("s.png"));
    clickTab("lblTabVideoEffect", 7, 24, 2);
    TNetMaterialPanel* effects = panel(24);
    const int shake = tileNamed(24, "Shake");
    QTest::mouseMove(effects->Grid()->viewport(), effects->TileRect(shake).center());
    QTest::mouseClick(effects->Grid()->viewport(), Qt::LeftButton, {}, effects->AddIconRect(shake).center());
    ASSERT_EQ(itemsOf(Material_TYPE_VIDEOEFFECT).size(), 1);
    EXPECT_TRUE(itemsOf(Material_TYPE_VIDEOEFFECT)[0]->strMaterialPath().endsWith("config.json"));
}

TEST_F(LibraryWindow, TransitionTilesBetweenClipsAndRandomTransitions) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    PTimeLineItem main = rowOf(Material_TYPE_VIDEO);
    ASSERT_EQ(main->lstItem->size(), 3);
    clickTab("lblTabTrans", 4, 7, 2);
    TNetMaterialPanel* trans = panel(7);
    const int fade = tileNamed(7, "Fade");
    // The tile dragged from the panel and dropped at the end of the first clip.
    QMimeData mime;
    trans->DragDataHandler()(&mime, 7, fade);
    ASSERT_TRUE(mime.hasFormat(tl::kMaterialMimeType));
    TImageVideo* first = main->lstItem->at(0);
    const QPoint end = at(first->VideoItemInfo().nEndTimeLine - S / 10, main);
    QWidget* vp = view->viewport();
    QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    QDropEvent drop(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &drop);
    ASSERT_TRUE(first->imgTrans());
    EXPECT_TRUE(first->imgTrans()->strMaterialPath().endsWith("Fade.frag"));
    EXPECT_EQ(first->imgTrans()->strMaterialType(), "shader");

    // Random transitions: "Wipe" is downloaded when drawn; every clip but the last gets one.
    auto* button = trans->findChild<QPushButton*>("btnRandomTrans");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    editor().seedRandom(7);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isEnabled());
    int with = 0;
    for (TImageVideo* c : *main->lstItem)
        with += c->imgTrans() ? 1 : 0;
    EXPECT_EQ(with, 2);
    EXPECT_FALSE(main->lstItem->last()->imgTrans());
}

TEST_F(LibraryWindow, DownloadShowsProgressAndTheHeartKeepsAFavourite) {
    clickTab("lblTabTrans", 4, 7, 2);
    TNetMaterialPanel* trans = panel(7);
    const int wipe = tileNamed(7, "Wipe");
    const QByteArray zip = mdtest::makeZip({{"Wipe.frag", QByteArray(30000, ' ') + "void main(){}"}});
    auto release = std::make_shared<std::atomic<bool>>(false);
    server.setOverride([zip, release](const HttpRequest&) {
        HttpReply r{200, "application/zip", zip.toStdString()};
        r.holdAfter = zip.size() / 3;
        r.release = release;
        return r;
    });
    QSignalSpy finished(w->m_netMaterials, &TNetMaterialLoaders::DownloadFinished);
    const QRect box = trans->DownloadBoxRect(wipe);
    ASSERT_FALSE(box.isNull());
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->m_netMaterials->DownloadPercent(7, wipe) > 20; }, 10000));
    EXPECT_TRUE(w->m_netMaterials->IsDownloading(7, wipe));
    // The GUI thread stays free while the transfer waits: the window answers.
    QTest::mouseClick(tabLabel("lblTabFilter"), Qt::LeftButton);
    EXPECT_EQ(w->m_nTabIndex, 1);
    QTest::mouseClick(tabLabel("lblTabTrans"), Qt::LeftButton);
    *release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_TRUE(finished.at(0).at(2).toBool());
    EXPECT_TRUE(w->m_netMaterials->IsAvailable(7, wipe));
    EXPECT_TRUE(trans->DownloadBoxRect(wipe).isNull());

    // The heart: the favourites file is written at once, the favourites label appears.
    QTest::mouseMove(trans->Grid()->viewport(), trans->TileRect(wipe).center());
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->HeartRect(wipe).center());
    const QList<TFavoriteEntry> saved = ReadFavorites(GetConfigDir() + "Favorites/FavoritesTrans.js");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].strID, "id_Wipe");
    QLabel* favorites = trans->CategoryLabel(kCategoryFavorites);
    ASSERT_NE(favorites, nullptr);
    EXPECT_TRUE(favorites->isVisible());
    QTest::mouseClick(favorites, Qt::LeftButton);
    EXPECT_EQ(trans->ShownTiles(), QList<int>{wipe});
    // Cleared again: the page goes back to the category, the label hides.
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->HeartRect(wipe).center());
    EXPECT_TRUE(ReadFavorites(GetConfigDir() + "Favorites/FavoritesTrans.js").isEmpty());
    EXPECT_FALSE(favorites->isVisible());
    EXPECT_EQ(trans->ShownTiles().size(), 2);
}

// The hidden download-all button of the timeline's button row fetches every missing material of
// the current tab; on the media tab it does nothing.
TEST_F(LibraryWindow, DownloadAllFetchesTheMissingMaterialsOfTheTab) {
    auto* downloadAll = w->pnOptionBtn->findChild<QPushButton*>("btnDownloadAll");
    ASSERT_TRUE(downloadAll);
    EXPECT_FALSE(downloadAll->isVisible());
    QSignalSpy finished(w->m_netMaterials, &TNetMaterialLoaders::DownloadFinished);
    downloadAll->click(); // media tab
    QApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);

    clickTab("lblTabTrans", 4, 7, 2);
    const int wipe = tileNamed(7, "Wipe");
    ASSERT_FALSE(w->m_netMaterials->IsAvailable(7, wipe));
    downloadAll->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_EQ(finished.at(0).at(1).toInt(), wipe) << "only the missing one";
    EXPECT_TRUE(w->m_netMaterials->IsAvailable(7, wipe));
}

// The media tab's sub-tabs: openings and backgrounds load their cached tiles when first chosen,
// a single category shows no labels, a background tile goes onto the main row, and the local
// sub-tab brings the local list back; another library tab hides them all.
TEST_F(LibraryWindow, MediaSubTabsShowOpeningsAndBackgrounds) {
    auto* bar = w->findChild<QWidget*>("pnMediaSubTabs");
    ASSERT_TRUE(bar && bar->isVisible());
    EXPECT_EQ(w->MediaSubTab(), 0);
    EXPECT_TRUE(w->sbVideoList->isVisible());
    auto* heads = w->findChild<TNetMaterialPanel*>("sbVideoHead");
    auto* backs = w->findChild<TNetMaterialPanel*>("sbVideoBackGround");
    ASSERT_TRUE(heads && backs);
    EXPECT_FALSE(heads->isVisible());

    QTest::mouseClick(bar->findChild<QWidget*>("btnTabVideoHead"), Qt::LeftButton);
    EXPECT_EQ(w->MediaSubTab(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heads->ShownTiles().size() == 2; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->m_netMaterials->IsKindLoading(22); }, 15000));
    EXPECT_TRUE(heads->isVisible());
    EXPECT_FALSE(w->sbVideoList->isVisible());
    EXPECT_EQ(w->m_nTabIndex, 0);
    for (QLabel* label : heads->CategoryLabels())
        EXPECT_FALSE(label->isVisible()) << "one category: " << label->text().toStdString();
    auto* chosen = bar->findChild<TRdImageButton*>("btnTabVideoHead");
    EXPECT_EQ(chosen->FontColor(), QColor(Qt::white));
    EXPECT_EQ(bar->findChild<TRdImageButton*>("btnTabLocalVideo")->FontColor(), QColor(153, 153, 153));

    QTest::mouseClick(bar->findChild<QWidget*>("btnTabBackGround"), Qt::LeftButton);
    EXPECT_EQ(w->MediaSubTab(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backs->ShownTiles().size() == 2; }, 15000));
    EXPECT_TRUE(backs->isVisible());
    EXPECT_FALSE(heads->isVisible());
    const int sky = tileNamed(21, "Sky");
    ASSERT_TRUE(w->m_netMaterials->IsAvailable(21, sky));
    QTest::mouseDClick(backs->Grid()->viewport(), Qt::LeftButton, {}, backs->TileRect(sky).center());
    const QList<TImageVideo*> clips = itemsOf(Material_TYPE_VIDEO);
    ASSERT_EQ(clips.size(), 1);
    EXPECT_TRUE(clips[0]->strMaterialPath().endsWith("Sky.png"));

    clickTab("lblTabFilter", 1, 2, 2);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(backs->isVisible());
    QTest::mouseClick(tabLabel("lblTabVideo"), Qt::LeftButton);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(backs->isVisible()) << "the media tab comes back on its sub-tab";
    QTest::mouseClick(bar->findChild<QWidget*>("btnTabLocalVideo"), Qt::LeftButton);
    EXPECT_TRUE(w->sbVideoList->isVisible());
    EXPECT_FALSE(backs->isVisible());
}

// A download without a connection shows the no-network notice first: closing it gives the
// download up; its refresh button stays for another try while offline and, once the connection
// is back, closes the notice and the download runs.
TEST_F(LibraryWindow, DownloadWithoutNetworkShowsTheNoticeFirst) {
    clickTab("lblTabTrans", 4, 7, 2);
    TNetMaterialPanel* trans = panel(7);
    const int wipe = tileNamed(7, "Wipe");
    QSignalSpy finished(w->m_netMaterials, &TNetMaterialLoaders::DownloadFinished);
    online = false;
    int notices = 0;
    auto answer = [&](bool comeOnline) {
        QTimer::singleShot(0, [&, comeOnline] {
            auto* notice = qobject_cast<TfrmNoNetworkTip*>(QApplication::activeModalWidget());
            ASSERT_TRUE(notice);
            ++notices;
            EXPECT_FALSE(notice->lblTip->text().isEmpty());
            QTest::mouseClick(notice->btnRefresh, Qt::LeftButton, {}, notice->btnRefresh->rect().center());
            EXPECT_TRUE(notice->isVisible()) << "still offline: the notice stays";
            EXPECT_TRUE(notice->btnRefresh->Enabled()) << "ready for another try";
            if (comeOnline) {
                online = true;
                QTest::mouseClick(notice->btnRefresh, Qt::LeftButton, {},
                                  notice->btnRefresh->rect().center());
            } else {
                QTest::mouseClick(notice->btnFrmClose, Qt::LeftButton, {},
                                  notice->btnFrmClose->rect().center());
            }
        });
    };
    answer(false);
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->DownloadBoxRect(wipe).center());
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(w->m_netMaterials->IsDownloading(7, wipe)) << "given up";
    EXPECT_EQ(w->m_netMaterials->RunningDownloads(), 0);

    answer(true);
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->DownloadBoxRect(wipe).center());
    EXPECT_EQ(notices, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_TRUE(w->m_netMaterials->IsAvailable(7, wipe));
}

// A filter tile's click tries the filter over the clips as a temporary item; a transition tile
// clicked next takes that item away and tries the transition at the cut instead, so the
// crossfade never plays through the filter.
TEST_F(LibraryWindow, ATransitionTilesPreviewTakesTheFiltersTemporaryItemAway) {
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    w->m_playerPanel->transport().SeekToTime(S / 2, true);
    clickTab("lblTabFilter", 1, 2, 2);
    TNetMaterialPanel* filters = panel(2);
    const int warm = tileNamed(2, "Warm");
    QTest::mouseClick(filters->Grid()->viewport(), Qt::LeftButton, {}, filters->TileRect(warm).center());
    ASSERT_TRUE(w->m_inContext->IsActive()) << "the filter is tried over the clips";
    ASSERT_TRUE(w->m_inContext->Item());
    EXPECT_EQ(w->m_inContext->Item()->MaterialType(), Material_TYPE_FILTER);

    clickTab("lblTabTrans", 4, 7, 2);
    TNetMaterialPanel* trans = panel(7);
    const int fade = tileNamed(7, "Fade");
    QTest::mouseClick(trans->Grid()->viewport(), Qt::LeftButton, {}, trans->TileRect(fade).center());
    ASSERT_TRUE(w->m_inContext->IsActive()) << "the transition is tried at the cut";
    ASSERT_TRUE(w->m_inContext->Item());
    EXPECT_NE(w->m_inContext->Item()->MaterialType(), Material_TYPE_FILTER) << "the filter's item is gone";
    EXPECT_EQ(w->m_inContext->StartTime(), 0) << "the range around the cut at 2 s";
    EXPECT_EQ(w->m_inContext->EndTime(), 4 * S);
    EXPECT_TRUE(itemsOf(Material_TYPE_FILTER).isEmpty()) << "nothing stays on the timeline";
}
