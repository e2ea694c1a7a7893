// The item limit through the main window: a subtitle file of more cues than the project has room
// for is refused with a message that says how many fit; one that fits brings the project to the
// limit, which File > Save as writes and File > Open opens again whole; the split button then
// says, in a notice, that no item more fits. A subtitle project saved from the window is compact.
#include "engine/EngineBridge.h"
#include "project/ProjectCommands.h"
#include "shell/EditingWindow.h"
#include "shell/MainMenuItems.h"
#include "shell/SubtitleFileDriver.h"
#include "support/FileDialogAnswer.h"
#include "timeline/ItemLimit.h"
#include "widgets/RdImageButton.h"
#include "widgets/WindowsToastFrm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>

namespace ItemLimitWindowTest_cpp {

using namespace editing;

namespace {

struct ItemLimitWindow : EditingWindow {
    QString srt(const QString& name, int cues) {
        QByteArray bytes;
        for (int i = 0; i < cues; ++i)
            bytes += QStringLiteral("%1\r\n00:%2:%3,000 --> 00:%2:%3,800\r\ncue number %1\r\n\r\n")
                         .arg(i + 1)
                         .arg(i / 60 % 60, 2, 10, QChar('0'))
                         .arg(i % 60, 2, 10, QChar('0'))
                         .toUtf8();
        const QString path = folders.path() + '/' + name;
        writeTextFile(path, bytes);
        return path;
    }
    // File > Save as, its dialog answered with file; the messages shown until its write ended.
    QStringList saveAs(const QString& file) {
        QPointer<QFileDialog> answered;
        subfiles::ModalAnswerer answer([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog != answered) {
                answered = dialog;
                vetest::answerFileDialog(dialog, file);
            }
        });
        w->OnMenuCommand(menus::Command::SaveAs);
        w->WaitForProjectSave(); // the write, and a failure's message, end on its worker
        return answer.messages;
    }
    int items() const { return view->rows().GetTotalVideoCount(); }
};

} // namespace

TEST_F(ItemLimitWindow, ImportAndSplitStopAtTheLimitAndTheProjectAtItOpensAgain) {
    const auto restore = qScopeGuard([] { tl::SetProjectItemLimit(0); });
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    tl::SetProjectItemLimit(4);

    // Four cues where three fit: refused whole, and said so.
    const QStringList refused = subfiles::loadSubtitleFile(w, srt("four.srt", 4));
    EXPECT_EQ(refused, QStringList{tl::TooManyItemsText(4, 1)});
    EXPECT_TRUE(refused.join("").contains("3")) << refused.join("|").toStdString();
    EXPECT_EQ(items(), 1);
    EXPECT_TRUE(itemsOf(Material_TYPE_TEXT_AUDIO).isEmpty());

    // Three cues fit: the project stands at the limit.
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt("three.srt", 3)).isEmpty());
    ASSERT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 3);
    ASSERT_EQ(items(), 4);

    // Saved and opened again, whole.
    const QString file = folders.path() + "/AtTheLimit.pve";
    EXPECT_TRUE(saveAs(file).isEmpty());
    ASSERT_TRUE(QFileInfo::exists(file));
    ASSERT_TRUE(w->OpenProjectFile(file));
    ASSERT_TRUE(QTest::qWaitFor([] { return !pj::IsLoadingProject(); }, 20000));
    EXPECT_EQ(items(), 4);
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 3);
    EXPECT_EQ(itemsOf(Material_TYPE_VIDEO).size(), 1);

    // The split button on the clip: a notice says that no more fit, and the clip stays whole.
    TImageVideo* clip = itemsOf(Material_TYPE_VIDEO).first();
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    w->m_engine->SeekToTime(true, S);
    w->SetbtnSplitStatus(g_nSeekTime);
    ASSERT_TRUE(w->btnSplit->Enabled()) << "the play head stands inside the selected clip";
    QTest::mouseClick(w->btnSplit, Qt::LeftButton);
    ASSERT_TRUE(g_frmWindowsToast);
    EXPECT_EQ(g_frmWindowsToast->Text(), tl::TooManyItemsText(1, 4));
    EXPECT_EQ(items(), 4);
    EXPECT_EQ(clip->VideoItemInfo().nEndTimeLine, 2 * S);
}

// Subtitles imported from a file and saved from the window cost a small part of the ~1,750 bytes
// a cue of the full form.
TEST_F(ItemLimitWindow, ASubtitleProjectSavedFromTheWindowIsCompact) {
    constexpr int kCues = 300;
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt("many.srt", kCues)).isEmpty());
    ASSERT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), kCues);
    const QString file = folders.path() + "/Subtitles.pve";
    EXPECT_TRUE(saveAs(file).isEmpty());
    const qint64 perCue = QFileInfo(file).size() / kCues;
    EXPECT_LT(perCue, 875) << perCue << " bytes a cue";
    RecordProperty("BytesPerCue", int(perCue));
}

} // namespace ItemLimitWindowTest_cpp
