// The speech and text hand-offs driven from the main window, with the stand-in tool in the
// program folder: voice to text of a music item (the clip's sound extracted for real, the cues
// imported at the item's start; a failed or language-less run imports nothing and says why),
// text to voice (the audio file the tool reports lands on a music track; one run at a time) and
// text to video (the project the converter made becomes the current project).
#include "EditingWindow.h"
#include "ToolFolder.h"

#include "core/ProductInfo.h"
#include "project/ProjectWriter.h"
#include "shell/NeighbourServices.h"
#include "startpage/SpeechHandOff.h"
#include "startpage/StartPageRules.h"
#include "startpage/TextToVoiceFrm.h"
#include "startpage/ThreadRunSubFunction.h"
#include "startpage/ToolCommands.h"
#include "startpage/ToolLauncher.h"
#include "support/OutputProbe.h"
#include "text/SubtitleJobs.h"
#include "widgets/ForeignWindows.h"
#include "widgets/FormSupport.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

namespace SpeechHandOffTest_cpp {

using namespace editing;

namespace {

QString lang() {
    return QString::fromLatin1(g_strLanguageCode);
}

const QByteArray kCues = "1\n00:00:00,500 --> 00:00:01,200\nhello there\n\n"
                         "2\n00:00:01,500 --> 00:00:02,400\ngeneral words\n\n";

struct SpeechHandOff : EditingWindow {
    // The interface language chosen from the main window's menu.
    void useLanguage(const QString& file) {
        for (QAction* a : w->popShowMore_Pellan_Lang->actions())
            if (a->data().toString() == file)
                a->trigger();
    }
    // The tone as a music item at 2 s, selected.
    TImageVideo* musicAtTwoSeconds() {
        tl::MaterialTile t = fileTile(media().tone, 3 * S, true, false);
        t.FnType = Material_TYPE_MUSIC;
        TImageVideo* item = add(t);
        if (!item)
            return nullptr;
        editor().MoveItem(item, item->TimeLineItem(), 2 * S);
        view->ReposeTimeLineItem();
        item->SetSelected(true);
        g_SelectVideoTimeLineItem = item;
        return item;
    }
};

} // namespace

TEST_F(SpeechHandOff, VoiceToTextImportsTheCuesAtTheItemStartAndNothingStale) {
    useLanguage(QStringLiteral("English.ini")); // a language the recogniser knows: no question
    MessageBoxAnswerer boxes;
    ToolFolder tool(QStringLiteral("tarn"));
    tool.releaseTool();
    tool.set("FAKE_TOOL_RESULT_ARG", "4");
    tool.set("FAKE_TOOL_RESULT_TEXT", kCues);
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    TImageVideo* item = musicAtTwoSeconds();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->VideoItemInfo().nStartTimeLine, 2 * S);
    ASSERT_TRUE(w->btnVoiceToText->isVisible());
    // The tool bar button; the click returns when the cues are in.
    QTest::mouseClick(w->btnVoiceToText, Qt::LeftButton);
    const QStringList args = tool.args();
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args.mid(0, 2), QStringList({"voicetotext", lang()}));
    EXPECT_TRUE(args[2].endsWith("_Voice.mp3")) << args[2].toStdString();
    EXPECT_TRUE(args[3].endsWith("_VoiceToText.txt")) << args[3].toStdString();
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 2) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(startTimes(subs), (QList<int64_t>{2 * S + 500000, 2 * S + 1500000}));
    EXPECT_TRUE(boxes.texts.isEmpty());
    // The run's own files are gone with it.
    EXPECT_FALSE(QFileInfo::exists(args[2]));
    EXPECT_FALSE(QFileInfo::exists(args[3]));

    // A second run whose recogniser fails: new file names, the old cues are not taken again,
    // and the user is told.
    QFile::remove(tool.log());
    tool.set("FAKE_TOOL_RESULT_ARG", "0");
    tool.set("FAKE_TOOL_EXIT", "1");
    item->SetSelected(true);
    g_SelectVideoTimeLineItem = item;
    w->btnVoiceToTextClick();
    ASSERT_EQ(tool.args().size(), 4);
    EXPECT_NE(tool.args()[3], args[3]);
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 2);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], FormText("frmMain", "strVoiceToTextFailed"));

    // A language without a model is named to the user.
    tool.set("FAKE_TOOL_EXIT", "3");
    w->btnVoiceToTextClick();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(lang())) << boxes.texts[1].toStdString();
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 2);
}

// Under the Chinese interface the recogniser, which knows English alone, is not refused: the user
// is offered English and the cues come in.
TEST_F(SpeechHandOff, UnderAChineseInterfaceVoiceToTextOffersTheLanguageItKnows) {
    useLanguage(QStringLiteral("Chinese(Simplified).ini"));
    ASSERT_TRUE(lang().startsWith(QLatin1String("zh"))) << lang().toStdString();
    MessageBoxAnswerer boxes;
    ToolFolder tool(QStringLiteral("tarn"));
    tool.releaseTool();
    tool.set("FAKE_TOOL_RESULT_ARG", "4");
    tool.set("FAKE_TOOL_RESULT_TEXT", kCues);
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    TImageVideo* item = musicAtTwoSeconds();
    ASSERT_TRUE(item);
    QTest::mouseClick(w->btnVoiceToText, Qt::LeftButton);
    ASSERT_EQ(boxes.texts.size(), 1) << "the choice of language";
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("English"))) << boxes.texts.first().toStdString();
    const QStringList args = tool.args();
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args.at(1), QStringLiteral("en"));
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 2);
}

// A speech or text tool missing from the program folder is said, never silence.
TEST_F(SpeechHandOff, AMissingToolIsSaid) {
    MessageBoxAnswerer boxes;
    QTemporaryDir empty;
    w->toolLauncher()->SetProgramDir(empty.path());
    QTest::mouseClick(w->btnTextToVoice, Qt::LeftButton);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).contains(sp::ToolExecutable(sp::kToolText2Voice)))
        << boxes.texts.at(0).toStdString();
    w->btnText2VideoClick();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts.at(1).contains(sp::ToolExecutable(sp::kToolText2Video)));
    ASSERT_TRUE(musicAtTwoSeconds());
    w->btnVoiceToTextClick();
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_TRUE(boxes.texts.at(2).contains(sp::VoiceToTextExecutable()));
    EXPECT_FALSE(w->toolLauncher()->busy());
}

TEST_F(SpeechHandOff, VoiceToTextOfAClipWithoutItsOwnSoundDoesNothing) {
    ToolFolder tool(QStringLiteral("tarn"));
    tool.releaseTool();
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    clip->VideoEditInfo()->bSplitAudio = -1;
    g_SelectVideoTimeLineItem = clip;
    w->btnVoiceToTextClick();
    g_SelectVideoTimeLineItem = nullptr;
    w->btnVoiceToTextClick();
    QTest::qWait(0);
    EXPECT_TRUE(tool.args().isEmpty());
    EXPECT_TRUE(itemsOf(Material_TYPE_TEXT_AUDIO).isEmpty());
}

TEST_F(SpeechHandOff, TextToVoiceAddsTheReportedAudioOnceAndRefusesASecondStart) {
    ToolFolder tool(QStringLiteral("sorvane"));
    tool.set("FAKE_TOOL_RESULT_ARG", "3");
    tool.set("FAKE_TOOL_RESULT_KEYS", ("ResultCode=1\nResultFile=\"" + media().tone + "\"").toUtf8());
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    ASSERT_TRUE(w->btnTextToVoice->isVisible());
    QTest::mouseClick(w->btnTextToVoice, Qt::LeftButton);
    ASSERT_TRUE(w->toolLauncher()->busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.args().size() == 4; }, 10000));
    // While it runs the editor stays, behind the tool's waiting window; a second start is refused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->toolLauncher()->current()->toolUp(); }, 10000));
    EXPECT_TRUE(w->isVisible());
    auto* wait = w->findChild<QDialog*>(QStringLiteral("frmTextToVoiceWait"));
    ASSERT_TRUE(wait);
    EXPECT_TRUE(wait->isVisible());
    // Without a screen no window of another program can be taken in (the launcher does not look
    // for one): the tool keeps its own window, the host frame is not shown, and the waiting window
    // stays for as long as it runs. (Taken in on an X11 screen: the placement suite.)
    ASSERT_FALSE(CanEmbedForeignWindows());
    EXPECT_TRUE(wait->isVisible());
    EXPECT_TRUE(!w->textToVoiceHost() || !w->textToVoiceHost()->isVisible());
    w->btnTextToVoiceClick();
    const QStringList args = tool.args();
    ASSERT_EQ(args.size(), 4) << "one run, no display flag";
    EXPECT_EQ(args.mid(0, 2), QStringList({"buildin", lang()}));
    EXPECT_TRUE(args[2].endsWith("_Result.ini"));
    EXPECT_TRUE(QFileInfo(args[3]).isFile()) << "the project's words file";
    tool.releaseTool();
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemsOf(Material_TYPE_MUSIC).size() == 1; }, 10000));
    EXPECT_EQ(itemsOf(Material_TYPE_MUSIC).first()->VideoItemInfo().strPath, media().tone);
    EXPECT_FALSE(w->isRunningTextToVoice());
    EXPECT_FALSE(w->findChild<QDialog*>(QStringLiteral("frmTextToVoiceWait")));
    EXPECT_FALSE(QFileInfo::exists(args[2])) << "the result is read once";
}

// Escape on the tool's waiting window does what its close box does: the run ends (a plain close
// of the window would leave the tool running with nothing in front of the editor to stop it).
TEST_F(SpeechHandOff, EscapeOnTheToolsWaitingWindowEndsTheRun) {
    ToolFolder tool(QStringLiteral("sorvane"));
    tool.set("FAKE_TOOL_RESULT_ARG", "3");
    tool.set("FAKE_TOOL_RESULT_KEYS", ("ResultCode=1\nResultFile=\"" + media().tone + "\"").toUtf8());
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    QTest::mouseClick(w->btnTextToVoice, Qt::LeftButton);
    ASSERT_TRUE(w->toolLauncher()->busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->toolLauncher()->current()->toolUp(); }, 10000));
    auto* wait = w->findChild<QDialog*>(QStringLiteral("frmTextToVoiceWait"));
    ASSERT_TRUE(wait && wait->isVisible());
    const QPointer<QDialog> shown(wait);
    QTest::keyClick(wait, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->toolLauncher()->busy(); }, 10000)) << "the tool still runs";
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_TRUE(itemsOf(Material_TYPE_MUSIC).isEmpty());
}

TEST_F(SpeechHandOff, TextToVideoOpensTheMadeProjectAsTheCurrentOne) {
    MessageBoxAnswerer boxes;
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    const QString old = folders.path() + QStringLiteral("/mine.pve");
    g_strProjectFile = old;
    // The project the converter "made": an empty one with a title of its own.
    const QString made = folders.path() + QStringLiteral("/made/made.pve");
    QDir().mkpath(QFileInfo(made).absolutePath());
    pj::ProjectDocument doc;
    doc.settings.totalTime = S;
    doc.settings.textToVideoTitle = QStringLiteral("from the tool");
    writeTextFile(made, pj::WriteProjectBytes(doc, pj::PathFolders{}, false));
    ToolFolder tool(QStringLiteral("brennick"));
    tool.releaseTool();
    tool.set("FAKE_TOOL_RESULT_ARG", "2");
    tool.set("FAKE_TOOL_RESULT_KEYS", ("PVESave=" + made).toUtf8());
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    QTest::mouseClick(w->btnText2Video, Qt::LeftButton);
    // Asked first (the timeline holds a clip); the project was saved before the tool started.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(QFileInfo(old).isFile());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return g_strProjectFile == made && !w->isRunningTextToVideo(); }, 20000));
    const QStringList args = tool.args();
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[0], lang());
    EXPECT_TRUE(args[1].startsWith("\\u")) << "the result path travels escaped";
    EXPECT_EQ(args[3], "2");
    EXPECT_TRUE(itemsOf(Material_TYPE_VIDEO).isEmpty());
    // The next save writes the made project; the user's own project keeps its content.
    QFile mine(old);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    const QByteArray before = mine.readAll();
    mine.close();
    ASSERT_TRUE(add(fileTile(media().picture, 2 * S, false, true)));
    ASSERT_TRUE(w->IsCanLoadNewProject(true));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), before);
    QFile generated(made);
    ASSERT_TRUE(generated.open(QIODevice::ReadOnly));
    EXPECT_TRUE(generated.readAll().contains("red.png"));
}

} // namespace SpeechHandOffTest_cpp
