// Entering and leaving the start pages through the real program: the start decision shows the
// page the language asks for, its commands open the editor, the editor's close button returns
// to a page that lists the project, and the page's row commands act on real project files.
#include "ClassicStartPage.h"
#include "EditingWindow.h"
#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/PathNames.h"
#include "engine/EngineBridge.h"
#include "project/ProjectCommands.h"
#include "project/ProjectWriter.h"
#include "project/RecentLists.h"
#include "shell/LanguageFiles.h"
#include "shell/NeighbourServices.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "startpage/ImageHistory.h"
#include "startpage/PageParts.h"
#include "startpage/StartGuideFrm.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "startpage/StartPageRules.h"
#include "startpage/WorksHistory.h"
#include "support/FileDialogAnswer.h"
#include "timeline/UndoCellPool.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"
#include "widgets/WaitingFrm.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>
#include <ostream>

namespace StartPageFlowTest_cpp {

namespace {

// Drives whatever modal window comes up: start pages through the step given, message boxes
// with their first button (noting the text), file dialogs with the file asked for.
class FlowDriver {
public:
    FlowDriver() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    std::function<void(TStartPage*)> onPage; // acts on a shown page once
    QStringList messages;
    QString fileAnswer;
    int pages = 0;
    QList<QByteArray> pageKinds;

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<TfrmMessageTip*>(modal)) {
            messages << box->lblInfo->text();
            box->btnYesClick();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (fileAnswer.isEmpty()) {
                dialog->reject();
            } else {
                const QString file = fileAnswer;
                fileAnswer.clear();
                vetest::answerFileDialog(dialog, file);
            }
        } else if (auto* page = qobject_cast<TStartPage*>(modal); page && page != m_lastPage) {
            m_lastPage = page;
            ++pages;
            pageKinds << page->metaObject()->className();
            if (onPage) {
                // Run from the event loop, not from this tick: boxes the action opens are
                // answered by the next ticks.
                auto act = std::move(onPage);
                onPage = nullptr;
                QMetaObject::invokeMethod(
                    page, [act, page] { act(page); }, Qt::QueuedConnection);
            }
        }
    }
    QTimer m_timer;
    QPointer<TStartPage> m_lastPage;
};

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

struct StartPageFlow : ::testing::Test {
    IsolatedUserFolders folders;
    FlowDriver driver;
    TfrmMain* w = nullptr;
    void SetUp() override {
        ASSERT_TRUE(editing::media().ok);
        EnsureTestApp();
        g_strLangFile = LanguageDir() + "English.ini";
        g_strSaveDir.clear();                    // a fresh program: no save folder read yet
        QDir().mkpath(folders.path() + "/HOME"); // the desktop's trash lives below it
    }
    // The language file the start page reads (the window picks its own language as it is made).
    QString langFile;
    void start() {
        w = new TfrmMain(QStringList());
        w->resize(1400, 900);
        w->FormShow();
        if (!langFile.isEmpty())
            g_strLangFile = langFile;
    }
    void TearDown() override {
        if (w) {
            w->popFile_ExitAppClick(nullptr);
            delete w;
        }
    }
    bool waitEditing() {
        return QTest::qWaitFor([&] { return w->isEditing() && !w->startPage(); }, 15000);
    }
    // Puts the test clip on the timeline, so that leaving saves the project.
    void addClip() {
        const tl::MaterialTile t = editing::fileTile(editing::media().clip, 2 * editing::S, false, false);
        ASSERT_TRUE(w->sbOption->editor().AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1));
        w->sbOption->ReposeTimeLineItem();
    }
    static int clipsOnTimeline() {
        int n = 0;
        if (g_ListItem)
            for (PTimeLineItem r : *g_ListItem)
                n += r->lstItem ? int(r->lstItem->size()) : 0;
        return n;
    }
};

} // namespace

// The smoke run: start, the tabbed page, a new 9:16 project, the editor, back to the
// start page, the project is listed, and it is opened again from there.
TEST_F(StartPageFlow, TabbedPageNewProjectBackListedAndReopened) {
    driver.onPage = [](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed) << "no StartGuideType key value 1: the tabbed page";
        EXPECT_TRUE(tabbed->g_ListRecentHistoryWithTools.isEmpty());
        click(tabbed->aspectTiles[1]); // 9:16
    };
    start();
    ASSERT_TRUE(waitEditing());
    EXPECT_EQ(w->m_nAspectRatio, 1);
    addClip();
    ASSERT_EQ(clipsOnTimeline(), 1);

    QString listed;
    driver.onPage = [&](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed);
        ASSERT_EQ(tabbed->g_ListRecentHistoryWithTools.size(), 1) << "the project left is listed";
        TImageHistory* tile = tabbed->g_ListRecentHistoryWithTools.first();
        listed = tile->strHistoryFilePath;
        QTest::mouseDClick(tile, Qt::LeftButton, {}, QPoint(20, 10));
    };
    w->btnFrmCloseClick(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 2; }, 15000));
    ASSERT_TRUE(waitEditing());
    EXPECT_FALSE(listed.isEmpty());
    EXPECT_EQ(g_strProjectFile, listed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipsOnTimeline() == 1; }, 10000)) << "the clip came back";
    EXPECT_EQ(w->m_nAspectRatio, 1) << "the project's own aspect";
    EXPECT_TRUE(driver.messages.isEmpty()) << driver.messages.join("|").toStdString();

    // The open command of the page: a project chosen in the dialog is opened.
    driver.onPage = [&](TStartPage* page) {
        driver.fileAnswer = listed;
        QMetaObject::invokeMethod(
            page, [page] { click(static_cast<TfrmStartGuideWithTools*>(page)->btnOpenPorject); },
            Qt::QueuedConnection);
    };
    w->btnFrmCloseClick(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 3; }, 15000));
    ASSERT_TRUE(waitEditing());
    EXPECT_EQ(g_strProjectFile, listed);
}

// The classic page: chosen by the language file, its works list after a return, and the row
// commands open, copy, delete and open-a-vanished-project run from the real start page.
TEST_F(StartPageFlow, ClassicPageRowsFromTheRealProgram) {
    QTemporaryDir lang;
    langFile = editing::classicLanguage(lang.path());
    driver.onPage = [](TStartPage* page) {
        auto* classic = qobject_cast<TfrmStartGuide*>(page);
        ASSERT_TRUE(classic) << "StartGuideType=1: the classic page";
        click(classic->imgCreateNewProject);
    };
    start();
    ASSERT_TRUE(waitEditing());
    EXPECT_EQ(w->m_nAspectRatio, 0) << "the new-project tile makes 16:9";
    addClip();

    // Back: the works tab lists the project; its copy is made and then the original opened.
    QString original, copy;
    driver.onPage = [&](TStartPage* page) {
        auto* classic = qobject_cast<TfrmStartGuide*>(page);
        ASSERT_TRUE(classic);
        click(classic->btnWorks);
        ASSERT_EQ(classic->g_ListRecentHistory.size(), 1);
        auto* row = static_cast<TWorkHistory*>(classic->g_ListRecentHistory.first()->Tag);
        ASSERT_TRUE(row);
        original = classic->g_ListRecentHistory.first()->strHistoryFilePath;
        click(row->btnCopy);
        ASSERT_EQ(classic->g_ListRecentHistory.size(), 2);
        copy = classic->g_ListRecentHistory.first()->strHistoryFilePath;
        click(static_cast<TWorkHistory*>(classic->g_ListRecentHistory.at(1)->Tag)->btnOpen);
    };
    w->btnFrmCloseClick(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 2; }, 15000));
    ASSERT_TRUE(waitEditing());
    EXPECT_EQ(g_strProjectFile, original);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipsOnTimeline() == 1; }, 10000));

    // The copy vanishes: opening it is told and its row goes; then the original is deleted
    // (to the trash) and the page is left with a new project.
    QFile::remove(copy);
    driver.onPage = [&](TStartPage* page) {
        auto* classic = qobject_cast<TfrmStartGuide*>(page);
        ASSERT_TRUE(classic);
        click(classic->btnWorks);
        ASSERT_EQ(classic->g_ListRecentHistory.size(), 1) << "a vanished project is not listed";
        // It vanishes while the page shows: the open is refused with a message.
        const QString still = classic->g_ListRecentHistory.first()->strHistoryFilePath;
        QFile::rename(still, still + ".away");
        click(static_cast<TWorkHistory*>(classic->g_ListRecentHistory.first()->Tag)->btnOpen);
        EXPECT_TRUE(classic->g_ListRecentHistory.isEmpty());
        EXPECT_TRUE(classic->panelEmpty->isVisible());
        QFile::rename(still + ".away", still);
        pj::AddToProjectList(pj::RecentListFile(GetConfigDir()), still);
        classic->RebuildLists();
        ASSERT_EQ(classic->g_ListRecentHistory.size(), 1);
        click(static_cast<TWorkHistory*>(classic->g_ListRecentHistory.first()->Tag)->btnDelete);
        EXPECT_FALSE(QFileInfo::exists(still)) << "moved to the trash";
        EXPECT_TRUE(classic->g_ListRecentHistory.isEmpty());
        click(classic->imgCreateNewProject);
    };
    w->btnFrmCloseClick(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 3; }, 15000));
    ASSERT_TRUE(waitEditing());
    EXPECT_TRUE(g_strProjectFile.isEmpty());
    EXPECT_EQ(driver.messages.size(), 2) << "the vanished project and the delete question";
    EXPECT_FALSE(pj::ReadProjectList(pj::RecentListFile(GetConfigDir())).contains(original));
    bool inTrash = false;
    for (QDirIterator it(folders.path(), {QFileInfo(original).fileName()}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        inTrash = inTrash || it.next().contains("/Trash/");
    EXPECT_TRUE(inTrash);
}

// Closing the start page ends the program; a close request of the hidden main window while
// the page shows closes the page the same way.
TEST_F(StartPageFlow, ClosingThePageEndsTheProgram) {
    driver.onPage = [&](TStartPage*) { w->close(); };
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 1 && !w->startPage(); }, 15000));
    EXPECT_FALSE(w->isEditing());
    EXPECT_FALSE(w->isVisible());
    delete w;
    w = nullptr;
}

namespace {
// The project files of the save folder (the sample's folder left out).
int savedProjects() {
    int n = 0;
    const QString dir = g_strSaveDir.isEmpty() ? GetDefaultSaveDir() : g_strSaveDir;
    for (QDirIterator it(dir, {"*.pve"}, QDir::Files); it.hasNext(); it.next())
        ++n;
    return n;
}
} // namespace

// The program's first run lists our sample project, which opens with all its media found.
TEST_F(StartPageFlow, TheFirstRunListsTheSampleProjectAndItOpens) {
    QFile::remove(folders.path() + "/XDG_DATA_HOME/vantelo/set.ini"); // a first run
    QString listed;
    driver.onPage = [&](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed);
        ASSERT_EQ(tabbed->g_ListRecentHistoryWithTools.size(), 1) << "the sample is listed";
        TImageHistory* tile = tabbed->g_ListRecentHistoryWithTools.first();
        listed = tile->strHistoryFilePath;
        EXPECT_TRUE(listed.endsWith("Sample file/示例.pve")) << listed.toStdString();
        QTest::mouseDClick(tile, Qt::LeftButton, {}, QPoint(20, 10));
    };
    start();
    ASSERT_TRUE(waitEditing());
    EXPECT_EQ(g_strProjectFile, listed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipsOnTimeline() == 4; }, 10000))
        << "three pictures and the music";
    for (PTimeLineItem r : *g_ListItem) {
        if (!r->lstItem)
            continue;
        for (TImageVideo* item : *r->lstItem) {
            SCOPED_TRACE(item->VideoItemInfo().strPath.toStdString());
            EXPECT_FALSE(item->m_bOffline);
            EXPECT_TRUE(QFileInfo(item->VideoItemInfo().strPath).isFile());
            EXPECT_TRUE(item->VideoItemInfo().strPath.startsWith(QFileInfo(listed).absolutePath()))
                << "the media of the installed copy";
            if (r->nType == Material_TYPE_VIDEO) { // each picture fills the frame, as the player shows it
                const SLIDE_RECT rc = item->rcMediaPos();
                EXPECT_EQ(rc.Left, 0);
                EXPECT_EQ(rc.Top, 0);
                EXPECT_EQ(rc.Right, 1);
                EXPECT_EQ(rc.Bottom, 1);
            }
        }
    }
    EXPECT_EQ(g_nTotalTime, 9 * editing::S);
    EXPECT_TRUE(driver.messages.isEmpty()) << driver.messages.join("|").toStdString();
}

// A first run after the user's folder was reset (no set.ini) while the save folder holds the
// user's edited sample: it is kept byte for byte, listed, and opens; only what was missing (the
// cover) is put beside it.
TEST_F(StartPageFlow, AFirstRunKeepsTheUsersEditedSample) {
    QFile::remove(folders.path() + "/XDG_DATA_HOME/vantelo/set.ini"); // a first run
    const QString shipped = ProgramDataDir() + "Sample file/";
    const QString sample = AddTrailingSlash(GetDefaultSaveDir()) + "Sample file/示例.pve";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sample).absolutePath()));
    QFile in(shipped + "示例.pve");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The user's version: the project grown by their work (here, the same project at 80 KB).
    QByteArray edited = in.readAll();
    edited.append(QByteArray(80 * 1024 - edited.size(), ' '));
    writeTextFile(sample, edited);
    QString listed;
    driver.onPage = [&](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed);
        ASSERT_EQ(tabbed->g_ListRecentHistoryWithTools.size(), 1) << "the user's sample is listed";
        TImageHistory* tile = tabbed->g_ListRecentHistoryWithTools.first();
        listed = tile->strHistoryFilePath;
        QTest::mouseDClick(tile, Qt::LeftButton, {}, QPoint(20, 10));
    };
    start();
    ASSERT_TRUE(waitEditing());
    EXPECT_EQ(listed, sample);
    EXPECT_EQ(g_strProjectFile, sample);
    QFile after(sample);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == edited) << "the user's sample was replaced";
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(sample).absolutePath() + "/示例.png")) << "the missing cover";
}

// Leaving a project of six items for the start page saves it while the waiting window shows.
TEST_F(StartPageFlow, ALargeProjectIsSavedUnderTheWaitingWindow) {
    driver.onPage = [](TStartPage* page) { page->ChooseNewProject(0); };
    start();
    ASSERT_TRUE(waitEditing());
    for (int i = 0; i < 6; ++i)
        addClip();
    ASSERT_EQ(clipsOnTimeline(), 6);

    // Notes how many projects the save folder held when a waiting window first showed.
    struct ShowWatch : QObject {
        int projectsAtShow = -1;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && qobject_cast<TfrmWaiting*>(o) && projectsAtShow < 0)
                projectsAtShow = savedProjects();
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    driver.onPage = [](TStartPage* page) { page->ChooseNewProject(0); };
    w->btnFrmCloseClick(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 2; }, 15000));
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.projectsAtShow, 0) << "the waiting window showed before the project was written";
    EXPECT_EQ(savedProjects(), 1);
    ASSERT_TRUE(waitEditing());
    for (TfrmWaiting* waiting : w->findChildren<TfrmWaiting*>())
        EXPECT_FALSE(waiting->isVisible());
}

// Going back to the start page frees the project left: while the page shows, the engine holds no
// virtual video and no handle of its items, the editor no item, no undo or redo step and no room
// kept ready for the next step.
TEST_F(StartPageFlow, TheProjectLeftHoldsNothingWhileThePageShows) {
    driver.onPage = [](TStartPage* page) { page->ChooseNewProject(0); };
    start();
    ASSERT_TRUE(waitEditing());
    for (int i = 0; i < 6; ++i)
        addClip();
    ASSERT_EQ(clipsOnTimeline(), 6);
    tl::TimelineEditor& ed = w->sbOption->editor();
    PTimeLineItem main = nullptr;
    for (PTimeLineItem r : *g_ListItem)
        if (r->nType == Material_TYPE_VIDEO && r->lstItem && !r->lstItem->isEmpty())
            main = r;
    ASSERT_TRUE(main);
    ASSERT_TRUE(ed.DeleteItems({main->lstItem->at(2)}));
    ASSERT_TRUE(ed.DeleteItems({main->lstItem->at(0)}));
    ASSERT_TRUE(ed.btnRebackClick());
    ASSERT_TRUE(QTest::qWaitFor([] { return tl::largestSpareRoom() >= 5; }, 5000))
        << "no room was made ready";
    ASSERT_GE(w->m_engine->Handles().Count(), 5);

    struct Held {
        bool virtualVideo = true;
        int handles = -1, items = -1;
        size_t undo = 1, redo = 1, room = 1;
    } held;
    driver.onPage = [&](TStartPage* page) {
        held = Held{w->m_engine->HasVirtualVideo(), w->m_engine->Handles().Count(), clipsOnTimeline(),
                    ed.g_ListAction.size(),         ed.g_ListRecover.size(),        tl::largestSpareRoom()};
        page->ChooseNewProject(0);
    };
    w->btnFrmCloseClick(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 2; }, 15000));
    ASSERT_TRUE(waitEditing());
    EXPECT_FALSE(held.virtualVideo);
    EXPECT_EQ(held.handles, 0);
    EXPECT_EQ(held.items, 0);
    EXPECT_EQ(held.undo, 0u);
    EXPECT_EQ(held.redo, 0u);
    EXPECT_EQ(held.room, 0u) << "the room kept for the next step outlived its project";
}

// A display change while the page shows sizes and centres it for the new work area and reads
// its lists again.
TEST_F(StartPageFlow, TheStartPageFollowsADisplayChange) {
    QRect before, after, expected;
    int rowsBefore = -1, rowsAfter = -1;
    driver.onPage = [&](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed);
        rowsBefore = tabbed->g_ListRecentHistoryWithTools.size();
        // A project listed meanwhile (by another instance) shows after the change.
        const QString project = folders.path() + "/listed.pve";
        pj::ProjectDocument doc;
        doc.settings.totalTime = editing::S;
        writeTextFile(project, pj::WriteProjectBytes(doc, pj::PathFolders{}, false));
        pj::AddToProjectList(pj::RecentListFile(GetConfigDir()), project);
        before = page->geometry();
        QScreen* screen = page->windowHandle()->screen();
        expected = sp::DisplayChangeGeometry(screen->availableGeometry(), g_fDPI, before);
        emit screen->availableGeometryChanged(screen->availableGeometry());
        after = page->geometry();
        rowsAfter = tabbed->g_ListRecentHistoryWithTools.size();
        page->ChooseNewProject(0);
    };
    start();
    ASSERT_TRUE(waitEditing());
    EXPECT_NE(expected, before) << "the test's screen asks for another size";
    EXPECT_EQ(after, expected);
    EXPECT_EQ(rowsBefore, 0);
    EXPECT_EQ(rowsAfter, 1);
}

// A display change to a denser display loads the "@2x" pictures of the title buttons and the tool
// tiles; a change back loads the plain ones again.
TEST_F(StartPageFlow, ADisplayChangeLoadsThePicturesForTheNewScale) {
    struct Seen {
        qreal close = 0, tile = 0;
    } plain, dense, back;
    const auto look = [](TStartPage* page) {
        return Seen{page->btnFrmClose->PicNormal().devicePixelRatio(),
                    page->toolTiles.first()->Picture().devicePixelRatio()};
    };
    int tiles = 0;
    driver.onPage = [&](TStartPage* page) {
        const QRect area = page->windowHandle()->screen()->availableGeometry();
        tiles = page->toolTiles.size();
        plain = look(page);
        page->ApplyDisplay(area, 2.0);
        dense = look(page);
        page->ApplyDisplay(area, 1.0);
        back = look(page);
        page->ChooseNewProject(0);
    };
    start();
    ASSERT_TRUE(waitEditing());
    EXPECT_GT(tiles, 0);
    EXPECT_EQ(plain.close, 1.0);
    EXPECT_EQ(plain.tile, 1.0);
    EXPECT_EQ(dense.close, 2.0);
    EXPECT_EQ(dense.tile, 2.0);
    EXPECT_EQ(back.close, 1.0);
    EXPECT_EQ(back.tile, 1.0);
}

// The tabbed page has no drafts tab: an untitled project left for the start page while the works
// list already exists is kept as a draft, and the page lists it on top, from where it opens.
TEST_F(StartPageFlow, AnUntitledProjectLeftAsADraftIsOnTheTabbedPage) {
    driver.onPage = [](TStartPage* page) { page->ChooseNewProject(0); };
    start();
    ASSERT_TRUE(waitEditing());
    addClip();
    driver.onPage = [](TStartPage* page) { page->ChooseNewProject(0); };
    w->btnFrmCloseClick(nullptr); // the first project: the works list is made with it
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 2; }, 15000));
    ASSERT_TRUE(waitEditing());
    addClip();
    addClip();

    QStringList shown, works;
    driver.onPage = [&](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed);
        works = pj::ReadProjectList(pj::RecentListFile(GetConfigDir()));
        for (TImageHistory* t : tabbed->shownHistory())
            shown << t->strHistoryFilePath;
        ASSERT_FALSE(tabbed->shownHistory().isEmpty());
        QTest::mouseDClick(tabbed->shownHistory().first(), Qt::LeftButton, {}, QPoint(20, 10));
    };
    w->btnFrmCloseClick(nullptr); // the second, untitled: kept as a draft
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 3; }, 15000));
    ASSERT_TRUE(waitEditing());
    const QStringList drafts = pj::ReadProjectList(pj::DraftListFile(GetConfigDir()));
    ASSERT_EQ(drafts.size(), 1) << "the second project is a draft";
    EXPECT_FALSE(works.contains(drafts[0])) << "not a work while the page showed";
    ASSERT_EQ(shown.size(), 2) << "the work and the draft";
    EXPECT_EQ(shown.first(), drafts[0]) << "the project just left is on top";
    EXPECT_EQ(g_strProjectFile, drafts[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipsOnTimeline() == 2; }, 10000)) << "its clips came back";
}

namespace {
// What the timeline shows of the first clip's transition and of the filter block.
struct TimelineLook {
    bool transShown = false;
    QRect transRect;
    int cut = -1; // the first clip's right edge
    QString filterIcon;
    bool operator==(const TimelineLook&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TimelineLook& l) {
    return os << "{transition " << (l.transShown ? "shown " : "hidden ") << l.transRect.x() << ","
              << l.transRect.y() << " " << l.transRect.width() << "x" << l.transRect.height() << " cut "
              << l.cut << " filter icon " << l.filterIcon.toStdString() << "}";
}
TimelineLook lookOf() {
    TimelineLook look;
    for (PTimeLineItem r : *g_ListItem) {
        if (!r->lstItem || r->lstItem->isEmpty())
            continue;
        if (r->nType == Material_TYPE_VIDEO) {
            TImageVideo* first = r->lstItem->first();
            look.cut = first->Left() + first->Width();
            if (TImageVideo* t = first->imgTrans()) {
                look.transShown = t->Visible() && t->HitTest(t->BoundsRect().center());
                // Relative to the clip's cut and top: the rows above it may differ in number.
                look.transRect = t->BoundsRect().translated(-look.cut, -first->Top());
            }
        } else if (r->nType == Material_TYPE_FILTER) {
            look.filterIcon = r->lstItem->first()->strIconFile();
        }
    }
    return look;
}
} // namespace

// A transition and a filter block look the same in the editor that made them, after the project
// is opened from the start page's history list, and after it is opened from the File menu's list.
TEST_F(StartPageFlow, EveryWayOfOpeningAProjectGivesTheSameTimeline) {
    driver.onPage = [](TStartPage* page) { page->ChooseNewProject(0); };
    start();
    ASSERT_TRUE(waitEditing());
    addClip();
    addClip();
    tl::TimelineEditor& editor = w->sbOption->editor();
    PTimeLineItem main = g_ListItem->at(w->sbOption->rows().FindVideoTimeLineNum());
    ASSERT_EQ(main->lstItem->size(), 2);
    tl::MaterialTile wipe;
    wipe.FnType = Material_TYPE_TRANS;
    wipe.strMaterialPath = ProgramDataDir() + "Materials/Transition/wipe_right/wipe_right.frag";
    wipe.strMaterialType = "shader";
    wipe.FstrDisplayText = "Wipe";
    wipe.FAddVideoInfo.strPath = wipe.strMaterialPath;
    wipe.FAddVideoInfo.nTotalTime = editing::S;
    ASSERT_TRUE(QFileInfo::exists(wipe.strMaterialPath));
    ASSERT_TRUE(editor.AddTransToDestVideo(&wipe, main->lstItem->first(), false));
    QTemporaryDir coverDir;
    const QString cover = coverDir.filePath("cool.png");
    ASSERT_TRUE(vetest::makePicture(cover.toStdString(), 80, 45));
    tl::MaterialTile cool;
    cool.FnType = Material_TYPE_FILTER;
    cool.strMaterialPath = ProgramDataDir() + "Materials/Filter/cool/cool.frag";
    cool.strMaterialType = "shader";
    cool.FstrDisplayText = "Cool";
    cool.FAddVideoInfo.strPath = cool.strMaterialPath;
    cool.FAddVideoInfo.strCover = cover;
    cool.FAddVideoInfo.nTotalTime = 2 * editing::S;
    ASSERT_TRUE(editor.AddMaterialToTimeLine(&cool, -1, false, false, nullptr, -1));
    w->sbOption->ReposeTimeLineItem();
    const TimelineLook made = lookOf();
    ASSERT_TRUE(made.transShown) << made;
    ASSERT_GT(made.transRect.height(), 0) << made;
    EXPECT_EQ(made.filterIcon, cover) << made;

    QString listed;
    driver.onPage = [&](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed);
        ASSERT_FALSE(tabbed->shownHistory().isEmpty());
        listed = tabbed->shownHistory().first()->strHistoryFilePath;
        QTest::mouseDClick(tabbed->shownHistory().first(), Qt::LeftButton, {}, QPoint(20, 10));
    };
    w->btnFrmCloseClick(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.pages == 2; }, 15000));
    ASSERT_TRUE(waitEditing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipsOnTimeline() == 3 && !pj::IsLoadingProject(); }, 10000));
    w->sbOption->ReposeTimeLineItem();
    EXPECT_EQ(lookOf(), made) << "opened from the history list";

    ASSERT_TRUE(w->OpenProjectFile(listed)); // the File menu's recent list opens through here
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipsOnTimeline() == 3 && !pj::IsLoadingProject(); }, 10000));
    w->sbOption->ReposeTimeLineItem();
    EXPECT_EQ(lookOf(), made) << "opened from the File menu";
}

} // namespace StartPageFlowTest_cpp
