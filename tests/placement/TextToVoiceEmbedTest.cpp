// The text-to-voice tool's own window taken into the editor's host frame: only an X11 screen lets
// a window of another program in, so the case runs here, on this suite's X server with its window
// manager, with the real tool (sorvane).
#include "EditingWindow.h"

#include "startpage/StartPageRules.h"
#include "startpage/TextToVoiceFrm.h"
#include "startpage/ToolCommands.h"
#include "startpage/ToolLauncher.h"
#include "widgets/ForeignWindows.h"
#include "widgets/RdImageButton.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>

namespace TextToVoiceEmbedTest_cpp {

using namespace editing;

namespace {
struct TextToVoiceEmbed : EditingWindow {};
} // namespace

// On an X11 screen the real text-to-voice tool's window is taken into the host frame below its
// title row, shown modally over the editor; the frame's close button asks the tool to close, the
// tool ends and the run with it. (Without a screen the tool keeps its own window: the shell suite's
// SpeechHandOff cases.)
TEST_F(TextToVoiceEmbed, TheToolWindowIsTakenIntoTheModalHostFrame) {
    ASSERT_TRUE(CanEmbedForeignWindows()) << "this suite runs on an X server";
    const QString sorvane = QStringLiteral(VANTELO_TEXT_TO_VOICE_PROGRAM);
    ASSERT_TRUE(QFileInfo(sorvane).isExecutable()) << "the text-to-voice tool is not built";
    QTemporaryDir programDir;
    ASSERT_TRUE(QFile::link(QFileInfo(sorvane).canonicalFilePath(), programDir.filePath("sorvane")));
    w->toolLauncher()->SetProgramDir(programDir.path());
    w->show();
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    if (const QByteArray shot = qgetenv("VANTELO_SHOT_BEFORE"); !shot.isEmpty()) {
        QTest::qWait(500); // a picture for a person to look at: the window drawn
        w->screen()->grabWindow(0).save(QString::fromUtf8(shot));
    }
    QTest::mouseClick(w->btnTextToVoice, Qt::LeftButton);
    ASSERT_TRUE(w->toolLauncher()->busy());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->textToVoiceHost() && w->textToVoiceHost()->isVisible(); }, 15000))
        << "the tool's window was not taken in";
    TfrmTextToVoice* host = w->textToVoiceHost();
    const TForeignWindow tool =
        PickWindowByTitle(ListTopLevelWindows(), sp::ToolWindowTitles(sp::kToolText2Voice));
    EXPECT_EQ(tool.id, 0u) << "the tool's window is no top-level window of its own any more";
    ASSERT_NE(host->toolWindow(), 0u);
    EXPECT_TRUE(ForeignWindowExists(host->toolWindow()));
    EXPECT_EQ(host->toolContainer()->y(), TfrmTextToVoice::TitleHeight());
    EXPECT_EQ(host->height(), host->toolContainer()->height() + TfrmTextToVoice::TitleHeight());
    EXPECT_EQ(host->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(w->findChild<QDialog*>(QStringLiteral("frmTextToVoiceWait"))) << "the waiting window went";
    if (const QByteArray shot = qgetenv("VANTELO_SHOT"); !shot.isEmpty()) {
        QTest::qWait(500); // a picture for a person to look at: the tool's window drawn
        host->screen()->grabWindow(0).save(QString::fromUtf8(shot));
    }
    QTest::mouseClick(host->btnFrmClose, Qt::LeftButton, {}, host->btnFrmClose->rect().center());
    EXPECT_FALSE(host->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->toolLauncher()->busy(); }, 10000)) << "the tool did not end";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isRunningTextToVoice(); }, 5000));
    EXPECT_TRUE(itemsOf(Material_TYPE_MUSIC).isEmpty()) << "closed without making audio";
}

} // namespace TextToVoiceEmbedTest_cpp
