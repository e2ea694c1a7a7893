// What the material change window shows of a clip: the source picture of a timeline offset (speed,
// reverse play, cut, animation wrap), the zoom's span and the keep-aspect ratio.
#include "clipedit/MaterialChangeRules.h"
#include "timeline/ImageVideo.h"

#include <gtest/gtest.h>

namespace MaterialChangeRulesTest_cpp {

namespace {

constexpr int64_t S = 1000000;

std::unique_ptr<TImageVideo> clip(int64_t start, int64_t end, int64_t cutStart, int64_t cutEnd, double speed,
                                  bool reverse, int kind = Material_TYPE_VIDEO) {
    auto item = std::make_unique<TImageVideo>();
    TVideoItem v;
    v.nStartTimeLine = start;
    v.nEndTimeLine = end;
    v.nStartCutTime = cutStart;
    v.nEndCutTime = cutEnd;
    v.nTotalTime = 10 * S;
    v.nWidth = 160;
    v.nHeight = 120;
    item->RefreshVideoInfo(v);
    item->SetMaterialType(kind);
    TVideoEditInfo e;
    e.fSpeed = speed;
    e.bReversePlay = reverse ? -1 : 0;
    item->SetVideoEditInfo(&e);
    return item;
}

} // namespace

TEST(MaterialChangeRules, SourceTimeFollowsSpeedReverseAndCut) {
    struct Case {
        double speed;
        bool reverse;
        int64_t offset, source;
        float fps = 0; // the clip's frame rate; 0: unknown
    } cases[] = {
        {1, false, 0, 2 * S},
        {1, false, S, 3 * S},
        {2, false, S, 4 * S},
        {0.5, false, 2 * S, 3 * S},
        {1, false, S, 3 * S, 25}, // a forward clip's time is the time, whatever the rate
        // Reversed: the cut 2..6 s is in the reversed copy of a 10 s source, so the forward file
        // shows 8 s at the clip's start and goes back from there (without a rate: the mirrored
        // time).
        {1, true, 0, 8 * S},
        {2, true, S, 6 * S},
        {1, true, 9 * S, 4 * S},
        // With the rate: the reversed copy's picture at 2 s is the forward picture that ends at
        // 8 s (frame 199 of 25 fps, 7.96..8 s), not the one starting there; asked by its middle.
        {1, true, 0, 7980000, 25},
        {1, true, 10000, 7980000, 25}, // inside that picture: the same one
        {1, true, 30000, 7980000, 25},
        {1, true, 40000, 7940000, 25}, // the next one back
        {2, true, S, 5980000, 25},
        {1, true, 9 * S, 3980000, 25}, // held at the cut's end
        // 29.97 fps stands for 30000/1001: 5.005 s starts frame 150, the picture before is 149.
        {1, true, 2995000, 4988317, 29.97f},
        {2, false, 5 * S, 6 * S}, // never past the cut's end
        {1, false, -S, 2 * S},    // nor before its start
    };
    for (const Case& c : cases) {
        auto item = clip(S, 5 * S, 2 * S, 6 * S, c.speed, c.reverse);
        item->AddVideoInfo.fFrameRate = c.fps;
        EXPECT_EQ(ce::SourceTimeAt(*item, c.offset), c.source)
            << "speed " << c.speed << " reverse " << c.reverse << " offset " << c.offset << " fps " << c.fps;
    }
    auto animation = clip(0, 30 * S, 0, 0, 1, false, Material_TYPE_ANIMATION);
    EXPECT_EQ(ce::SourceTimeAt(*animation, 23 * S), 3 * S) << "an animation repeats";
}

TEST(MaterialChangeRules, ZoomSpanAndKeepAspect) {
    auto item = clip(S, 7 * S, 0, 6 * S, 1, false);
    int64_t start = -1, length = -1;
    ASSERT_TRUE(ce::ZoomSpanAt(*item, 2 * S, start, length));
    EXPECT_EQ(start, S);
    EXPECT_EQ(length, ce::kZoomLength);
    ASSERT_TRUE(ce::ZoomSpanAt(*item, 6 * S, start, length));
    EXPECT_EQ(length, S) << "cut at the clip's end";
    EXPECT_FALSE(ce::ZoomSpanAt(*item, 7 * S, start, length)) << "the play-head past the clip";
    EXPECT_FLOAT_EQ(ce::KeepAspectRatioOf(*item), 160.0f / 120.0f);
    // Anamorphic 120 × 90 shown 16:9: the ratio of the display size, not of the frame.
    auto wide = clip(0, S, 0, S, 1, false);
    TVideoItem v = wide->VideoItemInfo();
    v.nWidth = 120;
    v.nHeight = 90;
    wide->RefreshVideoInfo(v);
    wide->AddVideoInfo.dbAspect = 16.0 / 9.0;
    EXPECT_NEAR(ce::KeepAspectRatioOf(*wide), 16.0 / 9.0, 0.02);
    auto empty = clip(0, S, 0, S, 1, false);
    TVideoItem z = empty->VideoItemInfo();
    z.nWidth = z.nHeight = 0;
    empty->RefreshVideoInfo(z);
    EXPECT_EQ(ce::KeepAspectRatioOf(*empty), -1.0f);
}

} // namespace MaterialChangeRulesTest_cpp
