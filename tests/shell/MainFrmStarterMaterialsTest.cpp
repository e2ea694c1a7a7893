// Without a catalogue server, the main window's start-up puts our starter materials into the
// catalogue cache and every kind's loader finds its tiles there.
#include "LanguageMenu.h"
#include "core/DataPaths.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/ProductInfo.h"
#include "core/TimeText.h"
#include "media/ImageEx.h"
#include "media/NetCatalogueNames.h"
#include "media/NetCatalogueServer.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "media/NetMaterialProtocol.h"
#include "shell/MainFrm.h"
#include "shell/StartWindowAnswerer.h"
#include "support/ShellTestSupport.h"
#include "widgets/HintWnd.h"

#include <QAction>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace MainFrmStarterMaterialsTest_cpp {

namespace {

// The kinds the starter set fills and how many tiles each has at least.
const struct {
    int kind;
    int atLeast;
} kStarterKinds[] = {{2, 10}, {7, 10}, {24, 6}, {23, 7}, {10, 3}, {3, 2}, {21, 3}, {4, 5}};

// The editor's main window started with the product file as it is, its check for a network
// answering online; closed as the user closes it.
struct StarterWindow {
    StartWindowAnswerer answerer{true};
    TfrmMain* w = new TfrmMain(QStringList());
    std::unique_ptr<QSignalSpy> done;
    explicit StarterWindow(bool online = false) {
        w->m_netMaterials->SetOnlineCheck([online] { return online; });
        done = std::make_unique<QSignalSpy>(w->m_netMaterials, &TNetMaterialLoaders::AllMaterialFinished);
        w->FormShow();
    }
    ~StarterWindow() {
        w->popFile_ExitAppClick(nullptr);
        delete w;
    }
    bool editing() {
        return QTest::qWaitFor([&] { return w->isEditing(); }, 10000);
    }
    bool loaded() {
        return QTest::qWaitFor([&] { return done->count() == 1; }, 30000);
    }
};

// One start of the editor; the tiles of every starter kind once the catalogue loaders are done.
std::map<int, int> tilesAtStart(bool online) {
    std::map<int, int> counts;
    StarterWindow win(online);
    EXPECT_TRUE(win.editing());
    EXPECT_TRUE(win.loaded());
    for (const auto& k : kStarterKinds)
        counts[k.kind] = int(win.w->m_netMaterials->Tiles(k.kind).size());
    return counts;
}

// Each case has folders and a product file of its own; the product file named before is named
// again afterwards.
struct MainFrmStarterMaterials : ::testing::Test {
    IsolatedUserFolders folders;
    const QString savedIni = g_strProductIni;
    void SetUp() override {
        EnsureTestApp();
        g_strLangFile.clear();
        g_strProductIni = folders.path() + "/Product.ini";
    }
    void TearDown() override { g_strProductIni = savedIni; }
};

} // namespace

TEST_F(MainFrmStarterMaterials, StartUpWithoutAServerShowsTheStarterSet) {
    writeTextFile(g_strProductIni, "[Product]\n"); // no catalogue server

    StarterWindow win;
    TfrmMain* w = win.w;
    ASSERT_TRUE(win.editing());
    ASSERT_TRUE(win.loaded());
    for (const auto& k : kStarterKinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_GE(w->m_netMaterials->Tiles(k.kind).size(), k.atLeast);
    }
    // Every starter animation is usable offline: its file lies where the catalogue looks for it.
    const auto animations = w->m_netMaterials->Tiles(23);
    for (int i = 0; i < animations.size(); ++i)
        EXPECT_TRUE(w->m_netMaterials->IsAvailable(23, i)) << animations[i].info.strName.toStdString();
    const QString cache = GetConfigDir() + "Net Materials/";
    EXPECT_TRUE(QFileInfo(cache + "Transition/wipe_right/wipe_right.frag").isFile());
    EXPECT_TRUE(QFileInfo(cache + "VideoEffect/9241_dream/config.json").isFile());
}

// A catalogue server that answers every category request with an empty list hides nothing that
// ships: the starter tiles stay beside the server's (none here), and once the server is gone
// they are still there.
TEST_F(MainFrmStarterMaterials, AnEmptyCatalogueReplyNeverHidesTheStarterSet) {
    auto server = std::make_unique<mdtest::NetCatalogueServer>();
    server->setOverride([](const testsupport::HttpRequest&) {
        return testsupport::HttpReply{200, "application/json", "{\"code\":0,\"data\":[]}"};
    });
    writeTextFile(g_strProductIni, "[Product]\nCatalogueServer=" + server->baseUrl().toUtf8() + "\n");

    const std::map<int, int> withServer = tilesAtStart(true);
    EXPECT_FALSE(server->requestsTo("/api/v2/category").empty());
    EXPECT_FALSE(server->requestsTo("/api/v1/typedata").empty());
    // The starter lists are never asked of the server.
    EXPECT_TRUE(server->requestsTo("/api/v2/material").empty());
    server.reset();
    const std::map<int, int> serverGone = tilesAtStart(true);
    for (const auto& k : kStarterKinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_GE(withServer.at(k.kind), k.atLeast);
        EXPECT_GE(serverGone.at(k.kind), k.atLeast);
    }
}

// The music tab ships music: a few pieces of a minute or more, made by our generator and kept
// small (low-bit-rate MP3), each tile's hint telling its length.
TEST_F(MainFrmStarterMaterials, TheMusicTabShipsPiecesOfAMinuteOrMore) {
    writeTextFile(g_strProductIni, "[Product]\n");
    InstallHintWindow();

    StarterWindow win;
    TfrmMain* w = win.w;
    ASSERT_TRUE(win.editing());
    ASSERT_TRUE(win.loaded());
    QTest::mouseClick(w->pnMaterial_Left->findChild<QLabel*>("lblTabMusic"), Qt::LeftButton);
    TNetMaterialPanel* panel = w->NetMaterialPanel(4);
    ASSERT_NE(panel, nullptr);
    const auto tiles = w->m_netMaterials->Tiles(4);
    int pieces = 0;
    for (int i : panel->ShownTiles()) {
        const TNetMaterialTile& t = tiles[i];
        if (t.info.strAudioType != kAudioTypeMusic)
            continue;
        SCOPED_TRACE(t.info.strName.toStdString());
        ++pieces;
        EXPECT_GE(t.probe.nTotalTime, 60 * 1000000LL);
        EXPECT_LT(QFileInfo(t.info.strLocalFile).size(), 400 * 1024);
        TwdHintWnd* hint = CurrentHintWindow();
        hint->hide();
        QWidget* viewport = panel->Grid()->viewport();
        const QPoint at = panel->TileRect(i).center();
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        ASSERT_TRUE(hint->isVisible());
        EXPECT_TRUE(hint->text().contains(FormatTimeMsHMSCenti(t.probe.nTotalTime / 1000)))
            << hint->text().toStdString();
    }
    EXPECT_GE(pieces, 3);
}

// The starter filters are one category: once a favourite brings the label row, that category's
// label has the selected look while every tile is shown (there is no "All" label to have it).
TEST_F(MainFrmStarterMaterials, TheFilterTabsLabelNamesTheTilesShown) {
    writeTextFile(g_strProductIni, "[Product]\n"); // no catalogue server

    StarterWindow win;
    TfrmMain* w = win.w;
    ASSERT_TRUE(win.editing());
    QTest::mouseClick(w->pnMaterial_Left->findChild<QLabel*>("lblTabFilter"), Qt::LeftButton);
    TNetMaterialPanel* filters = w->NetMaterialPanel(2);
    ASSERT_TRUE(filters);
    auto all = [&] { return w->m_netMaterials->Tiles(2).size(); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return all() > 0 && !w->m_netMaterials->IsKindLoading(2) && filters->ShownTiles().size() == all();
        },
        15000))
        << all() << " tiles, " << filters->ShownTiles().size() << " shown";
    for (QLabel* l : filters->CategoryLabels())
        EXPECT_FALSE(l->isVisible()) << "one category and no favourites: no label row";
    // A favourite brings the row: the favourites label and the starter category's.
    const int first = filters->ShownTiles().at(0);
    QTest::mouseMove(filters->Grid()->viewport(), filters->TileRect(first).center());
    QTest::mouseClick(filters->Grid()->viewport(), Qt::LeftButton, {}, filters->HeartRect(first).center());
    QLabel* favorites = filters->CategoryLabel(kCategoryFavorites);
    ASSERT_TRUE(favorites);
    ASSERT_TRUE(QTest::qWaitFor([&] { return favorites->isVisible(); }, 5000));
    auto selectedShown = [&] {
        QStringList names;
        for (QLabel* l : filters->CategoryLabels())
            if (l->isVisible() && l->property("selected").toBool())
                names << l->text();
        return names;
    };
    ASSERT_EQ(selectedShown().size(), 1) << "every tile shown, and no label says which";
    EXPECT_TRUE(selectedShown()[0].startsWith("Starter")) << selectedShown()[0].toStdString();
    EXPECT_EQ(filters->ShownTiles().size(), all());
    EXPECT_FALSE(favorites->property("selected").toBool());
    // The favourites page, and back: the category's label is the chosen one again.
    QTest::mouseClick(favorites, Qt::LeftButton);
    EXPECT_EQ(filters->ShownTiles().size(), 1);
    EXPECT_EQ(selectedShown(), QStringList{favorites->text()});
    QLabel* starter = nullptr;
    for (QLabel* l : filters->CategoryLabels())
        if (l != favorites && l->isVisible())
            starter = l;
    ASSERT_TRUE(starter);
    QTest::mouseClick(starter, Qt::LeftButton);
    EXPECT_EQ(filters->ShownTiles().size(), all());
    EXPECT_EQ(selectedShown(), QStringList{starter->text()});
}

namespace {

bool hasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

} // namespace

// Every starter material carries its Chinese names (simplified and traditional) beside its English
// one, and the filter, transition and effect tabs name their tiles in the interface's language:
// chosen through ⋯ › Language, in either direction (a starter tile once said "Shake" and "Film
// grain" in the Chinese interface).
TEST_F(MainFrmStarterMaterials, TheStarterTilesAreNamedInTheInterfacesLanguage) {
    writeTextFile(g_strProductIni, "[Product]\n"); // no catalogue server

    StarterWindow win;
    TfrmMain* w = win.w;
    ASSERT_TRUE(win.editing());
    ASSERT_TRUE(win.loaded());
    for (const auto& k : kStarterKinds)
        for (const TNetMaterialTile& t : w->m_netMaterials->Tiles(k.kind)) {
            SCOPED_TRACE(t.info.strName.toStdString());
            if (t.info.strID.isEmpty())
                continue; // the "None" animation tile is named by the language file
            EXPECT_TRUE(hasChinese(PickNameByLanguage("zh-CN", t.info.strNickNameListJson)));
            EXPECT_TRUE(hasChinese(PickNameByLanguage("zh-TW", t.info.strNickNameListJson)));
            EXPECT_FALSE(hasChinese(t.info.strNickName)) << "the English name";
        }
    const struct {
        const char* tab;
        int kind;
    } tabs[] = {{"lblTabFilter", NET_KIND_FILTER},
                {"lblTabTrans", NET_KIND_TRANSITION},
                {"lblTabVideoEffect", NET_KIND_VIDEO_EFFECT}};
    // The names the tab's tiles show, once it is opened and its tiles are drawn.
    auto shownNames = [&](const char* tab, int kind) {
        QTest::mouseClick(w->pnMaterial_Left->findChild<QLabel*>(tab), Qt::LeftButton);
        TNetMaterialPanel* panel = w->NetMaterialPanel(kind);
        QStringList names;
        if (!panel || !QTest::qWaitFor([&] { return !panel->ShownTiles().isEmpty(); }, 15000))
            return names;
        for (int i : panel->ShownTiles())
            if (TImageEx* tile = panel->TileObject(i))
                names << tile->FstrDisplayText;
        return names;
    };
    for (const QString& language : {QStringLiteral("Chinese(Simplified)"), QStringLiteral("English"),
                                    QStringLiteral("Chinese(Simplified)")}) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_TRUE(chooseLanguageFromMenu(w, language));
        const bool chinese = language.startsWith("Chinese");
        for (const auto& t : tabs) {
            SCOPED_TRACE(t.tab);
            const QStringList names = shownNames(t.tab, t.kind);
            ASSERT_GE(names.size(), 6);
            for (const QString& name : names) {
                EXPECT_FALSE(name.isEmpty());
                EXPECT_EQ(hasChinese(name), chinese) << name.toStdString();
            }
        }
    }
}

} // namespace MainFrmStarterMaterialsTest_cpp
