// Trying a library material in place on the real engine: the range it plays, where the temporary
// item goes and which engine object it makes, and that removing it gives back exactly the project
// and the play-head it found.
#include "engine/InContextPreview.h"

#include "engine/EngineBridge.h"
#include "engine/SinglePreview.h"
#include "support/BridgeFixture.h"
#include "support/EngineHandles.h"
#include "support/MediaFixtures.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QTest>
#include <gtest/gtest.h>

namespace InContextPreviewTest_cpp {

using namespace tl;

namespace {

// Counts what the timeline reports as a change of the project.
class ChangeHost : public TimelineHost {
public:
    bool changed = false;
    void SetProjectChanged() override { changed = true; }
};

// Everything of the model that the preview could touch, in a comparable form.
struct ModelSnapshot {
    QList<QList<QVariant>> rows;
    int64_t seek = 0, total = 0;
    bool canUndo = false;
    bool operator==(const ModelSnapshot&) const = default;
};

class InContext : public ::testing::Test, public bridgetest::TimelineOnBridge {
protected:
    InContext() : single(bridge), inContext(bridge, ed) {
        TimelineHost::setInstance(&host);
        player.resize(160, 120);
        bridge.SetPlayerSize(160, 120);
        single.SetInContext(&inContext);
        inContext.projectChanged = [this] { return host.changed; };
        inContext.setProjectChanged = [this](bool b) { host.changed = b; };
    }
    ~InContext() override {
        inContext.RemoveInContextPreviewItem();
        bridge.FreeVirualVideo();
        TimelineHost::setInstance(nullptr);
    }
    void SetUp() override {
        ASSERT_TRUE(vetest::testMedia().ok);
        ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
    }
    void addClips(int n) {
        const MaterialTile tile = clipTile();
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(ed.AddMaterialToTimeLine(&tile, -1, false, false, nullptr, -1));
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
        ASSERT_EQ(g_nTotalTime, n * 2 * S);
        host.changed = false; // as after a save
        ed.FreeActionSteps();
    }
    static MaterialTile clipTile() {
        MaterialTile t;
        t.FnType = Material_TYPE_VIDEO;
        t.FAddVideoInfo.nTotalTime = 2 * S;
        t.FAddVideoInfo.strPath = QString::fromStdString(vetest::testMedia().clip);
        t.FAddVideoInfo.nWidth = vetest::PatternClip::kWidth;
        t.FAddVideoInfo.nHeight = vetest::PatternClip::kHeight;
        t.strMaterialPath = t.FAddVideoInfo.strPath;
        return t;
    }
    static MaterialTile tileOf(int kind, int64_t len) {
        MaterialTile t = clipTile();
        t.FnType = kind;
        t.FAddVideoInfo.nTotalTime = len;
        return t;
    }
    ModelSnapshot snapshot() const {
        ModelSnapshot s;
        for (PTimeLineItem row : *g_ListItem) {
            QList<QVariant> r{row->nType};
            if (row->lstItem)
                for (TImageVideo* item : *row->lstItem) {
                    const TVideoItem& v = item->VideoItemInfo();
                    r << qlonglong(v.nStartTimeLine) << qlonglong(v.nEndTimeLine)
                      << qlonglong(v.nStartCutTime) << qlonglong(v.nEndCutTime)
                      << quintptr(vetest::sceneHandle(item)) << quintptr(vetest::mediaHandle(item))
                      << quintptr(item->imgTrans()) << item->MaterialType();
                }
            s.rows.append(r);
        }
        s.seek = g_nSeekTime;
        s.total = g_nTotalTime;
        s.canUndo = ed.CanUndo();
        return s;
    }
    TImageVideo* mainClip(int i) const {
        for (PTimeLineItem row : *g_ListItem)
            if (row->nType == Material_TYPE_VIDEO)
                return row->lstItem->at(i);
        return nullptr;
    }

    vetest::TempDir dir;
    ChangeHost host;
    eb::SinglePreview single;
    eb::InContextPreview inContext;
};

} // namespace

TEST_F(InContext, AnAnimationNearTheEndPlaysTheLastStretchAsAnOverlayAndLeavesNoTrace) {
    addClips(3); // 6 s
    g_nSeekTime = 5 * S;
    const ModelSnapshot before = snapshot();
    const MaterialTile anim = tileOf(Material_TYPE_ANIMATION, 2 * S);
    ASSERT_TRUE(inContext.SetInContextPreviewRange(anim));
    EXPECT_TRUE(inContext.IsActive());
    EXPECT_EQ(inContext.StartTime(), 4 * S); // moved back so the 2 s fit
    EXPECT_EQ(inContext.EndTime(), 6 * S);
    EXPECT_EQ(inContext.ReturnTime(), 5 * S);
    EXPECT_EQ(g_nSeekTime, 4 * S);
    EXPECT_EQ(bridge.PlayType(), 1);
    EXPECT_FALSE(bridge.SinglePlayerDrives()); // the transport acts on the timeline player
    TImageVideo* item = inContext.Item();
    ASSERT_TRUE(item);
    // Above the main clip as an animation row's picture: a picture-in-picture scene takes a level.
    ASSERT_TRUE(item->TimeLineItem());
    EXPECT_EQ(item->TimeLineItem()->nType, Material_TYPE_ANIMATION);
    ASSERT_TRUE(vetest::sceneHandle(item));
    EXPECT_EQ(rdVESetPIPSceneLevel(bridge.VirtualVideo(), vetest::sceneHandle(item), 1), VE_RESULT_OK);
    EXPECT_FALSE(host.changed);

    ASSERT_TRUE(inContext.RemoveInContextPreviewItem());
    EXPECT_FALSE(inContext.IsActive());
    EXPECT_EQ(inContext.Item(), nullptr);
    EXPECT_EQ(snapshot(), before); // the play-head, the items and their engine objects as they were
    EXPECT_FALSE(host.changed);
}

TEST_F(InContext, AMaterialLongerThanTheProjectPlaysItWhole) {
    addClips(2); // 4 s
    g_nSeekTime = 3 * S;
    ASSERT_TRUE(inContext.SetInContextPreviewRange(tileOf(Material_TYPE_ANIMATION, 20 * S)));
    EXPECT_EQ(inContext.StartTime(), 0);
    EXPECT_EQ(inContext.EndTime(), 4 * S);
    ASSERT_TRUE(inContext.RemoveInContextPreviewItem());
    EXPECT_EQ(g_nSeekTime, 3 * S);
}

TEST_F(InContext, ATransitionInTheLastClipIsTriedOnTheCutBeforeItAndTakenBackAfter) {
    addClips(3);         // cuts at 2 s and 4 s
    g_nSeekTime = 5 * S; // inside the last clip
    const ModelSnapshot before = snapshot();
    MaterialTile trans = tileOf(Material_TYPE_TRANS, S);
    trans.strMaterialType = "image";
    trans.strMaterialPath = QString::fromStdString(vetest::testMedia().png);
    ASSERT_TRUE(inContext.SetInContextPreviewRange(trans));
    EXPECT_EQ(inContext.StartTime(), 2 * S); // ±2 s around the cut at 4 s
    EXPECT_EQ(inContext.EndTime(), 6 * S);
    EXPECT_EQ(g_nSeekTime, 2 * S);
    ASSERT_TRUE(inContext.Item());
    EXPECT_EQ(inContext.Item()->imgTransParent(), mainClip(1));
    EXPECT_FALSE(host.changed);

    ASSERT_TRUE(inContext.RemoveInContextPreviewItem());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(mainClip(1)->imgTrans(), nullptr);
    EXPECT_FALSE(host.changed);
}

TEST_F(InContext, NoTransitionIsTriedOnASingleClipOrAnEmptyProject) {
    const MaterialTile trans = tileOf(Material_TYPE_TRANS, S);
    EXPECT_FALSE(inContext.SetInContextPreviewRange(trans)); // empty project
    addClips(1);
    g_nSeekTime = S;
    EXPECT_FALSE(inContext.SetInContextPreviewRange(trans));
    EXPECT_FALSE(inContext.IsActive());
    EXPECT_EQ(g_nSeekTime, S);
    EXPECT_EQ(bridge.PlayType(), 0);
    // Local media never previews in place.
    EXPECT_FALSE(inContext.SetInContextPreviewRange(tileOf(Material_TYPE_VIDEO, S)));
}

TEST_F(InContext, AKindThatMakesNoEngineObjectIsStillRemoved) {
    addClips(2);
    g_nSeekTime = S;
    const ModelSnapshot before = snapshot();
    ASSERT_TRUE(inContext.SetInContextPreviewRange(tileOf(21, 2 * S))); // a backdrop of the catalogue
    ASSERT_TRUE(inContext.Item());
    EXPECT_EQ(vetest::sceneHandle(inContext.Item()), nullptr);
    ASSERT_TRUE(inContext.RemoveInContextPreviewItem());
    EXPECT_EQ(inContext.Item(), nullptr);
    EXPECT_FALSE(inContext.IsActive());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(InContext, ASinglePlayerPreviewRemovesTheTriedMaterialFirst) {
    addClips(2);
    g_nSeekTime = S;
    const ModelSnapshot before = snapshot();
    // Through the single-material entry: the library material goes to the timeline.
    const MaterialTile anim = tileOf(Material_TYPE_ANIMATION, S);
    EXPECT_FALSE(single.InitPlaySingleMaterial(&anim, nullptr, true, false));
    ASSERT_TRUE(inContext.IsActive());
    EXPECT_FALSE(single.VirtualVideo());
    // A local clip next: the tried material leaves and the clip plays in the single player.
    const MaterialTile clip = clipTile();
    EXPECT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    EXPECT_FALSE(inContext.IsActive());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(bridge.SinglePlayerDrives());
    // Back to the timeline.
    bridge.SwithcMainPlay(false);
    EXPECT_EQ(bridge.PlayType(), 0);
}

TEST_F(InContext, PlaybackStopsAtTheRangesEndAndReturnsToItsStart) {
    addClips(2); // 4 s
    g_nSeekTime = 3 * S;
    ASSERT_TRUE(inContext.SetInContextPreviewRange(tileOf(Material_TYPE_ANIMATION, S)));
    ASSERT_EQ(inContext.StartTime(), 3 * S);
    ASSERT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PLAYING); // it plays at once
    for (int i = 0; i < 200 && bridge.PlayStatus() == eb::PLAY_STATUS_PLAYING; ++i)
        QTest::qWait(50);
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PAUSE);
    EXPECT_EQ(g_nSeekTime, 3 * S);
    // Stop pauses there too.
    bridge.PlayMaterial();
    inContext.StopInRange();
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PAUSE);
    EXPECT_EQ(g_nSeekTime, 3 * S);
}

} // namespace InContextPreviewTest_cpp
