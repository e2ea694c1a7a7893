// The rule a playing preview picks its next frame by: given the frame rendered last, the lowest
// frame it may take, the frame due on the clock, the bound on a step and the key frame the due
// frame decodes from, which frame it renders and whether the clips start anew at a key frame.
// Then a whole play of a clip that decodes slower than real time, simulated on a clock of its
// own: the picture never goes back and comes back to the clock at each key frame.
#include "videoengine/preview/PlaySchedule.h"
#include "videoengine/preview/RenderStepLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace PlayScheduleTest_cpp {

namespace {

constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

struct ScheduleCase {
    const char* name;
    int64_t rendered, floor, due, limit, restart;
    int64_t index;
    bool jump;
};

TEST(PlaySchedule, PicksTheFrameToRenderAndWhetherToStartAtAKeyFrame) {
    const std::vector<ScheduleCase> cases{
        {"the first frame of a play", -1, 0, 0, kNoLimit, -1, 0, false},
        {"the first frame when the clock already ran on", -1, 0, 5, 3, 4, 5, false},
        {"keeping up: the next frame", 10, 11, 11, 8, -1, 11, false},
        {"early: never below the frame named next", 10, 11, 9, 8, -1, 11, false},
        {"a due frame behind the one rendered: on, never back", 10, 0, 4, 8, 0, 11, false},
        {"late within the bound: the due frame", 10, 11, 16, 8, -1, 16, false},
        {"late, no bound known yet: the due frame", 10, 11, 60, kNoLimit, 30, 60, false},
        {"late past the bound, no key frame known: the bounded step", 10, 11, 40, 4, -1, 14, false},
        {"late past the bound, the key frame before the frames in hand: the bounded step", 10, 11, 40, 4, 0,
         14, false},
        {"the key frame within the bounded step: decode on across it", 10, 11, 40, 4, 13, 14, false},
        {"the clock passed a key frame past the step: start there", 10, 11, 40, 4, 30, 30, true},
        {"the key frame is the due frame", 10, 11, 30, 4, 30, 30, true},
        {"just past the key frame: the key frame", 10, 11, 31, 4, 30, 30, true},
        {"a key frame after the due frame is not yet due", 10, 11, 40, 4, 45, 14, false},
        {"the frame named next lies past the bound: it is taken", 10, 20, 40, 4, -1, 20, false},
        {"a bound of one frame", 10, 11, 40, 1, 30, 30, true},
    };
    for (const ScheduleCase& c : cases) {
        const ve::PlayStep step = ve::choosePlayStep(c.rendered, c.floor, c.due, c.limit, c.restart);
        EXPECT_EQ(step.index, c.index) << c.name;
        EXPECT_EQ(step.jump, c.jump) << c.name;
        // Where its decoding starts: at the key frame for a jump, else right after the last frame.
        EXPECT_EQ(step.from, c.jump ? c.restart : (c.rendered < 0 ? c.index : c.rendered + 1)) << c.name;
    }
}

// A play simulated with the player's own rule: frames of 33.3 ms, each decoded frame costs
// `decodeUs` (a render decodes every frame from where the clip stands, or from the key frame
// when it starts anew there), a key frame every `gop` frames.
struct Simulated {
    std::vector<int64_t> shown;  // frame indices rendered, in order
    std::vector<int64_t> behind; // frames the picture lags the clock when each is shown
    int backward = 0;            // asks before the frame the clip stood at
    int jumps = 0;
};

Simulated simulate(int64_t decodeUs, int64_t gop, int64_t frames) {
    const auto frameUs = [](int64_t k) { return (k * 1000000 + 15) / 30; };
    const auto dueAt = [&](int64_t t) {
        int64_t k = t * 30 / 1000000;
        while (frameUs(k + 1) <= t)
            ++k;
        return k;
    };
    Simulated out;
    ve::RenderStepLimit steps;
    int64_t clock = 0, rendered = -1, next = 0, cost = 0, decodedTo = -1;
    while (true) {
        const int64_t limit = steps.maxStep(250000);
        const int64_t due = dueAt(clock + cost);
        const int64_t restart = due / gop * gop; // the key frame the due frame decodes from
        const ve::PlayStep step = ve::choosePlayStep(rendered, next, due, limit, restart);
        if (step.index >= frames)
            break;
        if (step.index < decodedTo)
            ++out.backward;
        const int64_t key = step.index / gop * gop;
        const int64_t from = key > decodedTo ? key : decodedTo + 1;
        out.jumps += step.jump;
        const int64_t took = (step.index - from + 1) * decodeUs;
        clock += took;
        decodedTo = step.index;
        if (rendered >= 0) {
            cost = (3 * cost + took) / 4;
            steps.observe(step.index - step.from + 1, took);
        }
        rendered = step.index;
        next = step.index + 1;
        // Shown at its time, or at once when it comes late.
        clock = std::max(clock, frameUs(step.index));
        out.shown.push_back(step.index);
        out.behind.push_back(dueAt(clock) - step.index);
    }
    return out;
}

TEST(PlaySchedule, ADecoderSlowerThanRealTimeCostsFramesNotSync) {
    // Each frame takes 50 ms to decode (two thirds of real time), a key frame every second, 8 s.
    const Simulated play = simulate(50000, 30, 240);
    ASSERT_GE(play.shown.size(), 20u);
    EXPECT_EQ(play.backward, 0);
    for (size_t i = 1; i < play.shown.size(); ++i)
        ASSERT_GT(play.shown[i], play.shown[i - 1]) << i;
    EXPECT_GE(play.jumps, 5) << "the picture went back to the clock at the key frames";
    // Within a group of pictures the picture trails the clock (its frames must be decoded in
    // turn), but it never lags more than a group of pictures and a render's bound, and after
    // each key frame it is back near the clock: the lag does not grow over the play.
    const int64_t worst = *std::max_element(play.behind.begin(), play.behind.end());
    EXPECT_LE(worst, 30 + 8);
    const int64_t lastSecond =
        *std::max_element(play.behind.end() - play.behind.size() / 8, play.behind.end());
    EXPECT_LE(lastSecond, 30 + 8);
}

TEST(PlaySchedule, AClipThatKeepsUpShowsEveryFrameOnTime) {
    const Simulated play = simulate(20000, 30, 90);
    EXPECT_EQ(play.backward, 0);
    EXPECT_EQ(play.jumps, 0);
    ASSERT_EQ(play.shown.size(), 90u);
    for (size_t i = 0; i < play.shown.size(); ++i) {
        EXPECT_EQ(play.shown[i], static_cast<int64_t>(i));
        EXPECT_EQ(play.behind[i], 0) << i;
    }
}

TEST(LoopFilterRule, SkipsFromTheFirstRenderBehindUntilARunOnTime) {
    // Each case: renders in turn (true: behind its clock), and whether each skips the filter.
    const int run = ve::LoopFilterRule::kOnTimeRenders;
    struct Case {
        const char* name;
        std::vector<bool> behind;
        std::vector<bool> skips;
    };
    std::vector<Case> cases{
        {"keeping up: never", {false, false, false}, {false, false, false}},
        {"behind: from that render on", {false, true, true}, {false, true, true}},
    };
    // Behind once, then on time: it stays on for a run of renders on time, then goes off.
    Case recover{"a run on time turns it off", {true}, {true}};
    for (int i = 1; i <= run + 1; ++i) {
        recover.behind.push_back(false);
        recover.skips.push_back(i < run);
    }
    cases.push_back(recover);
    // Behind again before the run is over: the run starts again.
    Case again{"behind again within the run", {true}, {true}};
    for (int i = 1; i < run; ++i) {
        again.behind.push_back(false);
        again.skips.push_back(true);
    }
    again.behind.push_back(true);
    again.skips.push_back(true);
    for (int i = 1; i < run; ++i) {
        again.behind.push_back(false);
        again.skips.push_back(true);
    }
    again.behind.push_back(false);
    again.skips.push_back(false);
    cases.push_back(again);
    for (const Case& c : cases) {
        ve::LoopFilterRule rule;
        ASSERT_EQ(c.behind.size(), c.skips.size()) << c.name;
        for (size_t i = 0; i < c.behind.size(); ++i) {
            EXPECT_EQ(rule.observe(c.behind[i]), c.skips[i]) << c.name << ", render " << i;
            EXPECT_EQ(rule.skipping(), c.skips[i]) << c.name << ", render " << i;
        }
    }
}

} // namespace

} // namespace PlayScheduleTest_cpp
