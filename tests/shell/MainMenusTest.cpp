// The main window's menus as a user drives them on the offscreen platform: the menu
// button opens the menu bar, a click on an item runs its command and closes the menus,
// disabled items run nothing, the recent projects, the clip context menu, the "more"
// menu, the links, the tool bar and the shortcuts that run menu commands.
#include "shell/MainMenus.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/ProductInfo.h"
#include "shell/KeyRouting.h"
#include "shell/MainFrm.h"
#include "shell/MenuCommands.h"
#include "shell/NeighbourServices.h"
#include "shell/Satellites.h"
#include "shell/StartGuideStandIn.h"
#include "shell/StartWindowAnswerer.h"
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"
#include "timeline/ImageVideo.h"
#include "timeline/SetTimeFrm.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "widgets/DateTime2009.h"
#include "widgets/RdImageButton.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStringConverter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using menus::Command;
using menus::MenuId;

namespace {

struct MainMenusTest : ::testing::Test {
    void SetUp() override {
        EnsureTestApp();
        g_strLangFile.clear();
        answerer = std::make_unique<StartWindowAnswerer>();
        w = new TfrmMain(QStringList());
        CreateSatelliteWindows(w);
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
        QApplication::setActiveWindow(w);
        menus = w->mainMenus();
        ASSERT_TRUE(menus);
    }
    void TearDown() override {
        for (int c = 0; c <= int(Command::About); ++c)
            SetMenuCommand(Command(c), {});
        SetLinkOpener({});
        for (QMenu* m : w->findChildren<QMenu*>())
            m->close();
        w->popFile_ExitAppClick(w->popFile_ExitApp);
        delete w;
        answerer.reset();
    }
    // Opens a menu at the window's top-left and waits until it shows.
    bool open(QMenu* m) {
        m->popup(w->mapToGlobal(QPoint(40, 40)));
        return QTest::qWaitFor([m] { return m->isVisible(); }, 5000);
    }
    void click(QMenu* m, QAction* a) {
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
    }

    IsolatedUserFolders folders;
    std::unique_ptr<StartWindowAnswerer> answerer;
    TfrmMain* w = nullptr;
    menus::MainMenus* menus = nullptr;
};

} // namespace

TEST_F(MainMenusTest, MenuButtonOpensTheBarAndAClickRunsTheCommand) {
    int saveAs = 0;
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
    EXPECT_EQ(entries, QStringList({"lbl_File", "lbl_Edit", "lbl_View", "lbl_Help"}));
    EXPECT_EQ(bar->actions().at(0)->text(), QStringLiteral("文件")) << "captions from the language file";

    // A click on the File entry opens its drop-down beside the bar.
    QMenu* file = menus->menu(MenuId::File);
    click(bar, bar->actions().at(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 5000));
    QAction* saveAsItem = menus->findItem(MenuId::File, "lbl_ExistProject_Left");
    ASSERT_TRUE(saveAsItem);
    EXPECT_TRUE(saveAsItem->text().endsWith(QStringLiteral("\tShift+Ctrl+S")));
    click(file, saveAsItem);
    EXPECT_EQ(saveAs, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible() && !file->isVisible(); }, 5000))
        << "the menus close";
    EXPECT_FALSE(w->imgMenu_FileMenu->isDown());

    // The button closes an open bar and opens it again.
    w->imgMenu_FileMenuClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));
    w->imgMenu_FileMenuClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 5000));
}

TEST_F(MainMenusTest, DisabledItemsRunNothing) {
    int packs = 0;
    SetMenuCommand(Command::CompressProject, [&](const QVariant&) { ++packs; });
    QMenu* file = menus->menu(MenuId::File);
    ASSERT_TRUE(open(file));
    QAction* pack = menus->findItem(MenuId::File, "lbl_ArchiveProject_Left");
    ASSERT_TRUE(pack);
    EXPECT_FALSE(pack->isEnabled()) << "an empty project cannot be packed";
    click(file, pack);
    QApplication::processEvents();
    EXPECT_EQ(packs, 0);
    file->close();

    // The empty project's View menu: nothing to play, nothing to stop.
    QMenu* view = menus->menu(MenuId::View);
    ASSERT_TRUE(open(view));
    for (const char* name :
         {"lbl_Play_Left", "lbl_StopPlay_Left", "lbl_BackFrame_Left", "lbl_NextEditPos_Left"})
        EXPECT_FALSE(menus->findItem(MenuId::View, name)->isEnabled()) << name;
    EXPECT_TRUE(menus->findItem(MenuId::View, "lbl_FullScreen_Left")->isEnabled());
    EXPECT_TRUE(menus->findItem(MenuId::View, "lbl_Play_Left")->text().endsWith(QStringLiteral("\t空格")));
    view->close();
}

TEST_F(MainMenusTest, NewProjectItemsPassTheirAspectCodes) {
    QList<int> codes;
    SetMenuCommand(Command::NewProject, [&](const QVariant& a) { codes << a.toInt(); });
    QMenu* sub = menus->menu(MenuId::NewProject);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(open(sub));
        click(sub, sub->actions().at(i));
        QApplication::processEvents();
    }
    EXPECT_EQ(codes, QList<int>({1, 0, 2, 4, 3, 5}));
}

TEST_F(MainMenusTest, RecentProjectsNewestFirstAndOpenedByClick) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pve"), b = dir.filePath("b.pve");
    writeTextFile(a, "{}");
    writeTextFile(b, "{}");
    {
        QFile f(GetConfigDir() + "Recently.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent->actions().size() == 3; }, 5000));
    EXPECT_EQ(recent->actions().at(0)->objectName(), QStringLiteral("lbl_ClearHistory_Left"));
    EXPECT_EQ(recent->actions().at(1)->text(), QStringLiteral("1  ") + b);
    EXPECT_EQ(recent->actions().at(2)->text(), QStringLiteral("2  ") + a);
    click(recent, recent->actions().at(2));
    EXPECT_EQ(opened, a);

    ASSERT_TRUE(open(recent));
    click(recent, recent->actions().at(0));
    EXPECT_EQ(cleared, 1);
    for (QMenu* m : w->findChildren<QMenu*>())
        m->close();
}

TEST_F(MainMenusTest, HelpItemsOpenOnlyWebAddresses) {
    QList<QUrl> opened;
    SetLinkOpener([&](const QUrl& u) {
        opened << u;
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
    g_strProductIni = saved;
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl("https://home.example.org/"));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("https")) << "the program is refused for the fall-back";
}

TEST_F(MainMenusTest, ContextMenuOfTheTimelineInTheLightLook) {
    QWidget* viewport = w->sbOption->viewport();
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, viewport->height() - 5),
                        viewport->mapToGlobal(QPoint(5, viewport->height() - 5)));
    QApplication::sendEvent(viewport, &e);
    QMenu* pop = menus->popOption();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pop->isVisible(); }, 5000));
    EXPECT_TRUE(pop->styleSheet().contains(menus::ColourName(menus::kPopupSelectedColour)));
    EXPECT_EQ(menus::ColourName(menus::kPopupSelectedColour), QStringLiteral("#1273E4"));
    auto item = [&](const char* name) { return menus->findItem(MenuId::None, name); };
    ASSERT_TRUE(item("popOption_Reback"));
    EXPECT_TRUE(item("popOption_Reback")->text().endsWith(QStringLiteral("\tCtrl+Z")));
    EXPECT_TRUE(item("popOption_Delete")->text().endsWith(QStringLiteral("\tDel")));
    EXPECT_FALSE(item("popOption_Reback")->isEnabled()) << "nothing to undo";
    EXPECT_FALSE(item("popOption_Delete")->isVisible()) << "nothing selected";
    EXPECT_FALSE(item("popOption_Edit")->isVisible());
    EXPECT_TRUE(item("popOption_SelectedAll")->isVisible());
    EXPECT_FALSE(item("popOption_FreezeFrame")->isVisible());
    pop->close();
}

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
    for (QAction* a : w->popShowMore->actions())
        if (a->objectName() == QLatin1String("popShowMore_QQGroup"))
            a->trigger();
    ASSERT_EQ(opened.size(), 1);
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
    EXPECT_TRUE(RunShortcutCommand(keys::Command::SaveAs));
    EXPECT_EQ(saveAs, 1);
    for (keys::Command k :
         {keys::Command::Undo, keys::Command::Redo, keys::Command::Copy, keys::Command::Paste,
          keys::Command::Cut, keys::Command::DeleteTimelineItems, keys::Command::Split})
        EXPECT_TRUE(HasShortcutCommand(k)) << keys::CommandName(k).toStdString();
}

TEST_F(MainMenusTest, EditingCommandsOnARealClipThroughTheMenus) {
    vetest::TempDir tmp;
    const std::string clip = tmp.file("clip.mp4");
    ASSERT_TRUE(vetest::makePatternClip(clip));
    tl::MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.FAddVideoInfo.nTotalTime = 2000000;
    t.FAddVideoInfo.strPath = t.strMaterialPath = QString::fromStdString(clip);
    t.FAddVideoInfo.nWidth = 160;
    t.FAddVideoInfo.nHeight = 120;
    t.FAddVideoInfo.bHasAudioTrack = -1;
    g_nSeekTime = 0;
    TTimelineView* view = w->sbOption;
    TImageVideo* item = view->editor().AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
    ASSERT_TRUE(item);
    view->ReposeTimeLineItem();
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
    g_SelectVideoTimeLineItem = nullptr;
    const QPoint at(item->Left() + item->Width() / 2 - view->horizontalScrollBar()->value(),
                    item->Top() + item->Height() / 2 - view->verticalScrollBar()->value());
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &e);
    QMenu* pop = menus->popOption();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pop->isVisible(); }, 5000));
    EXPECT_EQ(g_SelectVideoTimeLineItem, item);
    EXPECT_TRUE(item->Selected());
    QAction* splitAudio = menus->findItem(MenuId::None, "popOption_SplitAudio");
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
    EXPECT_EQ(rowItems(Material_TYPE_MUSIC), 0);
    EXPECT_TRUE(w->btnRecover->Enabled());

    // Delete from the Edit menu removes the selected clip in one undoable step.
    if (!item->Selected()) {
        item->SetSelected(true);
        g_SelectVideoTimeLineItem = item;
    }
    ASSERT_TRUE(open(edit));
    QAction* del = menus->findItem(MenuId::Edit, "lbl_Delete_Left");
    ASSERT_TRUE(del && del->isEnabled());
    click(edit, del);
    EXPECT_EQ(rowItems(Material_TYPE_VIDEO), 0);
    EXPECT_TRUE(w->btnReback->Enabled());
    w->OnMenuCommand(Command::Undo);
    EXPECT_EQ(rowItems(Material_TYPE_VIDEO), 1);
}

TEST_F(MainMenusTest, NewProjectWithoutItsHandlerStartsAnEmptyProjectOfTheAspect) {
    g_strProjectFile.clear();
    QMenu* sub = menus->menu(MenuId::NewProject);
    ASSERT_TRUE(open(sub));
    QAction* square = menus->findItem(MenuId::NewProject, "lbl_NewProject11_Left");
    ASSERT_TRUE(square);
    click(sub, square);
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
    ASSERT_TRUE(vetest::makePatternClip(clip));
    tl::MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.FAddVideoInfo.nTotalTime = 2000000;
    t.FAddVideoInfo.strPath = t.strMaterialPath = QString::fromStdString(clip);
    t.FAddVideoInfo.nWidth = 160;
    t.FAddVideoInfo.nHeight = 120;
    g_nSeekTime = 0;
    TTimelineView* view = w->sbOption;
    TImageVideo* item = view->editor().AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
    ASSERT_TRUE(item);
    g_SelectVideoTimeLineItem = item;
    bool seen = false;
    QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<TfrmSetTime*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_EQ(dialog->m_StartLineTime, nullptr) << "main-track clips only take a length";
        dialog->m_LengthTime->SetTime(1000);
        dialog->btnOKClick();
    });
    w->btnSetTimeClick();
    EXPECT_TRUE(seen);
    EXPECT_EQ(item->VideoItemInfo().nEndTimeLine - item->VideoItemInfo().nStartTimeLine, 1000000);
    view->editor().btnRebackClick();
    EXPECT_EQ(item->VideoItemInfo().nEndTimeLine - item->VideoItemInfo().nStartTimeLine, 2000000);
}
