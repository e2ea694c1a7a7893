// The two start pages as widgets: cards and rows, the classic page's tabs and row commands, the
// tabbed page's history list, aspect menu and cross-fade. Projects and lists are real files.
#include "StartPageFixtures.h"
#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/MessageTipTypes.h"
#include "startpage/ImageHistory.h"
#include "startpage/PageParts.h"
#include "startpage/StartGuideFrm.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "startpage/StartPageRules.h"
#include "startpage/WorksHistory.h"
#include "support/QtTestApp.h"
#include "support/ShellTestSupport.h"
#include "widgets/HintWnd.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace PagesTest_cpp {

using namespace sptest;

namespace {

// Answers every message box: OK (or Cancel when told), noting its text.
class BoxAnswerer {
public:
    // The timer runs while a box is open because a modal box spins its own event loop. An answerer
    // must therefore exist before the click that opens a box; without one, that click would not
    // return and the test would hang.
    BoxAnswerer() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is up or when it is of another class, so
            // such a tick does nothing and the next one looks again 20 ms later.
            auto* box = qobject_cast<TfrmMessageTip*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // The text is noted before the button is pressed, while the box is still up. One entry
            // is added per answered box, which lets tests compare the number of entries with the
            // number of boxes they expect.
            texts << box->lblInfo->text();
            if (cancel)
                box->btnCancelClick();
            else
                box->btnYesClick();
        });
        m_timer.start();
    }
    QStringList texts;
    // Read afresh at every tick, so a test can switch it between two clicks on the same page.
    bool cancel = false;

private:
    // Declared last and so destroyed first: the connection, whose lambda uses this object, ends
    // before texts goes away.
    QTimer m_timer;
};

// Gives each test its own temporary folder and a context pointing into it. Tests write their list
// files and change ctx before they construct a page, since the page is built from that context.
struct Pages : ::testing::Test {
    QTemporaryDir tmp;
    TStartPageContext ctx;
    QString projects;
    void SetUp() override {
        EnsureTestApp();
        // The language file and the DPI factor are globals that outlive a test. They are reset
        // here so that a language set by one test does not reach the next, and so that pixel
        // numbers in the checks hold at factor 1.
        g_strLangFile.clear();
        g_fDPI = 1.0;
        // The folder paths end in a slash because file names are appended to them by plain
        // concatenation, as for the settings file below.
        ctx.configDir = tmp.filePath("config/");
        QDir().mkpath(ctx.configDir);
        ctx.saveDir = tmp.filePath("save/");
        ctx.defaultSaveDir = ctx.saveDir;
        ctx.settingFile = ctx.configDir + "Setting_UTF8.ini";
        projects = tmp.filePath("projects/");
    }
    QString recent() const { return pj::RecentListFile(ctx.configDir); }
    QString drafts() const { return pj::DraftListFile(ctx.configDir); }
    // Writes n projects and returns their paths in the order a list file keeps them, oldest first.
    // Project i is (i + 1) * 1000000 microseconds long, so the last of twelve lasts 12 seconds and
    // can be told from the others by its duration.
    QStringList makeProjects(int n, const QString& prefix = "p") {
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths << writeProject(projects + prefix + QString::number(i) + ".pve", (i + 1) * 1000000LL);
        return paths;
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

// The tile's Tag carries the row it sits in. The cast is unchecked, so this is for tiles of the
// classic page's lists, as used below, and not for the tabbed page's cards.
TWorkHistory* rowOf(TImageHistory* tile) {
    return static_cast<TWorkHistory*>(tile->Tag);
}

} // namespace

TEST(HistoryTile, GeometryAtFactorOne) {
    EXPECT_EQ(TImageHistory::BackgroundRect(1.0), QRect(0, 0, 116, 65));
    EXPECT_EQ(TImageHistory::NameTop(1.0), 71);
    // The icon is a 16 by 16 square, its right edge 4 short of the given width. QRect's right()
    // and bottom() name the last pixel inside, hence the + 1 to get the edge: 95 + 16 = 111 = 115
    // - 4.
    const QRect icon = TImageHistory::FunctionIconRect(115, 1.0);
    EXPECT_EQ(icon.left(), 115 - 20);
    EXPECT_EQ(icon.right() + 1, 115 - 4);
    EXPECT_EQ(icon.top(), 44);
    EXPECT_EQ(icon.bottom() + 1, 60);
    // A cover is fitted into the box, keeping its shape, centred.
    EXPECT_EQ(TImageHistory::CoverRect(QSize(100, 100), 1.0), QRect(26, 0, 65, 65));
    // 232 by 130 is exactly twice the box in both directions, so the fitted cover fills it with no
    // margin. The square cover above is limited by the height of 65 and leaves 116 - 65 = 51
    // pixels, 26 of them on the left.
    EXPECT_EQ(TImageHistory::CoverRect(QSize(232, 130), 1.0), QRect(0, 0, 116, 65)) << "may grow";
    // 65 * 1.5 is 97.5, and the expected height is 98: the half pixel goes up.
    EXPECT_EQ(TImageHistory::BackgroundRect(1.5), QRect(0, 0, 174, 98));
}

TEST(HistoryTile, RowNameIsCutAtSeventyFivePixels) {
    // Starts as true so that the first call has to write false; a flag left untouched would fail
    // the check.
    bool elided = true;
    EXPECT_EQ(TWorkHistory::NameWidth(74, 1.0, &elided), 74);
    EXPECT_FALSE(elided);
    EXPECT_EQ(TWorkHistory::NameWidth(80, 1.0, &elided), 75);
    EXPECT_TRUE(elided);
}

TEST(HistoryTile, CheckModeSelectionAndHint) {
    EnsureTestApp();
    g_fDPI = 1.0;
    TImageHistory tile;
    tile.SetstrDisplayText("Holiday");
    tile.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    // In check mode the press itself, not the release, changes the status: it is read while the
    // button is still down, and a second press moves it from 2 to 3.
    tile.bCheck = true;
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(tile.nCurrentStatus, 2);
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(tile.nCurrentStatus, 3);
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(10, 10));

    // Selecting twice draws once.
    QApplication::processEvents();
    // Pending paint events are handled first, so that the count starts from a settled tile. Each
    // repaint() below paints at once, yet the total rises by one: the second finds the state
    // unchanged and adds no drawing.
    const int drawn = tile.drawCount();
    tile.SetSelected(true);
    tile.repaint();
    tile.SetSelected(true);
    tile.repaint();
    EXPECT_EQ(tile.drawCount(), drawn + 1);
    EXPECT_EQ(tile.State(), TMouseState::msSelect);

    tile.SetstrDisplayDes("a trip");
    EXPECT_EQ(tile.toolTip(), QString("Holiday\n\ra trip"));
    tile.SetstrDisplayDes(QString());
    EXPECT_TRUE(tile.toolTip().isEmpty());
    // With check mode off, entering the tile sets the tip to the bare name, although the empty
    // description had just cleared it. The enter event is sent by hand, so the result does not
    // hang on where the cursor is.
    tile.bCheck = false;
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&tile, &enter);
    EXPECT_EQ(tile.toolTip(), QString("Holiday"));
}

TEST(HistoryTile, CrossFadeFrameOverTheDarkGround) {
    EnsureTestApp();
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    // Tick 3 towards the tools: the edit picture at 60 % transparency.
    const QImage frame =
        TfrmStartGuideWithTools::DrawAnimationTrans(white, sp::CrossFadeFrame(3).transparency);
    // White at 40 % over the ground colour: red is 0.4 * 255 + 0.6 * 37 = 124.2 and blue 102 + 0.6
    // * 39 = 125.4. The tolerance of 2 leaves room for rounding in the blend.
    const QColor c = frame.pixelColor(4, 4);
    EXPECT_NEAR(c.red(), 0.4 * 255 + 0.6 * 0x25, 2);
    EXPECT_NEAR(c.blue(), 0.4 * 255 + 0.6 * 0x27, 2);
    // The two ends of the range: transparency 0 gives back the picture's own colour, and a null
    // picture gives a null frame instead of a patch of bare ground.
    EXPECT_EQ(TfrmStartGuideWithTools::DrawAnimationTrans(white, 0).pixelColor(1, 1), QColor(Qt::white));
    EXPECT_TRUE(TfrmStartGuideWithTools::DrawAnimationTrans(QImage(), 20).isNull());
}

TEST_F(Pages, ClassicPageListsWorksAndDraftsNewestFirst) {
    const QStringList works = makeProjects(12);
    pj::WriteProjectList(recent(), works);
    TfrmStartGuide page(nullptr, ctx);
    // Shown without blocking, the page leaves control with the test, which drives it by clicks and
    // reads the outcome from its fields instead of from a dialog's return value.
    page.setModal(false);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.cardPanel->currentWidget(), page.cardVideoTool) << "the tools card at every show";
    EXPECT_FALSE(page.panelHeader->isVisible());
    ASSERT_EQ(page.g_ListRecentHistory.size(), 12);
    // The list file runs from oldest to newest while the page shows the reverse, so the first tile
    // is the last path written.
    EXPECT_EQ(page.g_ListRecentHistory.first()->strHistoryFilePath, works.last());
    EXPECT_TRUE(page.g_ListDraftHistory.isEmpty());

    click(page.btnWorks);
    const int clicks = page.tabClicks();
    click(page.btnWorks);
    EXPECT_EQ(page.tabClicks(), clicks) << "the current tab again does nothing";
    EXPECT_EQ(page.cardPanel->currentWidget(), page.cardWorks);
    EXPECT_TRUE(page.panelHeader->isVisible());
    EXPECT_FALSE(page.panelEmpty->isVisible());
    TWorkHistory* first = rowOf(page.g_ListRecentHistory.first());
    TWorkHistory* second = rowOf(page.g_ListRecentHistory.at(1));
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->y(), second->y());
    EXPECT_EQ(second->y() - first->y(), 80) << "rows 60 high, 20 apart";
    // The newest row is the twelfth project, written with 12 * 1000000 microseconds.
    EXPECT_EQ(first->lblDuration->text(), "00:00:12");

    // No draft list was written, so this tab shows the empty panel with the drafts' own text even
    // though the works tab has twelve rows.
    click(page.btnDraft);
    EXPECT_TRUE(page.panelEmpty->isVisible());
    EXPECT_EQ(page.lblEmpty->text(), TStartPage::Text("lblEmptyDraft"));

    // Check-all marks every row of the current list; a tab change clears them.
    click(page.btnWorks);
    click(page.cbCheckAll);
    EXPECT_TRUE(first->bChecked());
    EXPECT_TRUE(second->bChecked());
    // The detour over another tab is needed, because a click on the current tab does nothing and
    // would leave the marks standing.
    click(page.btnVideoTool);
    click(page.btnWorks);
    EXPECT_FALSE(first->bChecked());
}

TEST_F(Pages, ClassicRowCommandsOnDisk) {
    IsolatedUserFolders home; // the trash of a private home
    QDir().mkpath(home.path() + "/XDG_DATA_HOME");
    QDir().mkpath(home.path() + "/HOME");
    const QStringList works = makeProjects(3);
    pj::WriteProjectList(recent(), works);
    // The refused name and the delete question below both open a box that has to be answered for
    // the test to go on.
    BoxAnswerer boxes;
    TfrmStartGuide page(nullptr, ctx);
    page.setModal(false);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    click(page.btnWorks);

    // Copy: the copy is listed newest and shown first.
    click(rowOf(page.g_ListRecentHistory.at(2))->btnCopy); // p0
    // The rows were p2, p1, p0, so index 2 was p0. With the copy on top they are now the copy, p2,
    // p1, p0, which is why p1 is found at index 2 and p2 at index 1 further down.
    ASSERT_EQ(page.g_ListRecentHistory.size(), 4);
    EXPECT_EQ(page.g_ListRecentHistory.first()->strHistoryFilePath, projects + "p0-副本.pve");
    EXPECT_EQ(lines(recent()).size(), 4);

    // Rename through the row's box; a name of blanks changes nothing.
    TImageHistory* p1 = page.g_ListRecentHistory.at(2);
    ASSERT_EQ(p1->strDisplayText(), "p1");
    click(rowOf(p1)->btnChangeName);
    ASSERT_TRUE(page.edtSetProjectName->isVisible());
    EXPECT_FALSE(p1->bChangeStatus) << "no opening while the name is typed";
    page.edtSetProjectName->setText("   ");
    // setText() does not emit editingFinished, which QLineEdit sends on Return or loss of focus.
    // Emitting it by hand stands for the user ending the input.
    emit page.edtSetProjectName->editingFinished();
    EXPECT_EQ(p1->strDisplayText(), "p1");
    EXPECT_TRUE(rowOf(p1)->btnChangeName->isVisible());
    EXPECT_TRUE(QFileInfo::exists(projects + "p1.pve"));
    click(rowOf(p1)->btnChangeName);
    // A name holding a path separator would lead out of the project's folder. It is refused with a
    // message, and the project keeps its file. The wait allows for a box that comes only after the
    // signal has returned.
    page.edtSetProjectName->setText("../escape");
    emit page.edtSetProjectName->editingFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 3000));
    EXPECT_EQ(boxes.texts.last(), TStartPage::Text("strRenameInvalid"));
    EXPECT_TRUE(QFileInfo::exists(projects + "p1.pve"));
    click(rowOf(p1)->btnChangeName);
    page.edtSetProjectName->setText("Holiday");
    emit page.edtSetProjectName->editingFinished();
    // A rename has to reach four places together: the tile, the row, the file on disk and its line
    // in the list. The line is replaced and not added, so the count stays at 4.
    EXPECT_EQ(p1->strDisplayText(), "Holiday");
    EXPECT_EQ(rowOf(p1)->strWorkName(), "Holiday");
    EXPECT_TRUE(QFileInfo::exists(projects + "Holiday.pve"));
    EXPECT_FALSE(QFileInfo::exists(projects + "p1.pve"));
    EXPECT_TRUE(lines(recent()).contains(projects + "Holiday.pve"));
    EXPECT_EQ(lines(recent()).size(), 4);

    // Delete asks first: Cancel keeps everything.
    TImageHistory* p2 = page.g_ListRecentHistory.at(1);
    ASSERT_EQ(p2->strDisplayText(), "p2");
    boxes.cancel = true;
    click(rowOf(p2)->btnDelete);
    EXPECT_TRUE(QFileInfo::exists(projects + "p2.pve"));
    EXPECT_EQ(page.g_ListRecentHistory.size(), 4);
    boxes.cancel = false;
    // The question is answered inside the click, so the file, the row and the list line can be
    // checked straight after it with no wait.
    click(rowOf(p2)->btnDelete);
    EXPECT_FALSE(QFileInfo::exists(projects + "p2.pve")) << "moved to the trash";
    EXPECT_EQ(page.g_ListRecentHistory.size(), 3);
    EXPECT_FALSE(lines(recent()).contains(projects + "p2.pve"));

    // Clear: the list goes, every project stays.
    click(page.lblClearAll);
    EXPECT_TRUE(page.g_ListRecentHistory.isEmpty());
    // Clearing removes the list file itself and does not leave an empty one behind.
    EXPECT_FALSE(QFileInfo::exists(recent()));
    for (const QString& f : {projects + "p0.pve", projects + "Holiday.pve", projects + "p0-副本.pve"})
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(page.panelEmpty->isVisible());
    EXPECT_EQ(page.lblEmpty->text(), TStartPage::Text("lblEmptyWorks"));
}

TEST_F(Pages, ClassicOpenOfAVanishedProjectIsToldAndItsRowGoes) {
    const QStringList works = makeProjects(2);
    pj::WriteProjectList(recent(), works);
    BoxAnswerer boxes;
    TfrmStartGuide page(nullptr, ctx);
    page.setModal(false);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    click(page.btnWorks);
    // Removed after the page has listed it, so the row still stands and the loss is noticed only
    // on opening.
    QFile::remove(works[1]);
    click(rowOf(page.g_ListRecentHistory.first())->btnOpen);
    // Compared as a whole list, so exactly one box may have come up.
    EXPECT_EQ(boxes.texts, QStringList({TStartPage::Text("lblTipsText")}));
    EXPECT_FALSE(page.m_bRet);
    ASSERT_EQ(page.g_ListRecentHistory.size(), 1);
    EXPECT_EQ(lines(recent()), QStringList({works[0]}));
    click(rowOf(page.g_ListRecentHistory.first())->btnOpen);
    // The failed attempt leaves the page usable: the remaining row still opens, and only now do
    // m_bRet and projectFile report a choice.
    EXPECT_TRUE(page.m_bRet);
    EXPECT_EQ(page.projectFile, works[0]);
}

TEST_F(Pages, TabbedPageHistoryAspectsAndTabs) {
    const QStringList works = makeProjects(3);
    pj::WriteProjectList(recent(), works);
    BoxAnswerer boxes;
    {
        TfrmStartGuideWithTools page(nullptr, ctx);
        page.setModal(false);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        ASSERT_EQ(page.g_ListRecentHistoryWithTools.size(), 3);
        TImageHistory* newest = page.g_ListRecentHistoryWithTools.first();
        EXPECT_EQ(newest->strDisplayText(), "p2");
        EXPECT_EQ(newest->size(), QSize(page.sScrollBoxHistory->width() - 10, 38));
        // 48 is the card's height of 38 plus a gap of 10.
        EXPECT_EQ(page.g_ListRecentHistoryWithTools.at(1)->y(), 48);
        EXPECT_TRUE(page.btnClearAll->isVisible());

        // A vanished project: told, its line goes, the file system is not touched otherwise.
        QFile::remove(works[2]);
        // This page opens a project by a double click on its card, where the classic page uses a
        // row button. The newest pointer is not used after this, as its card has left the list.
        QTest::mouseDClick(newest, Qt::LeftButton, {}, QPoint(20, 10));
        EXPECT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(page.g_ListRecentHistoryWithTools.size(), 2);
        EXPECT_EQ(lines(recent()), works.mid(0, 2));

        // Tabs cross-fade to the tools and back.
        click(page.btnTools);
        EXPECT_TRUE(page.isSwitching());
        EXPECT_TRUE(page.pnAnimation->isVisible());
        // The panels are checked only once the fade has ended; while it runs, the animation panel
        // is in view.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isSwitching(); }, 3000));
        EXPECT_TRUE(page.pnVideoTools->isVisible());
        EXPECT_FALSE(page.pnVideoEdit->isVisible());
        EXPECT_EQ(page.toolTiles.size(), 5);
        QList<int> ran;
        // Takes the place of starting a tool, so that a click on a tile only notes the code it
        // asks for.
        page.runTool = [&](int code) { ran << code; };
        click(page.toolTiles[1]);
        EXPECT_EQ(ran, QList<int>({sp::kToolSplit}));
        click(page.btnEdit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isSwitching(); }, 3000));
        EXPECT_TRUE(page.pnVideoEdit->isVisible());

        // Clear: the list file goes, the projects stay.
        click(page.btnClearAll);
        EXPECT_FALSE(QFileInfo::exists(recent()));
        EXPECT_TRUE(QFileInfo::exists(works[0]));
        EXPECT_TRUE(page.lblNoFile->isVisible());
        EXPECT_FALSE(page.btnClearAll->isVisible());

        // 6:7 from the aspect menu.
        click(page.aspectTiles[3]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.popMore->isVisible(); }, 3000));
        // The entry is picked by position, so its object name is checked before it is triggered; a
        // reordered menu fails there and not with a puzzling aspect code.
        QAction* sixSeven = page.popMore->actions().at(2);
        EXPECT_EQ(sixSeven->objectName(), "popAspect6_7");
        sixSeven->trigger();
        EXPECT_TRUE(page.m_bRet);
        EXPECT_EQ(page.aspectRatio, 5);
        // An aspect choice sets m_bRet but names no project, which tells a new project from an
        // opened one.
        EXPECT_TRUE(page.projectFile.isEmpty());
    }
    // Every aspect tile: its code.
    for (int i = 0; i < 3; ++i) {
        // Each tile gets a fresh page, because m_bRet stays set after a choice and would hide a
        // tile that does nothing.
        TfrmStartGuideWithTools page(nullptr, ctx);
        page.setModal(false);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        click(page.aspectTiles[i]);
        EXPECT_TRUE(page.m_bRet);
        EXPECT_EQ(page.aspectRatio, i);
    }
}

TEST_F(Pages, FirstRunInstallsTheSampleOnce) {
    // The sample folder and the first-run flag must be set before the page is built. No list file
    // exists here, so the single card can only be the installed sample, and its path shows that
    // the copy under saveDir is listed, not the source.
    ctx.sampleDir = tmp.filePath("program/Sample file/");
    writeProject(ctx.sampleDir + "示例.pve", 3000000);
    ctx.bFirstRun = true;
    TfrmStartGuideWithTools page(nullptr, ctx);
    page.setModal(false);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(page.g_ListRecentHistoryWithTools.size(), 1);
    EXPECT_EQ(page.g_ListRecentHistoryWithTools.first()->strHistoryFilePath,
              ctx.saveDir + "Sample file/示例.pve");
    EXPECT_EQ(page.g_ListRecentHistoryWithTools.first()->strDisplayText(), "示例");
}

// The sample keeps the file name it shipped with; the list names it in the language in use.
TEST_F(Pages, TheSampleIsNamedInTheLanguageInUse) {
    ctx.sampleDir = tmp.filePath("program/Sample file/");
    writeProject(ctx.sampleDir + "示例.pve", 3000000);
    ctx.bFirstRun = true;
    g_strLangFile = ProgramDataDir() + "Lang/English.ini";
    // A failed ASSERT leaves the test at once; the guard resets the global on that way out too.
    const auto restore = qScopeGuard([] { g_strLangFile.clear(); });
    TfrmStartGuideWithTools page(nullptr, ctx);
    page.setModal(false);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(page.shownHistory().size(), 1);
    EXPECT_EQ(page.shownHistory().first()->strHistoryFilePath, ctx.saveDir + "Sample file/示例.pve");
    EXPECT_EQ(page.shownHistory().first()->strDisplayText(), "Sample");
    // A change of language renames it at once.
    g_strLangFile = ProgramDataDir() + "Lang/Chinese(Simplified).ini";
    page.ReloadTexts();
    // The list is fetched again after the reload, as the cards may have been rebuilt, and it must
    // still hold the sample once.
    ASSERT_EQ(page.shownHistory().size(), 1);
    EXPECT_EQ(page.shownHistory().first()->strDisplayText(), "示例");
}

// The tabbed page's history cards answer the mouse: under the cursor a card shows its function
// icon (a visible mark, not the ground's colour) and its hint; a single click keeps the mark and
// shows the hint at once; only a double click opens.
TEST_F(Pages, HistoryCardsShowHoverAndClick) {
    // The mark is a skin picture: the card gets the pictures the program ships, as in the editor.
    const QString keptSkin = g_strImagesDir;
    g_strImagesDir = ProgramDataDir() + QStringLiteral("Images/");
    const auto restoreSkin = qScopeGuard([&] { g_strImagesDir = keptSkin; });
    // Without this picture the mark could not be drawn, and the pixel counts below would fail for
    // a reason that has nothing to do with hovering.
    ASSERT_TRUE(QFileInfo::exists(g_strImagesDir + QStringLiteral("StartGuide/2.9.0.0/ico_cd.png")));
    InstallHintWindow();
    const QStringList works = makeProjects(2);
    pj::WriteProjectList(recent(), works);
    TfrmStartGuideWithTools page(nullptr, ctx);
    page.setModal(false);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(page.shownHistory().size(), 2);
    TImageHistory* card = page.shownHistory().first();
    const QRect icon(card->width() - 20, (card->height() - 16) / 2, 16, 16);
    // Counts the pixels of the icon's square that are clearly blue. White and grey do not count,
    // since their blue does not exceed their red by more than 60. The square has 256 pixels, and
    // more than 20 are asked for, so a thin or smoothed drawing passes.
    auto accentIn = [&](const QImage& img) {
        int marked = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                marked += c.blue() > 150 && c.blue() > c.red() + 60; // the accent blue
            }
        return marked;
    };
    QEvent leave(QEvent::Leave); // wherever the test's cursor stands, the card starts without it
    QApplication::sendEvent(card, &leave);
    const QImage before = card->grab().toImage();
    EXPECT_EQ(accentIn(before), 0) << "no mark without the cursor";

    QTest::mouseMove(card, QPoint(30, 10));
    // The enter event is also sent directly, so that the hover state does not depend on the
    // platform turning the simulated move into one.
    QEnterEvent enter(QPointF(30, 10), card->mapToGlobal(QPointF(30, 10)),
                      card->mapToGlobal(QPointF(30, 10)));
    QApplication::sendEvent(card, &enter);
    const QImage hovered = card->grab().toImage();
    EXPECT_GT(accentIn(hovered), 20) << "the card under the cursor shows its mark";
    EXPECT_EQ(card->toolTip(), card->strDisplayText());

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_TRUE(QTest::qWaitFor([] { return CurrentHintWindow() && CurrentHintWindow()->isVisible(); }, 3000))
        << "a click shows the card's hint";
    EXPECT_GT(accentIn(card->grab().toImage()), 20) << "the mark stays after the click";
    EXPECT_FALSE(page.m_bRet) << "a single click opens nothing";
    // Pictures are saved only when the variable names a folder; no check depends on them.
    if (const QString shots = qEnvironmentVariable("VANTELO_SHOTS_DIR"); !shots.isEmpty()) {
        before.save(QDir(shots).filePath("card-normal.png"));
        hovered.save(QDir(shots).filePath("card-hover.png"));
        page.grab().save(QDir(shots).filePath("tabbed-page-after-click.png"));
        QTest::qWait(300);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QDir(shots).filePath("screen-after-click.png"));
    }
    QTest::mouseDClick(card, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_TRUE(page.m_bRet);
    EXPECT_EQ(page.projectFile, works[1]);
}

// The tabbed page has no drafts tab: drafts are listed with the works, the one just closed on
// top; opening a vanished draft drops its line from the drafts list; clearing empties both lists.
TEST_F(Pages, TabbedPageListsTheDraftsWithTheWorks) {
    BoxAnswerer boxes;
    const QStringList works = makeProjects(2);
    pj::WriteProjectList(recent(), works);
    // The drafts were written later than the works: the works an hour ago, the second after the first.
    for (int i = 0; i < works.size(); ++i) {
        // Sets the works' times to 3600 and 3599 seconds ago, while the drafts keep the time they
        // are written, so the order by time is fixed. setFileTime() needs an open file, and
        // ReadWrite opens it without emptying it.
        QFile f(works[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) &&
                    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600 + i),
                                  QFileDevice::FileModificationTime));
    }
    const QStringList drafts = makeProjects(2, "untitled");
    // works[0] stands in both lists on purpose. The name of the local list hides the fixture's
    // drafts(), hence the full call for the file's path.
    pj::WriteProjectList(pj::DraftListFile(ctx.configDir), QStringList{drafts[0], drafts[1], works[0]});
    TfrmStartGuideWithTools page(nullptr, ctx);
    page.setModal(false);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QStringList shown;
    for (TImageHistory* t : page.shownHistory())
        shown << t->strHistoryFilePath;
    EXPECT_EQ(shown, QStringList({drafts[1], drafts[0], works[1], works[0]}))
        << "a work listed as draft: once";
    EXPECT_EQ(page.g_ListDraftHistoryWithTools.size(), 2);
    EXPECT_EQ(page.g_ListRecentHistoryWithTools.size(), 2);
    EXPECT_EQ(page.shownHistory().at(1)->y(), 48) << "one list, one card under the other";

    QFile::remove(drafts[1]);
    QTest::mouseDClick(page.shownHistory().first(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(boxes.texts.size(), 1);
    // Only the vanished draft's line goes. works[0] keeps its line here although the page shows it
    // among the works.
    EXPECT_EQ(lines(pj::DraftListFile(ctx.configDir)), QStringList({drafts[0], works[0]}));
    EXPECT_EQ(page.shownHistory().size(), 3);

    QTest::mouseDClick(page.shownHistory().first(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(page.m_bRet);
    EXPECT_EQ(page.projectFile, drafts[0]);

    click(page.btnClearAll);
    EXPECT_FALSE(QFileInfo::exists(recent()));
    EXPECT_FALSE(QFileInfo::exists(pj::DraftListFile(ctx.configDir)));
    EXPECT_TRUE(page.shownHistory().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(drafts[0])) << "the projects stay";
}

// On the tabbed page a click on a tab's caption switches to that tab, as a click on its picture
// does; Esc leaves the page standing (it is left by a choice or its close button); the English
// "Open from folder" button is wide enough for its caption.
TEST_F(Pages, TabbedPageCaptionsSwitchTabsAndEscKeepsThePage) {
    TfrmStartGuideWithTools page(nullptr, ctx);
    page.setModal(false);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Clicks what lies on top at the caption's centre, as a user would, instead of sending the
    // event to the caption itself. An ASSERT that fails in here leaves just the lambda, and the
    // test runs on.
    auto clickOn = [&](QWidget* caption) {
        const QPoint at = page.mapFromGlobal(caption->mapToGlobal(caption->rect().center()));
        QWidget* hit = page.childAt(at);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&page, at));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isSwitching(); }, 3000));
    };
    clickOn(page.lblFunction_Tools);
    EXPECT_TRUE(page.pnVideoTools->isVisible());
    EXPECT_FALSE(page.pnVideoEdit->isVisible());
    clickOn(page.lblFunction_VideoEdit);
    EXPECT_TRUE(page.pnVideoEdit->isVisible());
    EXPECT_FALSE(page.pnVideoTools->isVisible());

    QTest::keyClick(&page, Qt::Key_Escape);
    // Esc makes a plain QDialog reject and hide. A result of 0 would also follow from that, so
    // visibility is the check that tells the two apart.
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(page.m_bRet);
    EXPECT_EQ(page.result(), 0);

    for (const char* language : {"English.ini", "Chinese(Simplified).ini"}) {
        SCOPED_TRACE(language);
        // Set before the page is built: this page is neither shown nor reloaded, so its caption
        // comes from the constructor.
        g_strLangFile = ProgramDataDir() + "Lang/" + language;
        TfrmStartGuideWithTools named(nullptr, ctx);
        TRdImageButton* open = named.btnOpenPorject;
        // An empty caption would fit any button and make the width check pass for nothing.
        ASSERT_FALSE(open->Caption().isEmpty());
        EXPECT_LE(open->CaptionLeft() + QFontMetrics(open->Font()).horizontalAdvance(open->Caption()),
                  open->width());
    }
    g_strLangFile.clear();
}

} // namespace PagesTest_cpp
