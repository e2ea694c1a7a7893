// The player's notice that its sound ran dry: the queue at the last write against the time until
// the next one.
#include "videoengine/audio/SoundRunDry.h"

#include <gtest/gtest.h>

namespace SoundRunDryTest_cpp {

namespace {

TEST(SoundRunDry, AGapIsTheTimePastWhatTheLastWriteQueued) {
    struct Case {
        const char* what;
        int64_t latency, stamp, now, gap;
    };
    const Case cases[] = {
        {"the first write of a play", 0, -1, 5000000, 0},
        {"on time: the queue still holds sound", 400000, 1000000, 1021333, 0},
        {"late, but within what was queued", 100000, 1000000, 1099000, 0},
        {"just past the queue, within the device's slack", 100000, 1000000, 1104000, 0},
        {"a stall of 141 ms past a 100 ms queue", 100000, 1000000, 1241000, 141000},
        {"a stall with nothing queued", 0, 2000000, 2030000, 30000},
        {"a latency the server could not tell (0) counts as nothing queued", 0, 0, 5000, 5000},
        {"a negative latency is no queue", -50, 0, 6000, 6000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ve::soundRanDryUs(c.latency, c.stamp, c.now), c.gap) << c.what;
}

} // namespace

} // namespace SoundRunDryTest_cpp
