/*
 * Drives the bridge between the timeline and the video engine with generated clips and checks both
 * sides of it. A test usually creates the virtual video first, adds items through the timeline
 * editor and then has the bridge lay out the scenes before it seeks or plays. Results are read
 * from the items' records, from the global total and seek times, and from the engine's own model
 * under its lock. These can differ on purpose: after a scene is removed the engine packs its track
 * while the record waits for the editor.
 */
#include "support/BridgeFixture.h"
#include "support/EngineHandles.h"
#include "support/MediaFixtures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineRow.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/preview/Player.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace EngineBridgeTest_cpp {

using namespace tl;

TEST_F(Bridge, TwoClipsAddedOnTheTimelineReachTheEngineEndToEnd) {
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(vetest::makePatternClip(clip));
    ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
    TImageVideo* a = addClip(clip, 2 * S);
    TImageVideo* b = addClip(clip, 2 * S);
    ASSERT_TRUE(a && b);
    // Both clips must land in the same row, since the times checked below depend on one following
    // the other.
    EXPECT_EQ(a->TimeLineItem(), mainRow());
    EXPECT_EQ(b->TimeLineItem(), mainRow());
    EXPECT_NE(vetest::sceneHandle(a), nullptr);
    EXPECT_NE(vetest::mediaHandle(a), nullptr);
    EXPECT_NE(vetest::sceneHandle(b), nullptr);
    EXPECT_NE(vetest::sceneHandle(a), vetest::sceneHandle(b));
    // Lays the scenes out along the timeline; the start times and the total are checked only after
    // this call.
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    EXPECT_EQ(b->VideoItemInfo().nStartTimeLine, a->VideoItemInfo().nEndTimeLine);
    // Two clips of 2 s in one row add up to 4 s. The global total must also agree with the
    // engine's own playback time.
    EXPECT_EQ(g_nTotalTime, 4 * S);
    EXPECT_EQ(g_nTotalTime, rdVEGetTotalPlaybackTime(bridge.VirtualVideo()));
    // With a virtual video and nothing played yet the state is paused. Without one it is stopped,
    // as a later test checks.
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PAUSE);
}

TEST_F(Bridge, RemovingTheFirstClipPacksTheEnginesMainTrackAndLeavesTheTimelineToTheEditor) {
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(vetest::makePatternClip(clip));
    ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
    TImageVideo* a = addClip(clip, 2 * S);
    TImageVideo* b = addClip(clip, 2 * S);
    ASSERT_TRUE(a && b);
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    // Called on the bridge directly, not through the editor, so nothing else moves the second
    // clip's record.
    bridge.RemoveScene(a, true);
    EXPECT_EQ(vetest::sceneHandle(a), nullptr);
    EXPECT_EQ(b->VideoItemInfo().nStartTimeLine, 2 * S) << "the editor packs the row, in its undo step";
    ve::Locked lk(vetest::sceneHandle(b), ve::Kind::Scene);
    ASSERT_TRUE(static_cast<bool>(lk));
    EXPECT_EQ(lk.as<ve::Scene>().start, 0) << "the engine plays the row packed";
    // The total follows the engine's packed track. The record still starts at 2 s, so a total
    // taken from it would be longer than this.
    EXPECT_EQ(g_nTotalTime, 2 * S);
}

TEST_F(Bridge, WithoutAVirtualVideoNothingIsBuilt) {
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(vetest::makePatternClip(clip));
    TImageVideo item;
    item.SetMaterialType(Material_TYPE_VIDEO);
    // With no virtual video to hold the scene the call reports failure and leaves the item without
    // a scene handle.
    EXPECT_FALSE(bridge.AddScene(&item, Material_TYPE_VIDEO));
    EXPECT_EQ(vetest::sceneHandle(&item), nullptr);
    bridge.PlayMaterial(); // no engine: ignored
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_STOP);
}

TEST_F(Bridge, SeeksStayInsideTheProject) {
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(vetest::makePatternClip(clip));
    ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
    ASSERT_TRUE(addClip(clip, 2 * S));
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    // The project is 2 s long, so 10 s is pulled back to 2 s. Below, -5 becomes 0, and 1 s lies
    // inside and stays as it is.
    bridge.SeekToTime(true, 10 * S);
    EXPECT_EQ(g_nSeekTime, 2 * S);
    bridge.SeekToTime(true, -5);
    EXPECT_EQ(g_nSeekTime, 0);
    bridge.SeekToTime(true, S);
    EXPECT_EQ(g_nSeekTime, S);
    EXPECT_EQ(bridge.CurrentPlaybackTime(), S);
}

TEST_F(Bridge, PreviewPlaysToItsEndAndFinishesOnce) {
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(vetest::makePatternClip(clip));
    ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
    ASSERT_TRUE(addClip(clip, 2 * S));
    ASSERT_TRUE(addClip(clip, 2 * S));
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    ASSERT_EQ(g_nTotalTime, 4 * S);
    bridge.SeekToTime(true, 3 * S); // the last second is enough to reach the end
    // Both spies are set up before playing starts, so that no early signal is missed.
    QSignalSpy finished(&bridge, &eb::EngineBridge::playFinished);
    QSignalSpy frames(&player, &PlayerWidget::framePresented);
    bridge.PlayMaterial();
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PLAYING);
    ASSERT_TRUE(finished.wait(30000));
    // Once the player stands with nothing on its way, a second finish can only be one already sent.
    const std::shared_ptr<ve::Player> engine = ve::playerOf(bridge.VirtualVideo(), false);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->idle(); }, 10000));
    // Delivers signals that are still queued, so that a second finish would be counted by the next
    // line.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PAUSE);
    EXPECT_EQ(g_nSeekTime, g_nTotalTime);
    EXPECT_GT(frames.count(), 0);
    // Playing began at 3 s, so the picture left in the window must be from that last second.
    EXPECT_GE(player.frameTime(), 3 * S);
    // Playing again from the end starts at the beginning.
    bridge.PlayMaterial();
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PLAYING);
    // The clock may have moved on since the call, so this checks for less than 1 s and not for
    // exactly 0. Going on from the end would give 4 s.
    EXPECT_LT(bridge.CurrentPlaybackTime(), S);
    bridge.PauseMaterial(false, true);
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PAUSE);
}

TEST_F(Bridge, ANewPlayerWindowTakesOverThePicture) {
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(vetest::makePatternClip(clip));
    ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
    ASSERT_TRUE(addClip(clip, 2 * S));
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    PlayerWidget second;
    second.resize(160, 120);
    bridge.SetPreviewSink(&second);
    QSignalSpy frames(&second, &PlayerWidget::framePresented);
    bridge.SeekToTime(true, S);
    // The switch may present the paused frame first; the seek's frame follows it.
    QElapsedTimer waited;
    waited.start();
    // Looks at the time of the shown frame instead of counting signals, because the first frame
    // may be the old one. Each wait ends at a new frame or after 200 ms, and the loop gives up
    // after 10 s.
    while (second.frameTime() != S && waited.elapsed() < 10000)
        frames.wait(200);
    EXPECT_EQ(second.frameTime(), S);
    bridge.SetPreviewSink(nullptr); // the second window goes first
}

// The timeline editor gives a new item its row's place in the record (the bridge only answers
// which place that is); the engine shows the record, and a sound spans the whole frame.
TEST_F(Bridge, ANewItemTakesItsRowsPlaceFromTheEditorAndTheEngineShowsIt) {
    const std::string clip = dir.file("clip.mp4");
    const std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(vetest::makePatternClip(clip));
    ASSERT_TRUE(vetest::makeTone(tone, 1.0, 0.5, 0.0));
    ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
    // A row type of -1 asks for no special row, and the item then goes to the main track. The
    // sound flag selects both the tile and the checks.
    struct Case {
        const char* name;
        int rowType;
        bool sound;
    };
    const Case cases[] = {
        {"main track", -1, false},
        {"picture in video", Material_TYPE_PICTUREINVIDEO, false},
        {"music", Material_TYPE_MUSIC, true},
    };
    // All cases share one timeline and one engine, so later items are added beside the earlier
    // ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialTile t = bridgetest::VideoTile(c.sound ? tone : clip, S);
        if (c.sound) {
            // The helper makes a video tile; for a sound it is turned into a music tile, marked as
            // sound only and without a picture size.
            t.FnType = Material_TYPE_MUSIC;
            t.FAddVideoInfo.bAudio = -1;
            t.FAddVideoInfo.nWidth = t.FAddVideoInfo.nHeight = 0;
        }
        TImageVideo* item = ed.AddMaterialToTimeLine(&t, c.rowType, false, false, nullptr, 0);
        ASSERT_NE(item, nullptr);
        const SLIDE_RECT rc = item->rcMediaPos();
        if (c.sound) {
            EXPECT_EQ(item->TimeLineItem()->nType, Material_TYPE_MUSIC);
            EXPECT_FLOAT_EQ(rc.Left, 0);
            EXPECT_FLOAT_EQ(rc.Top, 0);
            EXPECT_FLOAT_EQ(rc.Right, 1);
            EXPECT_FLOAT_EQ(rc.Bottom, 1);
            // A sound has no picture to place, so the comparison with the bridge's answer and the
            // engine's rectangle is left out.
            continue;
        }
        const SLIDE_RECT want = bridge.GetAutoMaterialPos(item);
        // Without this check two empty rectangles would match each other and the case would pass
        // with no place given.
        EXPECT_FALSE(IsSlideRectEmpty(rc));
        EXPECT_FLOAT_EQ(rc.Left, want.Left);
        EXPECT_FLOAT_EQ(rc.Right, want.Right);
        EXPECT_FLOAT_EQ(rc.Top, want.Top);
        EXPECT_FLOAT_EQ(rc.Bottom, want.Bottom);
        // The lock lasts until the end of this pass, so it is released before the next item is
        // added.
        ve::Locked lk(vetest::mediaHandle(item), ve::Kind::Media);
        ASSERT_TRUE(lk);
        const SLIDE_RECT shown = lk.as<ve::Media>().showRect;
        EXPECT_FLOAT_EQ(shown.Left, rc.Left);
        EXPECT_FLOAT_EQ(shown.Right, rc.Right);
        EXPECT_FLOAT_EQ(shown.Top, rc.Top);
        EXPECT_FLOAT_EQ(shown.Bottom, rc.Bottom);
    }
}

} // namespace EngineBridgeTest_cpp
