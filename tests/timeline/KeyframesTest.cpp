#include "timeline/Keyframes.h"
#include "engine/EngineBridgeReaders.h"
#include "support/RecordingEngine.h"
#include "timeline/ImageVideo.h"
#include "videoengine/model/KeyFrameCurve.h"

#include <gtest/gtest.h>

namespace KeyframesTest_cpp {

using namespace tl;

namespace {
std::unique_ptr<KEYFRAME_DATA> kf(int64_t t, int scale = 10000, double left = 0, double top = 0,
                                  float angle = 0) {
    auto k = std::make_unique<KEYFRAME_DATA>();
    k->FrameParam.TDateTime = t;
    k->KeyFrameScale = scale;
    k->fKeyFrameLeft = left;
    k->fKeyFrameTop = top;
    k->FrameParam.angle = angle;
    return k;
}
QList<int64_t> times(const TKeyFrameList& l) {
    QList<int64_t> t;
    for (auto* k : l)
        t << k->FrameParam.TDateTime;
    return t;
}
} // namespace

TEST(Keyframes, InsertKeepsTimeOrderAndRefusesDuplicates) {
    TKeyFrameList l;
    EXPECT_EQ(insertKeyFrame(l, kf(500)), 0);
    EXPECT_EQ(insertKeyFrame(l, kf(100)), 0);     // before the first
    EXPECT_EQ(insertKeyFrame(l, kf(900)), 2);     // after the last
    EXPECT_EQ(insertKeyFrame(l, kf(300)), 1);     // between
    EXPECT_EQ(insertKeyFrame(l, kf(500, 2)), -1); // same time: not added
    EXPECT_EQ(times(l), (QList<int64_t>{100, 300, 500, 900}));
    EXPECT_EQ(l[2]->KeyFrameScale, 10000); // the existing one stays
}

TEST(Keyframes, InterpolationBetweenStartKeyframesAndEnd) {
    const SLIDE_RECT R{0.2f, 0.2f, 0.6f, 0.6f};
    TKeyFrameList l;
    insertKeyFrame(l, kf(1000, 20000, 0.1, 0, 90)); // double size at 1 ms, moved right, +90°
    insertKeyFrame(l, kf(3000, 10000, 0, 0, 0));

    // Exactly at a keyframe.
    KeyFramePlacement p = interpolateKeyFrames(l, 1000, 4000, R, 10);
    EXPECT_EQ(p.angle, 100);
    EXPECT_DOUBLE_EQ(p.scale, 2.0);
    EXPECT_NEAR(p.rect.Left, 0.1f, 1e-6);
    EXPECT_NEAR(p.rect.Right, 0.9f, 1e-6);
    EXPECT_NEAR(p.left, 0.2, 1e-9);

    // Halfway from the item's start (base placement) to the first keyframe.
    p = interpolateKeyFrames(l, 500, 4000, R, 10);
    EXPECT_EQ(p.angle, 55);
    EXPECT_NEAR(p.scale, 1.5, 1e-9);
    EXPECT_NEAR(p.rect.Left, 0.15f, 1e-6);
    EXPECT_NEAR(p.left, 0.05, 1e-9);

    // Between the two keyframes.
    p = interpolateKeyFrames(l, 2000, 4000, R, 10);
    EXPECT_EQ(p.angle, 55);
    EXPECT_NEAR(p.scale, 1.5, 1e-9);

    // From the last keyframe to the item's end (base placement again).
    p = interpolateKeyFrames(l, 3500, 4000, R, 10);
    EXPECT_EQ(p.angle, 10);
    EXPECT_NEAR(p.rect.Left, 0.2f, 1e-6);

    // Outside the item the base angle and rectangle hold.
    for (int64_t r : {int64_t(-1), int64_t(4001)}) {
        p = interpolateKeyFrames(l, r, 4000, R, 10);
        EXPECT_EQ(p.angle, 10) << r;
        EXPECT_NEAR(p.rect.Right, 0.6f, 1e-6);
    }
}

TEST(Keyframes, EngineArrayAddsStartAndEndFramesAndCombinesClipValues) {
    const SLIDE_RECT R{0.2f, 0.2f, 0.6f, 0.6f};
    // No keyframes: nothing to send (the engine clears the item's keyframes).
    EXPECT_TRUE(BuildKeyFrameArray(TKeyFrameList(), R, 0, 1.0, 5000000).empty());

    // One keyframe at 2 s on a 5 s item: 0 (base), 2 s (own values with the clip's), 5 s (base).
    TKeyFrameList one;
    auto k = kf(2000000, 20000, 0.1, 0, 30);
    k->FrameParam.alpha = 0.8f;
    insertKeyFrame(one, std::move(k));
    std::vector<TKeyFrameParam> a = BuildKeyFrameArray(one, R, 90, 0.5, 5000000);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].TDateTime, 0);
    EXPECT_EQ(a[1].TDateTime, 2000000);
    EXPECT_EQ(a[2].TDateTime, 5000000);
    for (int i : {0, 2}) {
        EXPECT_FLOAT_EQ(a[i].angle, 90.0f);
        EXPECT_FLOAT_EQ(a[i].alpha, 0.5f);
        EXPECT_FLOAT_EQ(a[i].rtShow.Left, 0.2f);
        EXPECT_FLOAT_EQ(a[i].rtShow.Right, 0.6f);
    }
    EXPECT_FLOAT_EQ(a[1].angle, 120.0f); // 90° clip + 30° keyframe
    EXPECT_FLOAT_EQ(a[1].alpha, 0.4f);   // 0.5 clip × 0.8 keyframe
    // Twice the size about the centre (0.4 … 0.8 → 0.0 … 0.8), then 0.1 of the frame to the right.
    EXPECT_NEAR(a[1].rtShow.Left, 0.1f, 1e-6);
    EXPECT_NEAR(a[1].rtShow.Right, 0.9f, 1e-6);
    EXPECT_NEAR(a[1].rtShow.Top, 0.0f, 1e-6);
    EXPECT_NEAR(a[1].rtShow.Bottom, 0.8f, 1e-6);

    // Keyframes at 0 and at exactly the item's duration: no frames are added.
    TKeyFrameList ends;
    insertKeyFrame(ends, kf(0, 5000));
    insertKeyFrame(ends, kf(5000000, 15000));
    a = BuildKeyFrameArray(ends, R, 0, 1.0, 5000000);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(a[0].rtShow.Left, 0.3f, 1e-6);
    EXPECT_NEAR(a[1].rtShow.Left, 0.1f, 1e-6);
    // Only the start present: one frame added at the end.
    TKeyFrameList start;
    insertKeyFrame(start, kf(0, 5000));
    EXPECT_EQ(BuildKeyFrameArray(start, R, 0, 1.0, 5000000).size(), 2u);
}

TEST(Keyframes, OverlayPlacementIsTheEngineInterpolationOfTheArray) {
    const SLIDE_RECT R{0.1f, 0.1f, 0.5f, 0.4f};
    TKeyFrameList l;
    insertKeyFrame(l, kf(700000, 25000, -0.2, 0.05, 45));
    insertKeyFrame(l, kf(1900000, 5000, 0.3, -0.1, -20));
    // The engine's own records, as the bridge hands them on.
    const std::vector<VIDEO_KEY_FRAME_PARAM> a =
        eb::EngineKeyFrames(BuildKeyFrameArray(l, R, 15, 1.0, 3000000));
    for (int64_t t = 0; t <= 3000000; t += 150000) {
        const KeyFramePlacement p = interpolateKeyFrames(l, t, 3000000, R, 15);
        const ve::KeyFramePose e = ve::keyFrameAt(a.data(), a.size(), t);
        SCOPED_TRACE(t);
        EXPECT_FLOAT_EQ(p.rect.Left, e.rect.Left);
        EXPECT_FLOAT_EQ(p.rect.Top, e.rect.Top);
        EXPECT_FLOAT_EQ(p.rect.Right, e.rect.Right);
        EXPECT_FLOAT_EQ(p.rect.Bottom, e.rect.Bottom);
        EXPECT_LE(std::abs(p.angle - e.angle), 0.5);
    }
}

TEST(Keyframes, NullIsNeverStored) {
    TKeyFrameList l;
    EXPECT_EQ(insertKeyFrame(l, nullptr), -1);
    EXPECT_EQ(l.append(nullptr), nullptr);
    insertKeyFrame(l, kf(100));
    EXPECT_EQ(l.size(), 1);
    // The list hands a record back to a new owner.
    std::unique_ptr<KEYFRAME_DATA> back = l.takeAt(0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FrameParam.TDateTime, 100);
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(l.takeAt(0), nullptr);
}

TEST(Keyframes, JumpsFindTheNeighbourPast32BitTimes) {
    const int64_t min40 = int64_t(40) * 60 * 1000000; // beyond 2^31 µs
    TKeyFrameList l;
    insertKeyFrame(l, kf(1000000));
    insertKeyFrame(l, kf(min40));
    insertKeyFrame(l, kf(min40 + 5000000));
    EXPECT_EQ(findJumpKeyFrame(l, min40 + 1, true), 1);
    EXPECT_EQ(findJumpKeyFrame(l, min40, true), 0);
    EXPECT_EQ(findJumpKeyFrame(l, min40, false), 2);
    EXPECT_EQ(findJumpKeyFrame(l, 0, true), -1);
    EXPECT_EQ(findJumpKeyFrame(l, min40 + 5000000, false), -1);
}

TEST(Keyframes, ArrowsAndTheirShape) {
    KEYFRAME_DATA a, b;
    EXPECT_FALSE(IsDrawFrameArrow(&a, &b));
    EXPECT_FALSE(IsDrawFrameArrow(&a, nullptr));
    b.FrameParam.rtShow.Bottom = 0.5f;
    EXPECT_TRUE(IsDrawFrameArrow(&a, &b));
    b = a;
    b.fKeyFrameTop = 0.1;
    EXPECT_TRUE(IsDrawFrameArrow(&a, &b));

    EXPECT_TRUE(GetArrowPT({5, 5}, {5, 5}).isEmpty());
    const QVector<QPointF> pts = GetArrowPT({0, 0}, {100, 0});
    ASSERT_EQ(pts.size(), 6);
    EXPECT_EQ(pts[3], QPointF(100, 0));
    EXPECT_NEAR(pts[2].x(), 100 - 15 * std::cos(M_PI / 6), 1e-6); // barbs 15 px back at ±30°
    EXPECT_NEAR(std::abs(pts[2].y()), 7.5, 1e-6);
    EXPECT_NEAR(pts[1].y(), pts[2].y() * 1.0 / 3.0, 1e-6); // shaft points at thirds between barbs
}

TEST(Keyframes, ItemRemovesSelectsAndJumps) {
    RecordingEngine engine;
    TImageVideo item;
    TVideoItem v;
    v.nStartTimeLine = 10000000;
    v.nEndTimeLine = v.nStartTimeLine + int64_t(50) * 60 * 1000000;
    item.RefreshVideoInfo(v);
    const int64_t min40 = int64_t(40) * 60 * 1000000;
    item.GetKeyFrameData(kf(1000000), false);
    item.GetKeyFrameData(kf(2000000), false);
    item.GetKeyFrameData(kf(min40), false);
    item.GetKeyFrameData(kf(2000000), false);
    EXPECT_EQ(item.KeyFrameItemNum(), 3);

    // Jump from the play position to the previous keyframe, far past 32 bits.
    engine.playbackTime = v.nStartTimeLine + min40 + 7;
    EXPECT_EQ(item.JumpToKeyFrameBtn(true), min40);
    EXPECT_EQ(item.m_DownKeyFrameNum, 2);
    EXPECT_TRUE(engine.calls.contains(QString("SeekToTime 1 %1").arg(v.nStartTimeLine + min40)));
    EXPECT_EQ(g_nSeekTime, v.nStartTimeLine + min40);
    EXPECT_EQ(item.JumpToKeyFrameBtn(false), -1); // nothing later

    // Removing the last keyframe clears the arrow of the one before and the selection.
    item.m_KeyMainDataList.at(1)->bIsHaveArrow = -1;
    item.RemoveFrameKeyByIndex(2);
    EXPECT_EQ(item.KeyFrameItemNum(), 2);
    EXPECT_FALSE(item.m_KeyMainDataList.at(1)->bIsHaveArrow);
    EXPECT_EQ(item.m_DownKeyFrameNum, -1);
    EXPECT_EQ(item.m_PkeyMainData, nullptr);
    item.RemoveFrameKeyByIndex(5); // out of range: nothing
    EXPECT_EQ(item.KeyFrameItemNum(), 2);

    // Keyframes past the item's end are dropped by the check.
    v.nEndTimeLine = v.nStartTimeLine + 1500000;
    item.RefreshVideoInfo(v);
    item.CheckFrameKey();
    EXPECT_EQ(item.KeyFrameItemNum(), 1);

    // Without keyframes the item's own angle and rectangle hold.
    TImageVideo plain;
    plain.VideoEditInfo()->nAngle = 30;
    plain.SetrcMediaPos({0.1f, 0.1f, 0.5f, 0.5f});
    int angle = 0;
    SLIDE_RECT rc{};
    double scale = 0;
    plain.GetAngleAndRectBySeekTime(angle, rc, nullptr, nullptr, &scale, 123);
    EXPECT_EQ(angle, 30);
    EXPECT_FLOAT_EQ(rc.Right, 0.5f);
    EXPECT_DOUBLE_EQ(scale, 1.0);
}

} // namespace KeyframesTest_cpp
