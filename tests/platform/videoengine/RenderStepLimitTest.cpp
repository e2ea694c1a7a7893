// The step limit of a player that falls behind: from the renders' steps and times to the most frames
// one step may take.
#include "videoengine/preview/RenderStepLimit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace RenderStepLimitTest_cpp {

namespace {

struct StepCase {
    const char* name;
    std::vector<std::pair<int64_t, int64_t>> renders; // frames stepped, µs taken
    int64_t expected;                                 // maxStep(250 ms)
};

TEST(RenderStepLimit, TheStepFollowsTheTimePerFrameStepped) {
    const std::vector<StepCase> cases{
        {"no render yet", {}, INT64_MAX},
        {"renders that take no time", {{1, 0}, {3, 0}}, INT64_MAX},
        {"steps that are not steps", {{0, 500000}, {-2, 500000}}, INT64_MAX},
        {"two frames of 66 ms each", {{2, 132000}, {2, 132000}, {2, 132000}}, 3},
        {"fast renders allow long steps", {{3, 30000}, {3, 30000}}, 25},
        {"one frame slower than the limit still steps one", {{1, 400000}}, 1},
        // A clip that got lighter: the older heavy renders count less and less.
        {"lighter again", {{1, 400000}, {4, 100000}, {4, 100000}, {4, 100000}, {4, 100000}, {4, 100000}}, 8},
    };
    for (const StepCase& c : cases) {
        ve::RenderStepLimit limit;
        for (const auto& [frames, took] : c.renders)
            limit.observe(frames, took);
        EXPECT_EQ(limit.maxStep(250000), c.expected) << c.name;
    }
}

} // namespace

} // namespace RenderStepLimitTest_cpp
