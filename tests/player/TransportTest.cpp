/*
 * Runs a PreviewTransport over a live engine that holds a four-second timeline, and checks the
 * play-head and play status each command leaves. The fixture joins two clips of 2 S before each
 * test, so item edges lie at 0, 2 S and 4 S. Positions are read from the shared globals
 * g_nSeekTime and g_nTotalTime, not from return values. Calls within a test therefore depend on
 * their order: a step or an edit-point search starts where the previous call left the play-head.
 */
#include "player/PreviewTransport.h"

#include "support/BridgeFixture.h"
#include "support/EngineState.h"
#include "support/TestMedia.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace TransportTest_cpp {

using namespace tl;
using namespace vp;

namespace {

using bridgetest::S;

// The real engine behind a two-clip timeline (2 s each), with the transport over it.
class Transport : public bridgetest::Bridge {
protected:
    // The base class is constructed first and destroyed last, so the bridge outlives the transport
    // that works on it.
    Transport() : transport(bridge) {}
    void SetUp() override {
        ASSERT_TRUE(vetest::testMedia().ok);
        ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
        a = addClip(vetest::testMedia().clip, 2 * S);
        b = addClip(vetest::testMedia().clip, 2 * S);
        ASSERT_TRUE(a && b);
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
        // Later expectations are worked out from this total, so a wrong timeline stops the test
        // here.
        ASSERT_EQ(g_nTotalTime, 4 * S);
    }

    PreviewTransport transport;
    TImageVideo* a = nullptr;
    TImageVideo* b = nullptr;
};

} // namespace

TEST_F(Transport, PlayPauseStopFollowTheStateTable) {
    QSignalSpy progress(&transport, &PreviewTransport::progressChanged);
    transport.btnPlayClick();
    EXPECT_EQ(transport.PlayStatus(), eb::PLAY_STATUS_PLAYING);
    transport.btnPauseClick();
    EXPECT_EQ(transport.PlayStatus(), eb::PLAY_STATUS_PAUSE);
    // Real playback runs for an unknown moment between the two clicks, so only the range of the
    // position can be checked.
    EXPECT_GE(g_nSeekTime, 0);
    EXPECT_LE(g_nSeekTime, g_nTotalTime);
    transport.btnStopClick();
    EXPECT_EQ(transport.PlayStatus(), eb::PLAY_STATUS_STOP);
    EXPECT_EQ(g_nSeekTime, 0);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toLongLong(), 0);
    // Pause does nothing unless playing.
    transport.PauseMaterial(true, true);
    EXPECT_EQ(transport.PlayStatus(), eb::PLAY_STATUS_STOP);
}

TEST_F(Transport, PlayAtTheEndStartsAgainFromTheBeginning) {
    transport.SeekToTime(g_nTotalTime, true);
    EXPECT_EQ(g_nSeekTime, g_nTotalTime);
    transport.PlayMaterial();
    transport.PauseMaterial(true, true);
    // Had play gone on from the end, the pause would have left the play-head at 4 S.
    EXPECT_LT(g_nSeekTime, g_nTotalTime);
}

TEST_F(Transport, SeeksStayInsideTheProject) {
    transport.SeekToTime(-5, true);
    EXPECT_EQ(g_nSeekTime, 0);
    transport.SeekToTime(g_nTotalTime + S, true);
    EXPECT_EQ(g_nSeekTime, g_nTotalTime);
}

TEST_F(Transport, StepsStopAtTheProjectEnds) {
    transport.SeekToTime(400'000, true);
    // Direction 1 steps back and 0 forward. 400'000 - 1'000'000 would be -600'000, so the step
    // stops at 0.
    transport.SetFastForward(1, 1'000'000);
    EXPECT_EQ(g_nSeekTime, 0);
    transport.SeekToTime(g_nTotalTime - 300'000, true);
    // 3'700'000 + 1'000'000 passes the end at 4'000'000, so the play-head stops there.
    transport.SetFastForward(0, 1'000'000);
    EXPECT_EQ(g_nSeekTime, g_nTotalTime);
    transport.SeekToTime(S, true);
    // A step is whole frames of the project's grid: 50 ms is one frame at 25 a second.
    transport.SetFastForward(0, 50'000);
    // One frame lasts 40'000, and 50'000 holds one whole frame, so the remaining 10'000 is
    // dropped.
    EXPECT_EQ(g_nSeekTime, S + 40'000);
    transport.SetFastForward(1, 50'000);
    EXPECT_EQ(g_nSeekTime, S);
}

TEST_F(Transport, AStepAfterSeekingToAnItemStartsAtThePlayHead) {
    transport.SeekToItem(b, true);
    EXPECT_EQ(g_nSeekTime, 2 * S);
    transport.SetFastForward(0, 50'000);
    EXPECT_EQ(g_nSeekTime, 2 * S + 40'000); // one frame on, not two
}

TEST_F(Transport, EditPointsJumpBetweenItemEdges) {
    transport.SeekToTime(1'500'000, true);
    transport.SearchNextEditPos();
    EXPECT_EQ(g_nSeekTime, 2 * S);
    transport.SearchNextEditPos();
    EXPECT_EQ(g_nSeekTime, 4 * S);
    transport.SearchNextEditPos(); // after the last edge: the end
    EXPECT_EQ(g_nSeekTime, g_nTotalTime);
    transport.SearchPreEditPos();
    EXPECT_EQ(g_nSeekTime, 2 * S);
    transport.SearchPreEditPos();
    EXPECT_EQ(g_nSeekTime, 0);
    transport.SearchPreEditPos(); // at 0 stays at 0
    EXPECT_EQ(g_nSeekTime, 0);
}

TEST_F(Transport, ThumbDragDuringPlaybackResumesAtRelease) {
    transport.PlayMaterial();
    ASSERT_TRUE(transport.BeginThumbDrag());
    EXPECT_EQ(transport.PlayStatus(), eb::PLAY_STATUS_PAUSE);
    EXPECT_TRUE(transport.IsSeekTimerActive());
    // The thumb's place is a share of the track: 50 / 100 of 4 S is 2 S.
    transport.ThumbDragTo(50, 100);
    EXPECT_EQ(g_nSeekTime, 2 * S);
    transport.EndThumbDrag();
    EXPECT_FALSE(transport.IsSeekTimerActive());
    EXPECT_EQ(transport.LastSeekTime(), 2 * S); // the release position reached the engine
    EXPECT_EQ(transport.PlayStatus(), eb::PLAY_STATUS_PLAYING);
    transport.PauseMaterial(true, true);
}

TEST_F(Transport, ThumbDragWhilePausedSeeksTheReleasePositionAndStaysPaused) {
    transport.SeekToTime(0, true);
    ASSERT_TRUE(transport.BeginThumbDrag());
    transport.ThumbDragTo(25, 100);
    transport.ThumbDragTo(-40, 100); // past the start: pinned to 0
    EXPECT_EQ(g_nSeekTime, 0);
    transport.ThumbDragTo(25, 100);
    transport.EndThumbDrag();
    EXPECT_EQ(transport.LastSeekTime(), S);
    EXPECT_EQ(transport.PlayStatus(), eb::PLAY_STATUS_PAUSE);
}

TEST_F(Transport, ProgressClickSeeksTheTimelineTime) {
    // 100 / 400 of the 4 S timeline is S.
    transport.SeekByTrack(100, 400);
    EXPECT_EQ(g_nSeekTime, S);
    transport.SeekByTrack(0, 0); // no track: nothing divides, the play-head goes to 0
    EXPECT_EQ(g_nSeekTime, 0);
}

TEST_F(Transport, PlayPauseAndSeeksLeaveTheEngineAsAFreshBuildOfTheRows) {
    // The preview plays at normal speed: no transport step re-times the engine, which keeps
    // what the rows say, and the engine's play-head is the timeline's.
    const std::string before = enginestate::Of(bridge.VirtualVideo());
    // The engine must match a fresh build before any transport call, or the comparison at the end
    // would prove nothing about the transport.
    ASSERT_EQ(before, enginestate::Fresh(bridge));
    transport.SeekToTime(2 * S, true);
    transport.PlayMaterial();
    ASSERT_EQ(transport.PlayStatus(), eb::PLAY_STATUS_PLAYING);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(bridge.VirtualVideo()), 4 * S);
    transport.PauseMaterial(true, true);
    EXPECT_GE(g_nSeekTime, 2 * S);
    EXPECT_LE(g_nSeekTime, 4 * S);
    // The pause position varies with playback, so a seek to a known time comes before the
    // play-heads are compared.
    transport.SeekByTrack(100, 400);
    EXPECT_EQ(g_nSeekTime, S);
    EXPECT_EQ(bridge.CurrentPlaybackTime(), S);
    EXPECT_EQ(enginestate::Of(bridge.VirtualVideo()), before);
}

} // namespace TransportTest_cpp
