// The start page under a window manager, on a first run: its menus "其他比例" and "≡" open beside
// their buttons where the manager showed the page, even when clicked at once, and the page comes
// back where it stood after each tool run. Positions are the X server's (XWindowPlace.h).
#include "ToolFolder.h"
#include "XWindowPlace.h"

#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "startpage/StartPageRules.h"
#include "startpage/ToolLauncher.h"
#include "support/ShellTestSupport.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace StartPageMenusTest_cpp {

using namespace placement;

namespace {

struct FirstRunStartPage : ::testing::Test {
    IsolatedUserFolders folders{true};
    TfrmMain* w = nullptr;
    QTimer pageWatch;
    std::function<void(TStartPage*)> onPage; // run once on the next page shown
    QPointer<TStartPage> lastPage;
    int pagesShown = 0;

    void SetUp() override {
        EnsureTestApp();
        g_strLangFile.clear();
        pageWatch.setInterval(5);
        QObject::connect(&pageWatch, &QTimer::timeout, [this] {
            if (lastPage && !lastPage->isVisible())
                lastPage->setProperty("placementSeen", false); // hidden: its next showing counts
            auto* page = qobject_cast<TStartPage*>(QApplication::activeModalWidget());
            if (!page || !page->isVisible() || page->property("placementSeen").toBool())
                return;
            page->setProperty("placementSeen", true);
            ++pagesShown;
            lastPage = page;
            if (onPage) {
                auto act = std::move(onPage);
                onPage = nullptr;
                QMetaObject::invokeMethod(
                    page, [act, page] { act(page); }, Qt::QueuedConnection);
            }
        });
        pageWatch.start();
    }
    void start() {
        w = new TfrmMain(QStringList());
        CreateSatelliteWindows(w);
        w->show();
    }
    void TearDown() override {
        if (w) {
            if (w->startPage())
                w->startPage()->ChooseNewProject(0);
            (void)QTest::qWaitFor([&] { return w->isEditing(); }, 10000);
            w->popFile_ExitAppClick(w->popFile_ExitApp);
            delete w;
        }
    }
};

// Waits for menu to be shown and gives its place on the screen.
QRect shownMenu(QMenu* menu) {
    if (!menu || !QTest::qWaitFor([&] { return menu->isVisible() && XWindowRect(menu).isValid(); }, 5000))
        return {};
    return XWindowRect(menu);
}

} // namespace

// "其他比例", clicked as soon as the page shows: the menu's top-left corner S(2) right of the tile,
// level with its top.
TEST_F(FirstRunStartPage, TheOtherAspectsMenuOpensBesideItsTile) {
    QRect menu, tile;
    onPage = [&](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed);
        TRdImageButton* more = tabbed->aspectTiles.last();
        QTest::mouseClick(more, Qt::LeftButton);
        menu = shownMenu(tabbed->popMore);
        tile = QRect(XScreenPoint(more, QPoint(0, 0)), more->size());
        tabbed->popMore->close();
        page->ChooseNewProject(0);
    };
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 20000));
    ASSERT_TRUE(menu.isValid());
    EXPECT_EQ(menu.topLeft(), QPoint(tile.right() + 1 + ScaleByDpi(2), tile.top()))
        << "menu " << Text(menu).toStdString() << ", tile " << Text(tile).toStdString();
}

// "≡", clicked as soon as the page shows: the menu's top-left corner at the button's bottom-left.
TEST_F(FirstRunStartPage, TheMoreMenuOpensUnderItsButton) {
    QRect menu, button;
    onPage = [&](TStartPage* page) {
        QTest::mouseClick(page->btnShowMore, Qt::LeftButton);
        auto* more = page->findChild<QMenu*>(QStringLiteral("frmPopSelectRegion_More"));
        menu = shownMenu(more);
        button = QRect(XScreenPoint(page->btnShowMore, QPoint(0, 0)), page->btnShowMore->size());
        if (more)
            more->close();
        page->ChooseNewProject(0);
    };
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 20000));
    ASSERT_TRUE(menu.isValid());
    EXPECT_EQ(menu.topLeft(), QPoint(button.left(), button.bottom() + 1))
        << "menu " << Text(menu).toStdString() << ", button " << Text(button).toStdString();
}

// Moved by the user, the page hides for a tool and comes back where it stood, each time.
TEST_F(FirstRunStartPage, ThePageComesBackWhereItStoodAfterEachTool) {
    ToolFolder tool(QStringLiteral("calvex"));
    tool.releaseTool();
    constexpr int kRuns = 4;
    QList<QRect> before, after;
    std::function<void(TStartPage*)> runTool = [&](TStartPage* page) {
        if (before.size() > after.size()) {
            // Where it stands once the manager has shown it again (a moment is allowed for a
            // correction of the manager's own placement).
            (void)QTest::qWaitForWindowExposed(page);
            const QPoint left = before.last().topLeft();
            (void)QTest::qWaitFor([&] { return XWindowRect(page).topLeft() == left; }, 2000);
            after << XWindowRect(page);
        }
        if (before.size() == kRuns) {
            page->ChooseNewProject(0);
            return;
        }
        // The page is dragged (its own move, as a press on its background does) a little further.
        const QPoint to = XWindowRect(page).topLeft() + QPoint(37, 23);
        page->move(to);
        (void)QTest::qWaitFor([&] { return XWindowRect(page).topLeft() == to; }, 3000);
        before << XWindowRect(page);
        w->toolLauncher()->SetProgramDir(tool.dir.path());
        onPage = runTool;
        page->runTool(sp::kToolSplit);
    };
    onPage = runTool;
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 60000));
    EXPECT_EQ(pagesShown, kRuns + 1);
    ASSERT_EQ(after.size(), kRuns);
    for (int i = 0; i < kRuns; ++i) {
        EXPECT_EQ(after[i].topLeft(), before[i].topLeft())
            << "return " << i << ": left at " << Text(before[i]).toStdString() << ", back at "
            << Text(after[i]).toStdString();
    }
}

} // namespace StartPageMenusTest_cpp
