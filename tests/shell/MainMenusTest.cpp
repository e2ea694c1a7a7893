// The main window's menus as a user drives them on the offscreen platform: the menu
// button opens the menu bar, a click on an item runs its command and closes the menus,
// disabled items run nothing, the recent projects, the clip context menu, the "more"
// menu, the links, the tool bar and the shortcuts that run menu commands.
#include "shell/MainMenus.h"
#include "core/DataPaths.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/ProductInfo.h"
#include "shell/AboutFrm.h"
#include "shell/KeyRouting.h"
#include "shell/MainFrm.h"
#include "shell/MenuCommands.h"
#include "shell/MoreList.h"
#include "shell/NeighbourServices.h"
#include "shell/Satellites.h"
#include "shell/StartWindowAnswerer.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/SetTimeFrm.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "timeline/UndoCellPool.h"
#include "widgets/DateTime2009.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/RdImageButton.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace MainMenusTest_cpp {

using menus::Command;
using menus::MenuId;

namespace {

// A case's own copy of the pattern clip, which is made once per build folder.
bool copySharedClip(const std::string& path) {
    // The shared clip may have failed to build, so its ok flag is read first. QFile::copy does not
    // overwrite, so the target path must not exist yet; callers assert on the result because the
    // rest of their test needs the file.
    const vetest::TestMedia& shared = vetest::testMedia();
    return shared.ok && QFile::copy(QString::fromStdString(shared.clip), QString::fromStdString(path));
}

// The shortcut text of an item: after the tab, without the padding that aligns it right.
QString shortcutOf(const QAction* a) {
    // A null action and an item without a tab both give -1 here and therefore an empty string, so
    // a comparison with an expected shortcut fails instead of crashing.
    const int tab = a ? a->text().indexOf(QLatin1Char('\t')) : -1;
    if (tab < 0)
        return {};
    QString s = a->text().mid(tab + 1);
    // U+200A is the hair space used as padding. Stripping the leading ones lets a test compare the
    // bare text, such as Ctrl+Z, whatever width the menu was padded to.
    while (s.startsWith(QChar(0x200A)))
        s.remove(0, 1);
    return s;
}

// Every shortcut column text of the menu is (within one padding step) as wide as the
// widest, so all of them end at the column's right edge.
void expectShortcutsRightAligned(QMenu* m) {
    // Widths are measured in the menu's own font and with the padding included, since the padding
    // is what makes a short shortcut as wide as a long one.
    const QFontMetrics fm(m->font());
    // Padding can only be added in whole hair spaces, so a text may miss the widest by up to one
    // of them. The floor of 2 pixels keeps the tolerance usable where the font reports a hair
    // space as 0 or 1 pixel wide.
    const int step = std::max(2, fm.horizontalAdvance(QChar(0x200A)));
    int widest = 0, count = 0;
    for (QAction* a : m->actions())
        if (const int tab = a->text().indexOf(QLatin1Char('\t')); tab >= 0)
            widest = std::max(widest, fm.horizontalAdvance(a->text().mid(tab + 1)));
    // The widest text above is taken over hidden items too, while this pass checks visible ones. A
    // visible item must therefore line up even with a hidden item that is wider.
    for (QAction* a : m->actions())
        if (const int tab = a->text().indexOf(QLatin1Char('\t')); tab >= 0 && a->isVisible()) {
            ++count;
            EXPECT_LE(std::abs(widest - fm.horizontalAdvance(a->text().mid(tab + 1))), step)
                << a->objectName().toStdString();
        }
    // With one shortcut or none the width comparison would pass without proving anything, so at
    // least two visible ones are required.
    EXPECT_GT(count, 1);
}

// Fixture that gives each test a fresh main window already in its editing state, together with its
// menus. Commands, the link opener and the language file are global, so SetUp and TearDown reset
// them to keep one test from reaching into the next.
struct MainMenusTest : ::testing::Test {
    void SetUp() override {
        EnsureTestApp();
        // The language test leaves this global pointing at English.ini. Clearing it before the
        // window is built stops that choice from carrying over into tests that expect Chinese
        // captions.
        g_strLangFile.clear();
        // The answerer is in place before the window is constructed, and TearDown drops it after
        // the window has been deleted, so it covers the window's whole life.
        answerer = std::make_unique<StartWindowAnswerer>();
        w = new TfrmMain(QStringList());
        CreateSatelliteWindows(w);
        w->show();
        // The window reaches editing through the event loop, so the wait lets events run for up to
        // 10 seconds. A failed ASSERT here skips the test body, but TearDown still runs and so
        // must not rely on menus being set.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
        ASSERT_TRUE(activateAndWait(w));
        menus = w->mainMenus();
        ASSERT_TRUE(menus);
    }
    void TearDown() override {
        // Handlers set by tests capture locals of the test body by reference, and those are gone
        // by now. The loop replaces the handlers for codes 0 to About with empty ones before the
        // window is closed; a command numbered after About would need the loop extended.
        for (int c = 0; c <= int(Command::About); ++c)
            SetMenuCommand(Command(c), {});
        // The link opener has the same lifetime problem: the lambdas given to it write into a list
        // local to the test.
        SetLinkOpener({});
        // A test that stopped at a failed ASSERT may have left a popup open, so the menus are
        // closed before their window goes away.
        for (QMenu* m : w->findChildren<QMenu*>())
            m->close();
        // The window goes through its own exit command first and is deleted after that; the order
        // matters because the handler is a member of the window.
        w->popFile_ExitAppClick(w->popFile_ExitApp);
        delete w;
        answerer.reset();
    }
    // Opens a menu at the window's top-left and waits until it shows.
    bool open(QMenu* m) {
        // popup returns at once, unlike exec, so the test keeps control and has to wait for the
        // menu to show. The result tells callers whether it is up; click needs that, as it aims at
        // the item's place in the menu.
        m->popup(w->mapToGlobal(QPoint(40, 40)));
        return QTest::qWaitFor([m] { return m->isVisible(); }, 5000);
    }
    void click(QMenu* m, QAction* a) {
        // The click goes to the menu widget at the centre of the item, the way a mouse would hit
        // it, so a disabled item is really put to the test. Calling trigger on the action would
        // skip the menu's own mouse handling.
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
    }
    // A 2 s tile of the given kind for the 160 × 120 pattern clip at clip, its sound track told
    // or left unsaid.
    static tl::MaterialTile patternTile(int type, const std::string& clip, bool withSound = true) {
        tl::MaterialTile t;
        t.FnType = type;
        // Times on the timeline are in microseconds, so 2 s is 2000000.
        t.FAddVideoInfo.nTotalTime = 2000000;
        t.FAddVideoInfo.strPath = t.strMaterialPath = QString::fromStdString(clip);
        t.FAddVideoInfo.nWidth = 160;
        t.FAddVideoInfo.nHeight = 120;
        // When withSound is false the field keeps the default of MaterialTile, which stands for a
        // tile whose sound track has not been determined.
        if (withSound)
            t.FAddVideoInfo.bHasAudioTrack = -1;
        return t;
    }

    // Being a member, this is constructed before SetUp runs and destroyed after TearDown, so the
    // window does its reading and writing of user files, Recently.ini among them, while the
    // isolation is in force.
    IsolatedUserFolders folders;
    std::unique_ptr<StartWindowAnswerer> answerer;
    // Owned by the fixture and deleted in TearDown. The menus pointer below is borrowed from the
    // window and must not be used once the window is gone.
    TfrmMain* w = nullptr;
    menus::MainMenus* menus = nullptr;
};

} // namespace

// Follows one command from the menu button to its handler: bar, File drop-down, item, command, and
// then the closing of both menus. The button's pressed look is checked along the way because it
// has to mirror whether the bar is open.
TEST_F(MainMenusTest, MenuButtonOpensTheBarAndAClickRunsTheCommand) {
    int saveAs = 0;
    // The counting handler takes the place of the real save-as, so the click can be observed
    // without a file dialog coming up.
    SetMenuCommand(Command::SaveAs, [&](const QVariant&) { ++saveAs; });

    w->imgMenu_FileMenuClick();
    QMenu* bar = menus->menuBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));
    EXPECT_TRUE(w->imgMenu_FileMenu->isDown()) << "the button shows the open menu";
    const QStringList entries = [&] {
        QStringList l;
        for (QAction* a : bar->actions())
            l << a->objectName();
        return l;
    }();
    // Object names identify the entries independently of the language; the caption is checked
    // separately on the next line.
    EXPECT_EQ(entries, QStringList({"lbl_File", "lbl_Edit", "lbl_View", "lbl_Help"}));
    EXPECT_EQ(bar->actions().at(0)->text(), QStringLiteral("文件")) << "captions from the language file";

    // A click on the File entry opens its drop-down beside the bar.
    QMenu* file = menus->menu(MenuId::File);
    click(bar, bar->actions().at(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 5000));
    // Items are looked up by menu and object name. The null check comes before any use because
    // findItem is what would reveal a renamed item.
    QAction* saveAsItem = menus->findItem(MenuId::File, "lbl_ExistProject_Left");
    ASSERT_TRUE(saveAsItem);
    EXPECT_EQ(shortcutOf(saveAsItem), QStringLiteral("Shift+Ctrl+S"));
    expectShortcutsRightAligned(file);
    click(file, saveAsItem);
    EXPECT_EQ(saveAs, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible() && !file->isVisible(); }, 5000))
        << "the menus close";
    EXPECT_FALSE(w->imgMenu_FileMenu->isDown());

    // The button closes an open bar and opens it again.
    w->imgMenu_FileMenuClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));
    // The same call that opened the bar now has to close it, which shows that the button toggles
    // according to the bar's present state.
    w->imgMenu_FileMenuClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 5000));
}

// Starts from the empty project that SetUp leaves, where packing, playing, stopping and stepping
// have nothing to work on. A disabled look alone is not enough, so the packing item is also
// clicked and its handler must stay untouched.
TEST_F(MainMenusTest, DisabledItemsRunNothing) {
    int packs = 0;
    SetMenuCommand(Command::CompressProject, [&](const QVariant&) { ++packs; });
    QMenu* file = menus->menu(MenuId::File);
    ASSERT_TRUE(open(file));
    QAction* pack = menus->findItem(MenuId::File, "lbl_ArchiveProject_Left");
    ASSERT_TRUE(pack);
    EXPECT_FALSE(pack->isEnabled()) << "an empty project cannot be packed";
    click(file, pack);
    // Were the command queued instead of called directly, it would run here. Without this step a
    // count of zero could just mean it had not run yet.
    QApplication::processEvents();
    EXPECT_EQ(packs, 0);
    file->close();

    // The empty project's View menu: nothing to play, nothing to stop.
    QMenu* view = menus->menu(MenuId::View);
    ASSERT_TRUE(open(view));
    for (const char* name :
         {"lbl_Play_Left", "lbl_StopPlay_Left", "lbl_BackFrame_Left", "lbl_NextEditPos_Left"})
        EXPECT_FALSE(menus->findItem(MenuId::View, name)->isEnabled()) << name;
    // Full screen does not depend on there being content, so it is the counter-check that the View
    // menu is not disabled as a whole.
    EXPECT_TRUE(menus->findItem(MenuId::View, "lbl_FullScreen_Left")->isEnabled());
    // The key's name is translated along with the captions: the space bar appears as the Chinese
    // word.
    EXPECT_EQ(shortcutOf(menus->findItem(MenuId::View, "lbl_Play_Left")), QStringLiteral("空格"));
    view->close();
}

// The argument handed to NewProject is an aspect code, not the item's position. The first item
// passes 1 and the second 0, so reordering the menu must keep each item's code with it. Code 3 is
// the one the square item leaves in m_nAspectRatio when no handler is set.
TEST_F(MainMenusTest, NewProjectItemsPassTheirAspectCodes) {
    QList<int> codes;
    SetMenuCommand(Command::NewProject, [&](const QVariant& a) { codes << a.toInt(); });
    QMenu* sub = menus->menu(MenuId::NewProject);
    for (int i = 0; i < 6; ++i) {
        // Running a command closes the menu, so it is opened anew for each of the six items.
        ASSERT_TRUE(open(sub));
        click(sub, sub->actions().at(i));
        QApplication::processEvents();
    }
    EXPECT_EQ(codes, QList<int>({1, 0, 2, 4, 3, 5}));
}

// The history file lists projects oldest first, while the menu shows the newest first and leaves
// out files that no longer exist. Written as a, gone, b, it has to come out as b, then a.
TEST_F(MainMenusTest, RecentProjectsNewestFirstAndOpenedByClick) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pve"), b = dir.filePath("b.pve");
    // These two files must really exist, because entries are checked against the disk; gone.pve is
    // deliberately never created.
    writeTextFile(a, "{}");
    writeTextFile(b, "{}");
    {
        QFile f(GetConfigDir() + "Recently.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The history is written as UTF-16 little endian with a byte order mark and CRLF line
        // ends, so the test also covers the reading of that encoding.
        QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        f.write(enc(a + "\r\n" + dir.filePath("gone.pve") + "\r\n" + b + "\r\n"));
    }
    QString opened;
    SetMenuCommand(Command::OpenRecent, [&](const QVariant& p) { opened = p.toString(); });
    int cleared = 0;
    SetMenuCommand(Command::ClearRecent, [&](const QVariant&) { ++cleared; });

    // Opening the bar starts the check; the sub-menu shows its answer.
    w->imgMenu_FileMenuClick();
    QMenu* recent = menus->menu(MenuId::RecentProjects);
    ASSERT_TRUE(open(recent));
    // The answer of the check arrives through the event loop, possibly after the sub-menu is
    // already showing, hence the wait on the item count. Three is the clear-history item plus the
    // two projects that exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent->actions().size() == 3; }, 5000));
    EXPECT_EQ(recent->actions().at(0)->objectName(), QStringLiteral("lbl_ClearHistory_Left"));
    EXPECT_EQ(recent->actions().at(1)->text(), QStringLiteral("1  ") + b);
    // Numbers are given after the missing file has been dropped: a was first of three lines in the
    // file and is number 2 in the menu, not 3. The path after the number is the full one.
    EXPECT_EQ(recent->actions().at(2)->text(), QStringLiteral("2  ") + a);
    click(recent, recent->actions().at(2));
    EXPECT_EQ(opened, a);

    // The handler above only recorded the path and left the history alone, so the list is
    // unchanged and the clear item is still at position 0.
    ASSERT_TRUE(open(recent));
    click(recent, recent->actions().at(0));
    EXPECT_EQ(cleared, 1);
    for (QMenu* m : w->findChildren<QMenu*>())
        m->close();
}

// The product file supplies the link targets, and a target is opened only if it is a web address.
// One good address and one path to a local program are put in, and both items must still open
// something.
TEST_F(MainMenusTest, HelpItemsOpenOnlyWebAddresses) {
    QList<QUrl> opened;
    SetLinkOpener([&](const QUrl& u) {
        opened << u;
        // Returning true reports the link as opened, while nothing leaves the test.
        return true;
    });
    QTemporaryDir dir;
    const QString saved = g_strProductIni;
    g_strProductIni = dir.filePath("Product.ini");
    writeTextFile(g_strProductIni, "[Product]\nProductHomePage=https://home.example.org/\n"
                                   "ProductFeedBack=/usr/bin/xterm\n");
    QMenu* help = menus->menu(MenuId::Help);
    ASSERT_TRUE(open(help));
    click(help, menus->findItem(MenuId::Help, "lbl_HomePage_Left"));
    ASSERT_TRUE(open(help));
    click(help, menus->findItem(MenuId::Help, "lbl_Problem_Left"));
    // The global path is put back before the assertion on the count, since a failed ASSERT would
    // leave the function at that point and pass the temporary path on to later tests.
    g_strProductIni = saved;
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl("https://home.example.org/"));
    // Only the scheme is compared, so the built-in fall-back address can change without touching
    // this test.
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("https")) << "the program is refused for the fall-back";
}

// Sends the context-menu event to an empty timeline and checks how the popup presents commands
// that have nothing to act on: undo is disabled, while the clip commands are hidden altogether.
TEST_F(MainMenusTest, ContextMenuOfTheTimelineInTheLightLook) {
    QWidget* viewport = w->sbOption->viewport();
    // The point lies 5 pixels in from the lower left corner. The event carries it twice, in
    // viewport coordinates for deciding what was hit and in screen coordinates for placing the
    // popup.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, viewport->height() - 5),
                        viewport->mapToGlobal(QPoint(5, viewport->height() - 5)));
    QApplication::sendEvent(viewport, &e);
    QMenu* pop = menus->popOption();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pop->isVisible(); }, 5000));
    EXPECT_TRUE(pop->styleSheet().contains(menus::ColourName(menus::kPopupSelectedColour)));
    EXPECT_EQ(menus::ColourName(menus::kPopupSelectedColour), QStringLiteral("#1273E4"));
    // Items of the timeline popup belong to none of the main menus, so they are looked up under
    // MenuId::None.
    auto item = [&](const char* name) { return menus->findItem(MenuId::None, name); };
    ASSERT_TRUE(item("popOption_Reback"));
    EXPECT_EQ(shortcutOf(item("popOption_Reback")), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(shortcutOf(item("popOption_Delete")), QStringLiteral("Del"));
    expectShortcutsRightAligned(menus->popOption());
    EXPECT_FALSE(item("popOption_Reback")->isEnabled()) << "nothing to undo";
    EXPECT_FALSE(item("popOption_Delete")->isVisible()) << "nothing selected";
    EXPECT_FALSE(item("popOption_Edit")->isVisible());
    EXPECT_TRUE(item("popOption_SelectedAll")->isVisible());
    EXPECT_FALSE(item("popOption_FreezeFrame")->isVisible());
    pop->close();
}

// Covers the other ways to a command besides the main menus: the "more" menu, the tool bar buttons
// and the keyboard table.
TEST_F(MainMenusTest, MoreMenuToolBarAndShortcuts) {
    QStringList more;
    for (QAction* a : w->popShowMore->actions())
        more << a->objectName();
    EXPECT_EQ(more, QStringList({"popShowMore_Pellan_Contact", "popShowMore_Pellan_ReportBug",
                                 "popShowMore_Pellan_Homepage", "popShowMore_Pellan_Lang",
                                 "popShowMore_About", "popShowMore_QQGroup", "popShowMore_Survey"}));
    QList<QUrl> opened;
    SetLinkOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    // The action is triggered directly because the menu is not open here, and an item can only be
    // clicked in a menu that shows.
    for (QAction* a : w->popShowMore->actions())
        if (a->objectName() == QLatin1String("popShowMore_QQGroup"))
            a->trigger();
    ASSERT_EQ(opened.size(), 1);
    // The prefix http accepts both http and https.
    EXPECT_TRUE(opened[0].scheme().startsWith(QStringLiteral("http")));

    // The tool bar: hints with the shortcuts; nothing to undo, nothing selected.
    EXPECT_TRUE(w->btnReback->toolTip().endsWith(QStringLiteral(" (Ctrl+Z)")))
        << w->btnReback->toolTip().toStdString();
    EXPECT_TRUE(w->btnRemove->toolTip().endsWith(QStringLiteral(" (Del)")));
    for (TRdImageButton* b :
         {w->btnReback, w->btnRecover, w->btnRemove, w->btnEdit, w->btnSplit, w->btnFreezeFrame}) {
        ASSERT_TRUE(b);
        EXPECT_EQ(b->parentWidget(), w->pnOptionBtn);
        EXPECT_FALSE(b->Enabled()) << b->objectName().toStdString();
    }

    // Shortcuts run the menu commands.
    int saveAs = 0;
    SetMenuCommand(Command::SaveAs, [&](const QVariant&) { ++saveAs; });
    // The keyboard has its own command list, keys::Command, distinct from menus::Command. The
    // handler set for the menu command must be reached through it, and the result says that the
    // shortcut found something to run.
    EXPECT_TRUE(RunShortcutCommand(keys::Command::SaveAs));
    EXPECT_EQ(saveAs, 1);
    // These are merely looked up and not run; the test wants to know that each shortcut is
    // connected, without changing the timeline.
    for (keys::Command k :
         {keys::Command::Undo, keys::Command::Redo, keys::Command::Copy, keys::Command::Paste,
          keys::Command::Cut, keys::Command::DeleteTimelineItems, keys::Command::Split})
        EXPECT_TRUE(HasShortcutCommand(k)) << keys::CommandName(k).toStdString();
}

// Drives selection, splitting off the sound, undo and delete through the real menus on a real
// clip. Each step builds on the state the one before it left, so the order of the blocks matters.
TEST_F(MainMenusTest, EditingCommandsOnARealClipThroughTheMenus) {
    vetest::TempDir tmp;
    const std::string clip = tmp.file("clip.mp4");
    ASSERT_TRUE(copySharedClip(clip));
    const tl::MaterialTile t = patternTile(Material_TYPE_VIDEO, clip);
    // The seek position is a global that outlives a test, so it is set before the clip is added.
    g_nSeekTime = 0;
    TTimelineView* view = w->sbOption;
    TImageVideo* item = view->editor().AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
    ASSERT_TRUE(item);
    // The rows are laid out before the clip's Left, Top, Width and Height are read for the click
    // point below.
    view->ReposeTimeLineItem();
    // Counts the clips over the rows of one type, so it does not matter how many rows the clips
    // are spread over. A row may have no item list yet, which counts as nothing.
    const auto rowItems = [](int type) {
        int n = 0;
        for (PTimeLineItem r : *g_ListItem)
            if (r->nType == type && r->lstItem)
                n += int(r->lstItem->size());
        return n;
    };
    ASSERT_EQ(rowItems(Material_TYPE_VIDEO), 1);

    // A right click on the clip selects it and offers its commands.
    view->editor().UnSelectedVideoTimeLineItem(nullptr);
    // The selection lives in two places, the flag on each clip and this global pointer. Both are
    // cleared so that the selection seen afterwards can only come from the right click.
    g_SelectVideoTimeLineItem = nullptr;
    // Clip positions are in the coordinates of the scrolled content, and the event wants viewport
    // coordinates, so the scroll offsets are taken off. A clip at 100 that is 80 wide, scrolled by
    // 30, is hit at 100 + 40 - 30 = 110.
    const QPoint at(item->Left() + item->Width() / 2 - view->horizontalScrollBar()->value(),
                    item->Top() + item->Height() / 2 - view->verticalScrollBar()->value());
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &e);
    QMenu* pop = menus->popOption();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pop->isVisible(); }, 5000));
    EXPECT_EQ(g_SelectVideoTimeLineItem, item);
    EXPECT_TRUE(item->Selected());
    QAction* splitAudio = menus->findItem(MenuId::None, "popOption_SplitAudio");
    // The pointer comes first in the condition, so a missing item fails the assertion instead of
    // being dereferenced.
    ASSERT_TRUE(splitAudio && splitAudio->isVisible() && splitAudio->isEnabled());
    EXPECT_TRUE(menus->findItem(MenuId::None, "popOption_Delete")->isEnabled());
    EXPECT_TRUE(w->btnRemove->Enabled()) << "the tool bar follows the selection";
    click(pop, splitAudio);
    EXPECT_EQ(rowItems(Material_TYPE_MUSIC), 1) << "the sound went to a music row";
    EXPECT_TRUE(w->btnReback->Enabled());

    // Undo from the Edit menu takes the split back.
    QMenu* edit = menus->menu(MenuId::Edit);
    ASSERT_TRUE(open(edit));
    QAction* undo = menus->findItem(MenuId::Edit, "lbl_Reback_Left");
    ASSERT_TRUE(undo && undo->isEnabled());
    click(edit, undo);
    // Undo has to remove the music item that the split created, and at the same time make redo
    // available.
    EXPECT_EQ(rowItems(Material_TYPE_MUSIC), 0);
    EXPECT_TRUE(w->btnRecover->Enabled());

    // Delete from the Edit menu removes the selected clip in one undoable step.
    if (!item->Selected()) {
        // Whether the clip is still selected after the undo is left open here. Delete works on the
        // selection, so the flag and the global pointer are set together when it is not.
        item->SetSelected(true);
        g_SelectVideoTimeLineItem = item;
    }
    ASSERT_TRUE(open(edit));
    QAction* del = menus->findItem(MenuId::Edit, "lbl_Delete_Left");
    ASSERT_TRUE(del && del->isEnabled());
    click(edit, del);
    EXPECT_EQ(rowItems(Material_TYPE_VIDEO), 0);
    EXPECT_TRUE(w->btnReback->Enabled());
    // This time undo goes straight to the window's command function, the path without a menu. One
    // step must bring the clip back, which shows that the delete was recorded as a single step.
    w->OnMenuCommand(Command::Undo);
    EXPECT_EQ(rowItems(Material_TYPE_VIDEO), 1);
}

// TearDown empties the handlers, so here the window's own NewProject behaviour runs. The outcome
// is a project without a file name and without undo history that is still open for editing.
TEST_F(MainMenusTest, NewProjectWithoutItsHandlerStartsAnEmptyProjectOfTheAspect) {
    g_strProjectFile.clear();
    QMenu* sub = menus->menu(MenuId::NewProject);
    ASSERT_TRUE(open(sub));
    QAction* square = menus->findItem(MenuId::NewProject, "lbl_NewProject11_Left");
    ASSERT_TRUE(square);
    click(sub, square);
    // The square item's aspect code, 3, ends up in the window unchanged.
    EXPECT_EQ(w->m_nAspectRatio, 3);
    EXPECT_TRUE(g_strProjectFile.isEmpty());
    EXPECT_FALSE(w->sbOption->editor().CanUndo());
    EXPECT_TRUE(w->TimerSaveDraft()->isActive()) << "drafts keep being saved";
    EXPECT_TRUE(w->isEditing());
}

// The tool bar's set-time button: the typed length reaches the clip as one undo step.
TEST_F(MainMenusTest, SetTimeButtonAppliesTheTypedLength) {
    vetest::TempDir tmp;
    const std::string clip = tmp.file("clip.mp4");
    ASSERT_TRUE(copySharedClip(clip));
    tl::MaterialTile t = patternTile(Material_TYPE_VIDEO, clip, false);
    g_nSeekTime = 0;
    TTimelineView* view = w->sbOption;
    TImageVideo* item = view->editor().AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
    ASSERT_TRUE(item);
    // The clip is chosen through the global pointer alone; the Selected flag is not set in this
    // test.
    g_SelectVideoTimeLineItem = item;
    bool seen = false;
    // btnSetTimeClick stays in the dialog's modal loop until the dialog closes, so the code that
    // fills it in has to be queued beforehand.
    QTimer::singleShot(0, [&] { // the first pass of the loop is the dialog's
        auto* dialog = qobject_cast<TfrmSetTime*>(QApplication::activeModalWidget());
        // An ASSERT inside a lambda leaves just the lambda, not the test. The seen flag, set after
        // it, tells the outer code whether the dialog was really reached.
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_EQ(dialog->m_StartLineTime, nullptr) << "main-track clips only take a length";
        // The dialog takes milliseconds and the timeline keeps microseconds, so 1000 typed here is
        // expected as 1000000 below.
        dialog->m_LengthTime->SetTime(1000);
        dialog->btnOKClick();
    });
    w->btnSetTimeClick();
    EXPECT_TRUE(seen);
    EXPECT_EQ(item->VideoItemInfo().nEndTimeLine - item->VideoItemInfo().nStartTimeLine, 1000000);
    view->editor().btnRebackClick();
    // A single undo brings back the full 2 s of the tile.
    EXPECT_EQ(item->VideoItemInfo().nEndTimeLine - item->VideoItemInfo().nStartTimeLine, 2000000);
}

namespace {
// Reads a caption from the language file in force at the moment, so expectations built on it
// follow a change of language.
QString langText(const char* section, const char* key) {
    QString value;
    return ReadIniString(g_strLangFile, QString::fromLatin1(section), QString::fromLatin1(key), value);
}

// Runs the about command and looks at the modal about window while it is up, then closes
// it by its close button. Returns what was seen.
struct AboutSeen {
    // Set from isModal once a visible about window is found, so it stays false both when no window
    // came up and when one came up without being modal.
    bool shown = false;
    QWidget* owner = nullptr;
    bool layerUp = false;
    int layerAlpha = 0;
    QRect layerRect;
    QWidget* layerHost = nullptr;
    QImage ownerPicture; // the owner as it looks under the layer
    QString name, version, copyRight, agreement;
};
AboutSeen runAbout(TfrmMain* w) {
    AboutSeen seen;
    // The command blocks until the about window closes, so the inspection is queued first and runs
    // inside that modal loop. Capturing seen by reference is sound because this function cannot
    // return before the loop has ended.
    QTimer::singleShot(0, [&seen] {
        // The command does not hand out its window, so it is searched for among the top-level
        // widgets. Hidden about windows are passed over.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* about = qobject_cast<TfrmAbout*>(top);
            if (!about || !about->isVisible())
                continue;
            seen.shown = about->isModal();
            seen.owner = about->parentWidget();
            // The layer is a global that may not have been created yet, so each reading checks the
            // pointer and falls back to a neutral value.
            seen.layerUp = frmHalfTransLayer && frmHalfTransLayer->isVisible();
            seen.layerAlpha = frmHalfTransLayer ? frmHalfTransLayer->Alpha() : 0;
            seen.layerRect = frmHalfTransLayer ? frmHalfTransLayer->geometry() : QRect();
            seen.layerHost = frmHalfTransLayer ? frmHalfTransLayer->parentWidget() : nullptr;
            // grab renders the owner with the layer inside it but not the about window, which is a
            // window of its own. It must happen before the close button is clicked, as the layer
            // goes away with the about window.
            if (seen.owner)
                seen.ownerPicture = seen.owner->grab().toImage();
            seen.name = about->lblName->text();
            seen.version = about->lblVersion->text();
            seen.copyRight = about->lblCopyRight->text();
            seen.agreement = about->lblContect->text();
            QTest::mouseClick(about->btnFrmClose, Qt::LeftButton);
            if (about->isVisible()) // never leave the modal loop running
                about->reject();
        }
    });
    w->OnMenuCommand(Command::About);
    return seen;
}
} // namespace

// Checks who owns the about window, what the layer covers and which texts appear, first over the
// main window in Chinese and English and then over the start page. The language code, the language
// file and the product file are switched separately and put back after use.
TEST_F(MainMenusTest, AboutWindowIsModalOverTheDimmedOwner) {
    g_strLanguageCode = "zh-CN";
    const QString keepIni = g_strProductIni;
    g_strProductIni = ProgramDataDir() + QStringLiteral("Lang/ValdoProject_Product.ini"); // as the program
    // The reference picture has to be taken before the about window puts up its layer.
    const QImage undimmed = w->grab().toImage();
    AboutSeen seen = runAbout(w);
    g_strProductIni = keepIni;
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, static_cast<QWidget*>(w));
    EXPECT_TRUE(seen.layerUp);
    EXPECT_EQ(seen.layerAlpha, 180);
    // Painted inside the main window (no compositor needed), over the whole of it: what lies
    // below shows through at (255 − 180) / 255 of its brightness, neither untouched nor black.
    EXPECT_EQ(seen.layerHost, static_cast<QWidget*>(w));
    EXPECT_EQ(seen.layerRect, w->rect()) << "the layer covers the main window";
    // Equal sizes are required first, because the brightness sums below are comparable only when
    // both pictures are sampled at the same points.
    ASSERT_EQ(seen.ownerPicture.size(), undimmed.size());
    auto brightness = [](const QImage& image) {
        // Sums the grey value of every fourth pixel in both directions, about a sixteenth of the
        // picture, which is plenty for a ratio.
        double sum = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                sum += qGray(image.pixel(x, y));
        return sum;
    };
    // The expected ratio is 75 / 255, about 0.29, and the bounds of 0.2 and 0.4 leave room for
    // rounding and for parts that look different while the dialog is open. The floor of 1.0
    // prevents a division by zero on a black picture.
    const double ratio = brightness(seen.ownerPicture) / std::max(1.0, brightness(undimmed));
    EXPECT_GT(ratio, 0.2);
    EXPECT_LT(ratio, 0.4);
    EXPECT_EQ(seen.name, QStringLiteral("Vantelo")) << "from the product information file";
    EXPECT_EQ(seen.version, QStringLiteral("版本号：1.1.0.0"));
    EXPECT_FALSE(seen.copyRight.isEmpty());
    EXPECT_NE(seen.copyRight, QStringLiteral("???"));
    EXPECT_FALSE(frmHalfTransLayer->isVisible()) << "the layer goes with the about window";
    EXPECT_EQ(seen.agreement, QStringLiteral("用户协议"));

    // In English every word of it is English: the version tip and the agreement link.
    g_strLanguageCode = "en";
    // The language code and the window's language file are separate settings, so both are changed;
    // the version tip and the agreement link are then expected in English.
    w->SetLanguage(QStringLiteral("English"));
    g_strProductIni = ProgramDataDir() + QStringLiteral("Lang/ValdoProject_Product.ini");
    seen = runAbout(w);
    g_strProductIni = keepIni;
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.agreement, QStringLiteral("User agreement"));
    EXPECT_EQ(seen.version, QStringLiteral("Version:1.1.0.0"));
    // Back to Chinese in both settings, since the code is a global that later tests read.
    w->SetLanguage(QStringLiteral("Chinese(Simplified)"));
    g_strLanguageCode = "zh-CN";

    // While the start page is up, the about window belongs to it and the layer covers it.
    TfrmStartGuideWithTools page(w, TStartPageContext{});
    page.setModal(false);
    // The page is moved away from the origin so that the two coordinate systems differ. The layer
    // must match page.rect(), which starts at 0, 0; a rectangle in screen coordinates would start
    // at 300, 200 and fail.
    page.move(300, 200);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    seen = runAbout(w);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, static_cast<QWidget*>(&page));
    EXPECT_EQ(seen.layerHost, static_cast<QWidget*>(&page));
    EXPECT_EQ(seen.layerRect, page.rect());
    EXPECT_FALSE(frmHalfTransLayer->isVisible());
    // Qt deletes children with their parent, and page is a local that ends with this test. The
    // global layer has to be back under the main window before that, or its pointer would be left
    // dangling.
    EXPECT_EQ(frmHalfTransLayer->parentWidget(), static_cast<QWidget*>(w)) << "back in the main window";
}

// The about window's texts and its link: the language's version tip, the design captions
// without a product file, and the user agreement opened only as a web address.
TEST_F(MainMenusTest, AboutWindowTextsAndUserAgreementLink) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Product.ini");
    // Truncating means each call replaces the whole file, so every round of the loop below sees
    // just the one entry it wrote.
    auto write = [&](const QByteArray& text) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // Tips for two languages are supplied, so a window that ignored the language code could pick
    // the wrong one. With zh-TW the version text must begin with TW and end with 9.8.
    write("[Product]\nProduct short Name=Clipper\nUserAgreement=https://example.org/terms\n"
          "[frmAbout]\nlblVersionTip_zh-TW=TW \nlblVersionTip_en=EN \nVersion=9.8\n");
    const QByteArray keepCode = g_strLanguageCode;
    g_strLanguageCode = "zh-TW";
    TfrmAbout about(w);
    about.LoadLang(ini);
    EXPECT_EQ(about.lblName->text(), QStringLiteral("Clipper"));
    EXPECT_TRUE(about.lblVersion->text().startsWith(QStringLiteral("TW")))
        << about.lblVersion->text().toStdString();
    EXPECT_TRUE(about.lblVersion->text().endsWith(QStringLiteral("9.8")));
    // The label's final width enters the calculation, so it must be placed after it has taken the
    // size of its new text. With a window 400 wide and a label 101 wide, x is 149.
    EXPECT_EQ(about.lblName->x(), (about.width() - about.lblName->width()) / 2) << "centred";
    g_strLanguageCode = keepCode;

    EXPECT_EQ(TfrmAbout::UserAgreementUrl(ini), QUrl("https://example.org/terms"));
    // A missing file gives the fall-back address, which then serves as the expected value for the
    // refused entries.
    const QUrl fallback = TfrmAbout::UserAgreementUrl(dir.filePath("missing.ini"));
    EXPECT_EQ(fallback.scheme(), QStringLiteral("https"));
    // A file address, a bare program path, a script address and a text that is no address at all
    // must each end at the same fall-back.
    for (const char* unsafe : {"file:///bin/sh", "/usr/bin/xterm", "javascript:alert(1)", "???"}) {
        write(QByteArray("[Product]\nUserAgreement=") + unsafe + "\n");
        EXPECT_EQ(TfrmAbout::UserAgreementUrl(ini), fallback) << unsafe;
    }
    // A click on the link opens the agreement through the desktop's browser.
    QList<QUrl> opened;
    SetLinkOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    TfrmAbout shown(w);
    shown.show();
    QTest::mouseClick(shown.lblContect, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // This window was not loaded from the test's own file, so the expected address is computed
    // from the global product file.
    EXPECT_EQ(opened[0], TfrmAbout::UserAgreementUrl(g_strProductIni));
}

// The list is attached with two callbacks, one that supplies captions and one that receives the
// chosen command. The second just records here, so choosing About opens no window.
TEST_F(MainMenusTest, StartPageMoreListIsRebuiltEachTimeAndRunsItsCommands) {
    TfrmStartGuideWithTools page(w, TStartPageContext{});
    page.setModal(false);
    QList<Command> ran;
    QMenu* list = menus::AttachStartPageMoreList(
        &page, [](const QString& key) { return langText("frmMain", key.toLatin1().constData()); },
        [&](Command c) { ran << c; });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(list);
    const QStringList expected = {"Contact_B", "ReportBug_B", "Homepage_B", "About_B", "QQGroup_B"};
    // The second round shows that opening the list again does not append the items to those
    // already there.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(page.btnShowMore, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
        QStringList names;
        for (QAction* a : list->actions())
            names << a->objectName();
        EXPECT_EQ(names, expected) << "round " << round << ": rebuilt, never added twice";
        EXPECT_EQ(list->actions().at(3)->text(), langText("frmMain", "popShowMore_About"));
        // Below the button, centred on it.
        const QPoint buttonBottom =
            page.btnShowMore->mapToGlobal(QPoint(page.btnShowMore->width() / 2, page.btnShowMore->height()));
        EXPECT_EQ(list->y(), buttonBottom.y());
        // Centres are whole pixels, so an odd and an even width can differ by one.
        EXPECT_LE(std::abs(list->geometry().center().x() - buttonBottom.x()), 1);
        // The list is left open after the second round because the click that follows needs it.
        if (round == 0)
            list->close();
    }
    click(list, list->actions().at(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 5000));
    ASSERT_EQ(ran.size(), 1);
    EXPECT_EQ(ran[0], Command::About);
    // The lookup takes the key without the _B suffix that the list's object names carry. Survey
    // has no command here, although the main window's own "more" menu does show such an item.
    EXPECT_EQ(menus::MoreItemCommand("QQGroup"), Command::QQGroup);
    EXPECT_EQ(menus::MoreItemCommand("Survey"), Command::None);
}

// The tabbed start page's list carries the main window's language sub-menu after the web site:
// from the first page a user reaches the languages that ship, and a choice there switches the
// window.
TEST_F(MainMenusTest, StartPageMoreListOffersTheLanguages) {
    TfrmStartGuideWithTools page(w, TStartPageContext{});
    page.setModal(false);
    // The last argument is the main window's own language action, not a copy, so its object name
    // keeps the popShowMore_ form and lands between Homepage_B and About_B in the list.
    QMenu* list = menus::AttachStartPageMoreList(
        &page, [](const QString& key) { return langText("frmMain", key.toLatin1().constData()); },
        [](Command) {}, menus::MorePlace::BelowLeftCorner, w->popShowMore_LangItem);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.btnShowMore, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
    QStringList names;
    for (QAction* a : list->actions())
        names << a->objectName();
    EXPECT_EQ(names, QStringList({"Contact_B", "ReportBug_B", "Homepage_B", "popShowMore_Pellan_Lang",
                                  "About_B", "QQGroup_B"}));
    QAction* lang = w->popShowMore_LangItem;
    EXPECT_EQ(lang->text(), langText("frmMain", "popShowMore_Pellan_Lang"));
    click(list, lang);
    QMenu* sub = w->popShowMore_Pellan_Lang;
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub->isVisible(); }, 5000));
    QAction* english = nullptr;
    // The language is recognised by the file name stored in the action's data, which stays the
    // same whatever language the captions are in.
    for (QAction* a : sub->actions())
        if (a->data().toString() == QLatin1String("English.ini"))
            english = a;
    ASSERT_TRUE(english);
    click(sub, english);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 5000));
    // The choice was made in the start page's list, yet the main window behind it must have
    // changed its captions and the global language file.
    EXPECT_EQ(w->lblMenu_Edit->text(), QStringLiteral("Edit"));
    EXPECT_TRUE(g_strLangFile.endsWith(QStringLiteral("English.ini")));
}

// "Select all on this track" selects the rows that hold a selection, and only those;
// crop, scale and mosaic, whose panels nothing provides yet, are shown disabled until
// a handler for them is set, and then a click runs it.
TEST_F(MainMenusTest, SelectAllOnTrackAndCommandsWithoutTheirPanels) {
    vetest::TempDir tmp;
    const std::string clip = tmp.file("clip.mp4");
    ASSERT_TRUE(copySharedClip(clip));
    TTimelineView* view = w->sbOption;
    g_nSeekTime = 0;
    // Both tiles use the same media file; the type alone decides that one goes to a video row and
    // the other to a music row.
    tl::MaterialTile v = patternTile(Material_TYPE_VIDEO, clip), m = patternTile(Material_TYPE_MUSIC, clip);
    TImageVideo* first = view->editor().AddMaterialToTimeLine(&v, -1, false, false, nullptr, -1);
    TImageVideo* second = view->editor().AddMaterialToTimeLine(&v, -1, false, false, nullptr, -1);
    TImageVideo* music = view->editor().AddMaterialToTimeLine(&m, -1, false, false, nullptr, -1);
    ASSERT_TRUE(first && second && music);
    // These two checks secure the arrangement the test depends on: two clips sharing a row and a
    // third in a different one.
    ASSERT_EQ(first->TimeLineItem(), second->TimeLineItem());
    ASSERT_NE(first->TimeLineItem(), music->TimeLineItem());
    view->ReposeTimeLineItem();
    view->editor().UnSelectedVideoTimeLineItem(nullptr);
    first->SetSelected(true);
    g_SelectVideoTimeLineItem = first;
    TimelineHost::instance()->CloseEdit(true); // selecting opens the clip panel; checked without it
    // The selection was set directly on the clip, so the tool bar and menu states are refreshed by
    // hand.
    w->SetOptionBtnStatus();

    QMenu* edit = menus->menu(MenuId::Edit);
    ASSERT_TRUE(open(edit));
    QAction* onTrack = menus->findItem(MenuId::Edit, "lbl_TimeLineSelectedAll_Left");
    ASSERT_TRUE(onTrack && onTrack->isEnabled());
    // Ctrl+A selects everything; the item without a shortcut is the one for the rows.
    EXPECT_EQ(menus->findItem(MenuId::Edit, "lbl_SelectedAll_Left")->text().section('\t', 0, 0),
              QStringLiteral("全选"));
    EXPECT_EQ(onTrack->text(), QStringLiteral("选中本轨道全部"));
    // No handler has been set for these three in this test, and with a clip selected they must be
    // enabled all the same.
    for (const char* name : {"lbl_Crop_Left", "lbl_Scale_Left", "lbl_Mosaic_Left"}) {
        QAction* a = menus->findItem(MenuId::Edit, name);
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isEnabled()) << name << ": the clip editor carries it out";
    }
    EXPECT_TRUE(w->btnCrop->Enabled());
    EXPECT_TRUE(w->btnMosaic->Enabled());
    click(edit, onTrack);
    EXPECT_TRUE(first->Selected());
    EXPECT_TRUE(second->Selected()) << "the rest of the selected row";
    EXPECT_FALSE(music->Selected()) << "another row stays as it was";

    // Crop runs the handler set for it.
    int crops = 0;
    // Once a handler is set it takes precedence: the click must reach it exactly once.
    SetMenuCommand(Command::Crop, [&](const QVariant&) { ++crops; });
    w->SetOptionBtnStatus();
    EXPECT_TRUE(w->btnCrop->Enabled());
    ASSERT_TRUE(open(edit));
    QAction* crop = menus->findItem(MenuId::Edit, "lbl_Crop_Left");
    ASSERT_TRUE(crop && crop->isEnabled());
    click(edit, crop);
    EXPECT_EQ(crops, 1);
}

// A delete from the Edit menu records its step in the big spare room; once the window is idle the
// step moves to a list of its own size and the room is ready for the next edit. Undo and redo
// from the menu then put back exactly the clips and their times.
TEST_F(MainMenusTest, AnEditsUndoStepSettlesWhileTheWindowIsIdleAndStillUndoes) {
    vetest::TempDir tmp;
    const std::string clip = tmp.file("clip.mp4");
    ASSERT_TRUE(copySharedClip(clip));
    const tl::MaterialTile t = patternTile(Material_TYPE_VIDEO, clip);
    TTimelineView* view = w->sbOption;
    tl::TimelineEditor& ed = view->editor();
    QList<TImageVideo*> clips;
    for (int i = 0; i < 6; ++i) {
        // Each clip is 2 s long, so moving the seek position by 2000000 a round puts the six at 0,
        // 2, 4, 6, 8 and 10 s, end to end.
        g_nSeekTime = int64_t(i) * 2000000;
        clips << ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
        ASSERT_TRUE(clips.back());
    }
    view->ReposeTimeLineItem();
    QApplication::processEvents(); // the window idles before the user's next click
    // Writes the video rows as text, one serial and start time per clip, such as " 7:4000000".
    // Comparing two such strings reveals a missing clip, a moved one and a changed order alike.
    const auto mainTimes = [] {
        QString s;
        for (PTimeLineItem r : *g_ListItem)
            if (r->nType == Material_TYPE_VIDEO && r->lstItem)
                for (TImageVideo* i : *r->lstItem)
                    s += QString(" %1:%2").arg(i->Serial()).arg(i->VideoItemInfo().nStartTimeLine);
        return s;
    };
    const QString before = mainTimes();
    ed.UnSelectedVideoTimeLineItem(nullptr);
    // The third clip has neighbours on both sides, so the comparison also covers the clips around
    // the gap.
    clips[2]->SetSelected(true);
    g_SelectVideoTimeLineItem = clips[2];
    QMenu* edit = menus->menu(MenuId::Edit);
    ASSERT_TRUE(open(edit));
    click(edit, menus->findItem(MenuId::Edit, "lbl_Delete_Left"));
    const QString after = mainTimes();
    // Proves that the delete changed something; otherwise the comparisons after undo and redo
    // would hold trivially.
    ASSERT_NE(after, before);
    ASSERT_FALSE(ed.g_ListAction.empty());
    // Held by reference, so each round of the wait reads the step's present size and capacity. A
    // copy would have a capacity of its own and say nothing about the step.
    const std::vector<TActionCell>& cells = ed.g_ListAction.back()->arrImgVideo;
    // While the step still sits in the spare room its capacity exceeds its size; equal values mean
    // it has moved to a list of exact size. The wait runs the event loop, which gives the idle
    // work its chance.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cells.capacity() == cells.size(); }, 5000))
        << cells.size() << " cells in a room of " << cells.capacity();
    int items = 0;
    for (PTimeLineItem r : *g_ListItem)
        if (r->lstItem)
            items += int(r->lstItem->size());
    // The room kept for the next edit must hold at least one cell for each clip now on the
    // timeline, counted over rows of all types.
    EXPECT_GE(tl::largestSpareRoom(), size_t(items));
    w->OnMenuCommand(Command::Undo);
    EXPECT_EQ(mainTimes(), before);
    // Lets idle work run between undo and redo, so redo is also tested after the window has had
    // time to tidy up.
    QApplication::processEvents();
    w->OnMenuCommand(Command::Redo);
    EXPECT_EQ(mainTimes(), after);
}

} // namespace MainMenusTest_cpp
