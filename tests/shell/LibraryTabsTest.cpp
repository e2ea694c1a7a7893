// The library's tabs in the running main window: each online kind's panel with the tiles of the
// catalogue's cache (no catalogue server), a transition tile dragged between two clips, the
// random-transition button, a tile downloaded from a real HTTP server on 127.0.0.1 with its
// progress, and the heart that keeps a favourite.
#include "engine/InContextPreview.h"
#include "media/NoNetworkTipFrm.h"
#include "player/PlayerPanel.h"
#include "shell/LibraryWindow.h"
#include "widgets/RdImageButton.h"

#include <QPushButton>
#include <QTimer>

namespace LibraryTabsTest_cpp {

using namespace editing;
using testsupport::HttpReply;
using testsupport::HttpRequest;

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
    EXPECT_GE(button->width(), button->sizeHint().width()) << "the caption is cut";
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

} // namespace LibraryTabsTest_cpp
