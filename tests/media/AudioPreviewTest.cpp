#include "MediaTestSupport.h"
#include "media/AudioPreviewFrm.h"
#include "support/TestMedia.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace AudioPreviewTest_cpp {

using namespace mdtest;

namespace {
// Runs the event loop until the condition holds or a minute has passed.
template <typename F> bool waitFor(F condition) {
    QDeadlineTimer deadline(60000);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(20);
    return condition();
}
} // namespace

TEST(AudioPreview, OpensPausedPlaysToTheEndAndRestarts) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    QWidget host;
    host.resize(700, 300);
    host.show();
    TfrmAudioPreview* frm = ShowAudioPreview(q(m.mp3), "tone", 1000000, false, &host, 10, 200, 651);
    ASSERT_NE(frm, nullptr);
    ASSERT_TRUE(frm->HasEngine());
    EXPECT_EQ(frm->Status(), 2);
    EXPECT_TRUE(frm->PlayButtonShown());
    EXPECT_EQ(frm->NowTimeText(), "00:00:00");
    EXPECT_EQ(frm->TotalTimeText(), "00:00:01");
    EXPECT_GT(frm->TotalTime(), 900000);
    // Wide pop-up: the track ends 98 px before the right edge.
    EXPECT_EQ(frm->TrackLeft() + frm->TrackWidth(), 651 - 98);

    frm->SetPlayerStatus(); // play
    EXPECT_EQ(frm->Status(), 1);
    EXPECT_FALSE(frm->PlayButtonShown());
    // The engine's finish arrives on the GUI thread: stopped, at 0, play button back.
    ASSERT_TRUE(waitFor([&] { return frm->Status() == 0; }));
    EXPECT_TRUE(frm->PlayButtonShown());
    EXPECT_EQ(frm->NowTimeText(), "00:00:00");
    EXPECT_EQ(frm->FillWidth(), 0);
    frm->PlayAudio(); // from the start again
    EXPECT_EQ(frm->Status(), 1);
    frm->PauseAudio();
    EXPECT_EQ(frm->Status(), 2);
    // A seek while paused moves the position and the bar, and stays paused.
    frm->SeekTo(frm->TotalTime() / 2);
    EXPECT_EQ(frm->Status(), 2);
    EXPECT_NEAR(frm->FillWidth(), frm->TrackWidth() / 2, 2);

    // A new material replaces the whole pop-up; closing frees the engine.
    QPointer<TfrmAudioPreview> old = frm;
    TfrmAudioPreview* next = ShowAudioPreview(q(m.wav), "tone 2", 2000000, true, &host, 10, 200, 400);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(g_frmAudioPreview.data(), next);
    // Narrow pop-up: the close button sits 16 px in from the right edge.
    EXPECT_EQ(next->TrackLeft() + next->TrackWidth(), 400 - 16 - 16 - 20);
    next->close();
    EXPECT_FALSE(next->HasEngine());
}

TEST(AudioPreview, UnreadableFileLeavesNothingToPlay) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    TfrmAudioPreview* frm = ShowAudioPreview(q(m.noise), "noise", 1000000, false, nullptr, 0, 0, 651);
    frm->PlayAudio();
    EXPECT_NE(frm->Status(), 1);
    EXPECT_EQ(frm->TotalTimeText(), "00:00:00");
    frm->close();
}

} // namespace AudioPreviewTest_cpp
