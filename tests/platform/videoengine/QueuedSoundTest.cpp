// The sound a playback stream still holds, which the player's clock subtracts from what it wrote:
// never less than what cannot have been played since the first write.
#include "videoengine/audio/QueuedSound.h"

#include <gtest/gtest.h>

namespace QueuedSoundTest_cpp {

namespace {

TEST(QueuedSound, WhatCannotHaveBeenPlayedYetIsStillQueued) {
    struct Case {
        const char* what;
        int64_t reported, written, since, queued;
    };
    const Case cases[] = {
        {"a fresh stream that says 0 right after 400 ms were written", 0, 400000, 2000, 398000},
        {"the same 100 ms later: 100 ms of it may have played", 0, 400000, 102000, 298000},
        {"a server figure above the bound (its sink's buffer too) is taken as it is", 420000, 400000, 2000,
         420000},
        {"a stream that played all it was given holds nothing", 0, 400000, 900000, 0},
        {"a queue that ran dry and started again is not a negative queue", 0, 100000, 500000, 0},
        {"nothing written since the flush: the server's figure (its sink's buffer)", 15000, 0, 0, 15000},
        {"a clock that went backwards counts as no time passed", 0, 200000, -5000, 200000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ve::queuedSoundUs(c.reported, c.written, c.since), c.queued) << c.what;
}

// A server plays nothing of a stream before its prebuffer (100 ms here) is queued: a mixer that
// needs 150 ms for its first 105 ms of sound has had none of it heard when the prebuffer fills,
// however long ago its first write began.
TEST(QueuedSound, NothingPlaysBeforeThePrebufferIsFull) {
    ve::StreamQueue queue(100000, 3000000);
    int64_t now = 1000000;
    for (int block = 0; block < 4; ++block) {
        now += 30000;
        queue.wrote(21000, now);
        EXPECT_EQ(queue.queued(0, now + 5000), queue.written()) << "block " << block << ": nothing heard yet";
    }
    now += 30000;
    queue.wrote(21000, now); // 105 ms: the prebuffer is full, the sound starts
    EXPECT_EQ(queue.queued(0, now), 105000);
    EXPECT_EQ(queue.queued(0, now + 40000), 65000) << "40 ms of it heard since";
    EXPECT_EQ(queue.queued(80000, now + 40000), 80000) << "a larger figure of the server's is taken";
    // Past the time the server's timing comes in, its figure alone.
    EXPECT_EQ(queue.queued(10000, now + 3000001), 10000);
    // A flush empties it: the next sound waits for the prebuffer again.
    queue.flushed();
    queue.wrote(21000, now + 4000000);
    EXPECT_EQ(queue.queued(0, now + 4100000), 21000);
}

} // namespace

} // namespace QueuedSoundTest_cpp
