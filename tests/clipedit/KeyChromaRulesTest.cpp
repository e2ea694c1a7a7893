// The keyframe tab's and the chroma-key tab's rules without widgets.
#include "clipedit/ChromaKeyRules.h"
#include "clipedit/KeyFrameRules.h"

#include <gtest/gtest.h>

namespace KeyChromaRulesTest_cpp {

using namespace ce;

namespace {
TKeyFrameList listAt(std::initializer_list<int64_t> times) {
    TKeyFrameList l;
    for (int64_t t : times)
        tl::insertKeyFrame(l, NewKeyFrame(t, 1.0, {0, 0, 1, 1}, KeyFrameSource::None, 0, {960, 540}));
    return l;
}

// The times of a copy of keyframes, in its order.
std::vector<int64_t> timesOf(const std::vector<KEYFRAME_DATA>& frames) {
    std::vector<int64_t> out;
    for (const KEYFRAME_DATA& k : frames)
        out.push_back(k.FrameParam.TDateTime);
    return out;
}
} // namespace

TEST(KeyFrameRules, SelectionByTimeTakesTheLatestWithin400Ms) {
    const TKeyFrameList l = listAt({1000000, 1300000, 3000000});
    struct Case {
        int64_t t;
        int index;
        bool left, right;
    } cases[] = {
        {1200000, 1, true, true},   // 1.0 s and 1.3 s both near: the later one
        {1000000, 1, true, true},   // 1.3 s lies 300 ms away: still the later one
        {600001, 0, false, true},   // just within 400 ms of the first
        {3399999, 2, true, false},  // the last: no next
        {2000000, -1, true, true},  // none near: keyframes on both sides
        {5000000, -1, true, false}, // after all of them
        {0, -1, false, true},       // before all of them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const KeyFrameSelection s = SelectKeyFrameByTime(l, c.t);
        EXPECT_EQ(s.index, c.index);
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.right, c.right);
    }
    EXPECT_EQ(SelectKeyFrameByTime(l, 600000).index, -1) << "exactly 400 ms away is not near";
    EXPECT_EQ(SelectKeyFrameByTime(TKeyFrameList(), 0).index, -1);
}

TEST(KeyFrameRules, ANewKeyframeCarriesTheOneValueOfItsControl) {
    const QSize player(960, 540);
    const SLIDE_RECT base{0.1f, 0.1f, 0.5f, 0.5f};
    struct Case {
        KeyFrameSource source;
        int value;
        float alpha, angle;
        int scale;
        double left, top;
    } cases[] = {
        {KeyFrameSource::None, 0, 1, 0, 10000, 0, 0},
        {KeyFrameSource::Opacity, 30, 0.7f, 0, 10000, 0, 0},
        {KeyFrameSource::Rotation, 45, 1, 45, 10000, 0, 0},
        {KeyFrameSource::Scale, 20000, 1, 0, 20000, 0, 0},
        {KeyFrameSource::PosX, 96, 1, 0, 10000, 0.1, 0},
        {KeyFrameSource::PosY, -54, 1, 0, 10000, 0, -0.1},
    };
    for (const Case& c : cases) {
        auto k = NewKeyFrame(2000000, 1.5, base, c.source, c.value, player);
        SCOPED_TRACE(int(c.source));
        EXPECT_EQ(k->FrameParam.TDateTime, 2000000);
        EXPECT_EQ(k->TStartDateTime, 3000000) << "time × speed, so a speed change can re-time it";
        EXPECT_FLOAT_EQ(k->FrameParam.alpha, c.alpha);
        EXPECT_FLOAT_EQ(k->FrameParam.angle, c.angle);
        EXPECT_EQ(k->KeyFrameScale, c.scale);
        EXPECT_DOUBLE_EQ(k->fKeyFrameLeft, c.left);
        EXPECT_DOUBLE_EQ(k->fKeyFrameTop, c.top);
        EXPECT_FLOAT_EQ(k->FrameParam.rtShow.Right, 0.5f);
        // The tab shows the values back.
        const KeyFrameTabValues v = KeyFrameTabValuesOf(k.get(), player);
        EXPECT_EQ(v.transparency, c.source == KeyFrameSource::Opacity ? 30 : 0);
        EXPECT_EQ(v.scale, c.scale);
        EXPECT_DOUBLE_EQ(v.x, c.source == KeyFrameSource::PosX ? 96 : 0);
    }
}

TEST(KeyFrameRules, AddingAtAnExistingTimeReplacesItsValues) {
    std::vector<KEYFRAME_DATA> l;
    for (int64_t t : {1000000, 2000000})
        AddKeyFrame(l, *NewKeyFrame(t, 1.0, {0, 0, 1, 1}, KeyFrameSource::None, 0, {960, 540}));
    l[1].KeyFrameToLeft = 77; // where the timeline drew its mark
    auto k = NewKeyFrame(2000000, 1.0, {0, 0, 1, 1}, KeyFrameSource::Scale, 30000, {960, 540});
    EXPECT_EQ(AddKeyFrame(l, *k), 1);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].KeyFrameScale, 30000);
    EXPECT_EQ(l[1].KeyFrameToLeft, 77) << "the mark stays where it is drawn";
    // In time order whatever the order of adding: before, between and after.
    EXPECT_EQ(AddKeyFrame(l, *NewKeyFrame(1500000, 1.0, {}, KeyFrameSource::None, 0, {})), 1);
    EXPECT_EQ(AddKeyFrame(l, *NewKeyFrame(500000, 1.0, {}, KeyFrameSource::None, 0, {})), 0);
    EXPECT_EQ(AddKeyFrame(l, *NewKeyFrame(9000000, 1.0, {}, KeyFrameSource::None, 0, {})), 4);
    EXPECT_EQ(timesOf(l), (std::vector<int64_t>{500000, 1000000, 1500000, 2000000, 9000000}));
}

TEST(ChromaKeyRules, ArgumentsByModeAndTheNewAndRemovedKeys) {
    struct Case {
        TChromaKeyInfo key;
        ChromaKeyArgs args;
    } cases[] = {
        // Picking pure green in edge mode: defaults 50 and 50, no upper threshold.
        {PickedChromaKey(0x00FF00, true), {1, 0, 255, 0, 50, 0, 50}},
        // The same colour in upper mode sends the upper threshold instead of the edge.
        {PickedChromaKey(0x00FF00, false), {1, 0, 255, 0, 50, 25, 0}},
        // TColor is 0x00BBGGRR.
        {PickedChromaKey(0x123456, true), {1, 0x56, 0x34, 0x12, 50, 0, 50}},
        // Off, whatever the record holds.
        {RemovedChromaKey(), {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChromaKeyArgsOf(c.key), c.args) << std::hex << c.key.clrChromaKey;
    const TChromaKeyInfo removed = RemovedChromaKey();
    EXPECT_EQ(removed.clrChromaKey, 0x00FF00u);
    EXPECT_EQ(removed.nAlphaLower, 0);
    EXPECT_EQ(removed.nAlphaUpper, 0);
    EXPECT_EQ(removed.nEdgeSize, 0);
    EXPECT_EQ(removed.bEnabled, 0);
}

} // namespace KeyChromaRulesTest_cpp
