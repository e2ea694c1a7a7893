// Where the start page's own windows open when the page stands away from the screen's corner:
// the "more" list under its button, message boxes and the About window centred on the page, a
// tile's hint at the pointer, and the page itself back where it stood after a tool run.
#include "EditingWindow.h"
#include "ToolFolder.h"

#include "shell/AboutFrm.h"
#include "startpage/ImageHistory.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "startpage/StartPageRules.h"
#include "startpage/ToolLauncher.h"
#include "widgets/HintWnd.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"

#include <QMenu>
#include <algorithm>
#include <cstdlib>

namespace StartPagePlacementTest_cpp {

namespace {

// Records the place of each modal window of type W that comes up, and closes it.
template <class W> struct ModalPlaces {
    explicit ModalPlaces(std::function<void(W*)> close) : m_close(std::move(close)) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* win = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!win || !win->isVisible())
                return;
            places << win->frameGeometry();
            m_close(win);
        });
        timer.start();
    }
    QList<QRect> places;
    QTimer timer;

private:
    std::function<void(W*)> m_close;
};

const QPoint kAway(400, 300);

// Puts a window where the test wants it, away from the screen's top-left corner.
bool standAway(QWidget* window, QPoint at = kAway) {
    window->move(at);
    return QTest::qWaitFor([&] { return window->pos() == at; }, 2000);
}

struct StartPagePlacement : ::testing::Test {
    IsolatedUserFolders folders{true}; // the first run lists the sample project: one tile
    TfrmMain* w = nullptr;
    QTimer pageWatch;
    std::function<void(TStartPage*)> onPage; // run once on the next page shown
    QPointer<TStartPage> lastPage;
    int pagesShown = 0;

    void SetUp() override {
        EnsureTestApp();
        g_strLangFile.clear();
        pageWatch.setInterval(20);
        QObject::connect(&pageWatch, &QTimer::timeout, [this] {
            if (lastPage && !lastPage->isVisible())
                lastPage->setProperty("placementSeen", false); // hidden: its next showing counts
            auto* page = qobject_cast<TStartPage*>(QApplication::activeModalWidget());
            if (!page || !page->isVisible())
                return;
            if (page->property("placementSeen").toBool())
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
            QTest::qWaitFor([&] { return w->isEditing(); }, 10000);
            w->popFile_ExitAppClick(w->popFile_ExitApp);
            delete w;
        }
    }
};

// How far a window's centre stands from the page's (a pixel of rounding either way is allowed).
int offCentre(const QRect& window, const QRect& page) {
    const QPoint d = (window.topLeft() + QPoint(window.width() / 2, window.height() / 2)) -
                     (page.topLeft() + QPoint(page.width() / 2, page.height() / 2));
    return std::max(std::abs(d.x()), std::abs(d.y()));
}

} // namespace

TEST_F(StartPagePlacement, TheMoreListOpensUnderItsButton) {
    bool done = false;
    onPage = [&](TStartPage* page) {
        ASSERT_TRUE(standAway(page));
        QTest::mouseClick(page->btnShowMore, Qt::LeftButton);
        auto* more = page->findChild<QMenu*>(QStringLiteral("frmPopSelectRegion_More"));
        ASSERT_TRUE(more);
        ASSERT_TRUE(QTest::qWaitFor([&] { return more->isVisible(); }, 2000));
        const QRect button(page->btnShowMore->mapToGlobal(QPoint(0, 0)), page->btnShowMore->size());
        // The tabbed page's list: its top-left corner at the button's bottom-left corner.
        EXPECT_EQ(more->geometry().top(), button.bottom() + 1)
            << "page at " << page->pos().x() << "," << page->pos().y();
        EXPECT_EQ(more->geometry().left(), button.left());
        more->hide();
        done = true;
        page->ChooseNewProject(0);
    };
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && w->isEditing(); }, 20000));
}

// The page wholly on the screen, away from its top-left corner: both are centred on the page. The
// page moved half off the screen: both stand wholly on the screen, their buttons within reach.
TEST_F(StartPagePlacement, AMessageBoxAndTheAboutWindowAreCentredOnThePage) {
    ModalPlaces<TfrmMessageTip> boxes([](TfrmMessageTip* b) { b->btnYesClick(); });
    ModalPlaces<TfrmAbout> abouts([](TfrmAbout* a) { a->close(); });
    QList<QRect> pageRects;
    QRect screen;
    bool done = false;
    onPage = [&](TStartPage* page) {
        screen = page->screen()->availableGeometry();
        const QSize size = page->frameGeometry().size();
        const QPoint inside(screen.right() + 1 - size.width(), screen.bottom() + 1 - size.height());
        const QPoint halfOff(screen.right() + 1 - size.width() / 2, screen.bottom() + 1 - size.height() / 2);
        for (const QPoint at : {inside, halfOff}) {
            ASSERT_TRUE(standAway(page, at));
            pageRects << page->frameGeometry();
            page->ReportOutcome({sp::TOutcome::Failed, QStringLiteral("x")});
            QTest::mouseClick(page->btnShowMore, Qt::LeftButton);
            auto* more = page->findChild<QMenu*>(QStringLiteral("frmPopSelectRegion_More"));
            ASSERT_TRUE(more && QTest::qWaitFor([&] { return more->isVisible(); }, 2000));
            for (QAction* a : more->actions())
                if (a->objectName() == QLatin1String("About_B"))
                    a->trigger();
            more->hide();
        }
        done = true;
        page->ChooseNewProject(0);
    };
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && w->isEditing(); }, 20000));
    ASSERT_EQ(pageRects.size(), 2);
    ASSERT_EQ(boxes.places.size(), 2);
    ASSERT_EQ(abouts.places.size(), 2);
    ASSERT_NE(pageRects[0].topLeft(), screen.topLeft()) << "the page stands away from the corner";
    for (const QList<QRect>& places : {boxes.places, abouts.places}) {
        EXPECT_LE(offCentre(places[0], pageRects[0]), 1) << places[0].x() << "," << places[0].y();
        EXPECT_TRUE(screen.contains(places[1])) << places[1].x() << "," << places[1].y();
    }
}

TEST_F(StartPagePlacement, ATileHintOpensAtThePointer) {
    InstallHintWindow();
    bool done = false;
    onPage = [&](TStartPage* page) {
        // Nearer the left, so that the hint fits on the test's screen and is not pushed back.
        ASSERT_TRUE(standAway(page, QPoint(120, 200)));
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed);
        ASSERT_FALSE(tabbed->g_ListRecentHistoryWithTools.isEmpty());
        TImageHistory* tile = tabbed->g_ListRecentHistoryWithTools.first();
        const QPoint at(20, 10);
        QTest::mouseClick(tile, Qt::LeftButton, {}, at);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return CurrentHintWindow() && CurrentHintWindow()->isVisible(); }, 3000));
        const QPoint pointer = tile->mapToGlobal(at);
        EXPECT_EQ(CurrentHintWindow()->geometry().topLeft(), pointer + QPoint(0, 20))
            << CurrentHintWindow()->geometry().x() << "," << CurrentHintWindow()->geometry().y();
        done = true;
        page->ChooseNewProject(0);
    };
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && w->isEditing(); }, 20000));
}

TEST_F(StartPagePlacement, ThePageComesBackWhereItStoodAfterATool) {
    ToolFolder tool(QStringLiteral("calvex"));
    tool.releaseTool();
    QPoint before, after;
    onPage = [&](TStartPage* page) {
        ASSERT_TRUE(standAway(page));
        before = page->pos();
        w->toolLauncher()->SetProgramDir(tool.dir.path());
        onPage = [&](TStartPage* again) {
            after = again->pos();
            again->ChooseNewProject(0);
        };
        page->runTool(sp::kToolSplit);
    };
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 20000));
    EXPECT_EQ(pagesShown, 2);
    EXPECT_EQ(after, before);
}

} // namespace StartPagePlacementTest_cpp
