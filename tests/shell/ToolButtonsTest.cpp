// The tool programs from the main window and its start page, with a stand-in tool in the program
// folder: the converter button, a tool asking to go back to the start page, the sound extraction
// of a music item (its sound written first, an existing file kept), and a start-page tile.
#include "ClassicStartPage.h"
#include "EditingWindow.h"
#include "ToolFolder.h"

#include "core/DataPaths.h"
#include "core/FolderUtils.h"
#include "core/MemIniFile.h"
#include "core/PathNames.h"
#include "core/ProductInfo.h"
#include "project/SetProjectSaveDirFrm.h"
#include "shell/LanguageFiles.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "startpage/PageParts.h"
#include "startpage/StartGuideFrm.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "startpage/StartPageRules.h"
#include "startpage/ThreadRunSubFunction.h"
#include "startpage/ToolCommands.h"
#include "startpage/ToolLauncher.h"
#include "support/OutputProbe.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cerrno>
#include <signal.h>

namespace ToolButtonsTest_cpp {

using namespace editing;

namespace {

QString lang() {
    return QString::fromLatin1(g_strLanguageCode);
}

} // namespace

using ToolButtons = EditingWindow;

TEST_F(ToolButtons, ConverterButtonRunsTheToolAndTheEditorComesBack) {
    ToolFolder tool(QStringLiteral("brennick"));
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    ASSERT_TRUE(w->btnVideoConvert->isVisible());
    QTest::mouseClick(w->btnVideoConvert, Qt::LeftButton);
    ASSERT_TRUE(w->toolLauncher()->busy());
    // The tool says it is up: the editor steps aside, without blocking its event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 10000));
    EXPECT_EQ(tool.args().mid(0, 2), QStringList({lang(), "-"}));
    ASSERT_EQ(tool.args().size(), 3); // the display flag
    tool.releaseTool();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->toolLauncher()->busy() && w->isVisible(); }, 10000));
    EXPECT_TRUE(w->isEditing());
}

// The program ends while a tool's window is up: the tool is ended with the window, and its end
// does not reach back into the window being destroyed.
TEST_F(ToolButtons, EndingTheProgramWhileAToolRunsEndsTheTool) {
    ToolFolder tool(QStringLiteral("brennick"));
    const QString pidFile = tool.dir.filePath(QStringLiteral("pid"));
    tool.set("FAKE_TOOL_PID", pidFile.toUtf8());
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    QTest::mouseClick(w->btnVideoConvert, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible() && QFileInfo(pidFile).size() > 0; }, 10000));
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(f.readAll().toLongLong());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, 0), 0) << "the tool runs";
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
    w = nullptr;
    // Ended and reaped: no such process remains.
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(ToolButtons, AToolAskingForTheStartPageClosesTheProject) {
    ToolFolder tool(QStringLiteral("tavrel"));
    tool.set("FAKE_TOOL_EXIT", "32");
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    const int pagesBefore = answerer->shown;
    QTest::mouseClick(w->btnRecord, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 10000));
    EXPECT_EQ(tool.args().value(0), lang());
    tool.releaseTool();
    // The start page comes back (the answerer chooses a new project from it).
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer->shown > pagesBefore && w->isEditing(); }, 15000));
}

TEST_F(ToolButtons, MusicSoundGoesToAKeptTemporaryFileBeforeTheConverterStarts) {
    ToolFolder tool(QStringLiteral("brennick"));
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    tl::MaterialTile t = fileTile(media().tone, 3 * S, true, false);
    t.FnType = Material_TYPE_MUSIC;
    t.FstrDisplayText = QStringLiteral("../my/tone.wav");
    TImageVideo* item = add(t);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->TimeLineItem()->nType, Material_TYPE_MUSIC);
    // A file of the same name is kept as it is.
    const QString folder = ProductAppDataDir() + QStringLiteral("ExtractTempAudio/");
    QDir().mkpath(folder);
    QFile old(folder + QStringLiteral("tone.mp3"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();

    item->SetSelected(true);
    g_SelectVideoTimeLineItem = item;
    w->popOption_AudioExtractClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.args().size() == 4; }, 20000));
    const QString target = folder + QStringLiteral("tone (2).mp3");
    const QStringList args = tool.args();
    EXPECT_EQ(args.value(0), lang());
    EXPECT_EQ(args.value(1), sp::EscapeToolPath(target));
    EXPECT_EQ(args.value(3), "5");
    // The sound was written before the tool started.
    const vetest::OutputInfo info = vetest::probeOutput(target.toStdString());
    EXPECT_TRUE(info.hasAudio);
    EXPECT_NEAR(info.audioDuration, 3.0, 0.2);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier");
    tool.releaseTool();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->toolLauncher()->busy() && w->isVisible(); }, 10000));
}

TEST_F(ToolButtons, ReturnToTheStartPageCanRestartTheScreenRecorder) {
    ToolFolder tool(QStringLiteral("tavrel"));
    tool.releaseTool();
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    const int pagesBefore = answerer->shown;
    w->ReturnToStartGuide(1, 0, QString());
    // The page starts the recorder as it shows; after the run it shows again and the answerer
    // chooses a new project.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer->shown > pagesBefore && w->isEditing(); }, 20000));
    ASSERT_FALSE(tool.args().isEmpty());
    EXPECT_EQ(tool.args().value(0), lang());
    EXPECT_FALSE(g_bRestartScreenRecord);
    // Once only: the next return shows the page without a tool.
    QFile::remove(tool.log());
    w->ReturnToStartGuide(0, 0, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing() && !w->toolLauncher()->busy(); }, 20000));
    EXPECT_TRUE(tool.args().isEmpty());
}

// A program missing from the program folder: each button says which file is missing instead of
// doing nothing, and nothing starts.
TEST_F(ToolButtons, AButtonWhoseProgramIsMissingTellsTheUser) {
    g_strLangFile = LanguageDir() + "English.ini";
    QTemporaryDir empty;
    w->toolLauncher()->SetProgramDir(empty.path());
    MessageBoxAnswerer boxes;
    for (auto [button, exe] : {std::pair{w->btnRecord, sp::ToolExecutable(sp::kToolScreenRecord)},
                               std::pair{w->btnVideoConvert, sp::ToolExecutable(sp::kToolConvert)}}) {
        SCOPED_TRACE(exe.toStdString());
        const qsizetype before = boxes.texts.size();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(boxes.texts.size(), before + 1);
        EXPECT_TRUE(boxes.texts.last().contains(QDir(empty.path()).filePath(exe)))
            << boxes.texts.last().toStdString();
        EXPECT_FALSE(w->toolLauncher()->busy());
        EXPECT_TRUE(w->isVisible());
    }
}

TEST(ToolTiles, StartPageTileRunsItsToolAndThePageComesBack) {
    EnsureTestApp();
    IsolatedUserFolders folders;
    g_strLangFile.clear();
    ToolFolder tool(QStringLiteral("calvex"));
    tool.releaseTool(); // the stand-in ends as soon as it is up
    // The first showing of the page runs the split tile; the second chooses a new project.
    int shown = 0;
    TfrmMain* w = nullptr;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* page = qobject_cast<TStartPage*>(QApplication::activeModalWidget());
        if (!page || !page->isVisible() || !w)
            return;
        if (shown++ == 0) {
            w->toolLauncher()->SetProgramDir(tool.dir.path());
            page->runTool(sp::kToolSplit);
        } else {
            page->ChooseNewProject(0);
        }
    });
    answer.start();
    w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 20000));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(tool.args(), QStringList({lang()}));
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
}

// The classic page's "Project save folder" changed and then its text-to-video tile: the tool is
// told to save in the folder the page now shows, not the one the program started with.
TEST(ToolTiles, TextToVideoFromTheClassicPageUsesTheFolderJustChosen) {
    EnsureTestApp();
    IsolatedUserFolders folders;
    QTemporaryDir lang, chosen;
    g_strLangFile.clear();
    g_strSaveDir.clear();
    ToolFolder tool(sp::ToolExecutable(sp::kToolText2Video));
    int step = 0;
    QString savedIn;
    TfrmMain* w = nullptr;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dlg = qobject_cast<TfrmSetProjectSaveDir*>(modal); dlg && dlg->isVisible()) {
            dlg->edSaveDir->setText(chosen.path());
            dlg->btnFrmCloseClick();
            return;
        }
        if (step == 2 && !tool.args().isEmpty()) {
            // The tool is up: its result file names where its project goes.
            const QStringList args = tool.args();
            for (const QFileInfo& f : QDir(GetTempWorkDir()).entryInfoList({"*_Result.ini"}, QDir::Files))
                if (sp::EscapeToolPath(f.filePath()) == args.value(1))
                    savedIn = sp::ReadToolResult(f.filePath(), QStringLiteral("SaveDir"));
            ++step;
            tool.releaseTool();
            return;
        }
        auto* page = qobject_cast<TfrmStartGuide*>(modal);
        if (!page || !page->isVisible() || !w)
            return;
        if (step == 0) {
            ++step;
            w->toolLauncher()->SetProgramDir(tool.dir.path());
            // From the event loop, not from this tick: the folder window the click opens is
            // answered by the next ticks.
            QMetaObject::invokeMethod(
                page,
                [&step, page] {
                    QTest::mouseClick(page->btnSetProjectSaveDir, Qt::LeftButton, {},
                                      page->btnSetProjectSaveDir->rect().center());
                    ++step;
                    page->runTool(sp::kToolText2Video);
                },
                Qt::QueuedConnection);
        } else if (step == 3) {
            ++step;
            page->ChooseNewProject(0);
        }
    });
    answer.start();
    w = new TfrmMain(QStringList());
    g_strLangFile = editing::classicLanguage(lang.path());
    CreateSatelliteWindows(w);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 30000));
    EXPECT_EQ(step, 4);
    EXPECT_TRUE(savedIn.startsWith(AddTrailingSlash(chosen.path()))) << savedIn.toStdString();
    EXPECT_EQ(AddTrailingSlash(g_strSaveDir), AddTrailingSlash(chosen.path()));
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
}

namespace {

// Runs the tabbed start page's screen-recorder tile with a stand-in tool that ends with exitEnv
// set; the page that comes back is read (its tools tab caption) and then chooses a new project.
struct TabbedToolRun {
    QString captionAfter;
    QString langFileAfter;
    QString storedAfter;
};
TabbedToolRun runTabbedTool(const char* exitVar, const QByteArray& exitValue, const QString& startLanguage) {
    TabbedToolRun out;
    IsolatedUserFolders folders;
    g_strLangFile.clear();
    if (!startLanguage.isEmpty())
        StoreLanguageChoice(GetConfigDir(), startLanguage + ".ini", QString());
    ToolFolder tool(QStringLiteral("tavrel"));
    tool.set(exitVar, exitValue);
    tool.releaseTool();
    int shown = 0;
    TfrmMain* w = nullptr;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* page = qobject_cast<TfrmStartGuideWithTools*>(QApplication::activeModalWidget());
        if (!page || !page->isVisible() || !w)
            return;
        if (shown == 0) {
            // As a user does: the tools tab, then the recorder's tile.
            w->toolLauncher()->SetProgramDir(tool.dir.path());
            auto* tab = page->findChild<QWidget*>(QStringLiteral("btnTools"));
            auto* panel = page->findChild<QWidget*>(QStringLiteral("pnVideoTools"));
            if (!panel->isVisible()) {
                if (!page->property("tabClicked").toBool())
                    QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
                page->setProperty("tabClicked", true);
                return;
            }
            for (TToolTileButton* tile : page->toolTiles)
                if (tile->code() == sp::kToolScreenRecord) {
                    ++shown;
                    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
                    return;
                }
            return;
        }
        ++shown;
        out.captionAfter = page->findChild<QLabel*>(QStringLiteral("lblFunction_Tools"))->text();
        page->ChooseNewProject(0);
    });
    answer.start();
    w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    w->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 30000));
    EXPECT_EQ(shown, 2);
    // The tool was started in the page's language.
    EXPECT_EQ(tool.args(), QStringList({startLanguage == "English" ? "en" : "zh-CN"}));
    out.langFileAfter = QFileInfo(g_strLangFile).fileName();
    out.storedAfter = ReadSelectedLanguage(SettingFilePath(GetConfigDir()));
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
    return out;
}

QString startPageText(const QString& languageFile, const char* key) {
    return MemIniFile(LanguageDir() + languageFile).readString("frmStartGuide", QLatin1String(key));
}

} // namespace

// The tabbed start page reads a tool's exit status as the language to go on in (2 English, 1
// Traditional Chinese, any other Simplified Chinese): a user who reads no Chinese picks English
// in the tool's window and gets the page, the editor and the next start in English.
TEST(ToolTiles, ATabbedPageToolHandsTheLanguageBackInItsExitStatus) {
    EnsureTestApp();
    const QString english = startPageText(QStringLiteral("English.ini"), "lblFunction_Tools");
    const QString chinese = startPageText(QStringLiteral("Chinese(Simplified).ini"), "lblFunction_Tools");
    ASSERT_NE(english, chinese);
    {
        SCOPED_TRACE("exit 2 from a Chinese page");
        const TabbedToolRun r = runTabbedTool("FAKE_TOOL_EXIT", "2", QString());
        EXPECT_EQ(r.captionAfter, english);
        EXPECT_EQ(r.langFileAfter, QStringLiteral("English.ini"));
        EXPECT_EQ(r.storedAfter, QStringLiteral("English"));
    }
    {
        SCOPED_TRACE("exit 0 from an English page");
        const TabbedToolRun r = runTabbedTool("FAKE_TOOL_EXIT", "0", QStringLiteral("English"));
        EXPECT_EQ(r.captionAfter, chinese);
        EXPECT_EQ(r.storedAfter, QStringLiteral("Chinese(Simplified)"));
    }
    {
        // A crashed tool said nothing: the language stays.
        SCOPED_TRACE("crash from an English page");
        const TabbedToolRun r = runTabbedTool("FAKE_TOOL_CRASH", "1", QStringLiteral("English"));
        EXPECT_EQ(r.captionAfter, english);
        EXPECT_EQ(r.langFileAfter, QStringLiteral("English.ini"));
    }
}

} // namespace ToolButtonsTest_cpp
