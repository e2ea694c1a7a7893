// The tool programs from the main window and its start page, with a stand-in tool in the program
// folder: the converter button, a tool asking to go back to the start page, the sound extraction
// of a music item (its sound written first, an existing file kept), and a start-page tile.
#include "EditingWindow.h"
#include "ToolFolder.h"

#include "core/ProductInfo.h"
#include "shell/LanguageFiles.h"
#include "startpage/StartPageRules.h"
#include "startpage/ThreadRunSubFunction.h"
#include "startpage/ToolLauncher.h"
#include "support/OutputProbe.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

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
