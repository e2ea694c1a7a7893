// A dragged play head's pictures: each answer is a true frame of the clip that can be had at once
// (kept, a short decode on, or the key frame at or before the time), never a decode from a key
// frame up to the time; an exact ask afterwards gets the exact frame.
#include "support/MediaFixtures.h"
#include "videoengine/decode/VideoSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace NearestFramesTest_cpp {

namespace {

constexpr int kW = 96, kH = 54;

int64_t at30(int frame) {
    return (frame * 2000000LL / 30 + 1) / 2; // rounded to the nearest µs, as the reader gives it
}

ve::VideoRequest ask(int frame, bool nearest) {
    ve::VideoRequest r;
    r.sourceTime = at30(frame) + 1000; // inside the frame, as a play head between frames is
    r.destWidth = r.frameWidth = kW;
    r.destHeight = r.frameHeight = kH;
    r.nearest = nearest;
    return r;
}

} // namespace

TEST(NearestFrames, ADragGetsFramesAtHandAndTheReleaseTheExactOne) {
    vetest::TempDir dir;
    const std::string clip = dir.file("gop30.mp4");
    // A picture that changes every frame, a key frame every 30 frames, B-frames.
    ASSERT_TRUE(vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=96x54:r=30:d=4", "-c:v", "libx264",
                                   "-preset", "veryfast", "-g", "30", "-keyint_min", "30", "-sc_threshold",
                                   "0", "-bf", "2", "-pix_fmt", "yuv420p", clip}));
    // As the paused preview opens its sources: with room for looking around.
    auto source = ve::VideoSource::open(clip, 2, ve::VideoSource::kDecodedShare + (16u << 20));
    auto fresh = ve::VideoSource::open(clip, 2);
    ASSERT_TRUE(source && fresh);
    const int reach = int(ve::VideoSource::kNearestReachUs * 30 / 1000000); // frames decoded on at most
    ASSERT_EQ(reach, 6);
    // shown: the frame answered; up to: a later frame may answer too, where the source decoded on
    // ahead while paused (the frame in hand, or a kept picture, is then later).
    const struct {
        int asked;
        bool nearest;
        int shown, upTo;
        const char* why;
    } steps[] = {
        {25, true, 0, 0, "nothing decoded yet: the key frame before it"},
        {25, false, 25, 25, "the release: the exact frame"},
        {27, true, 27, 27, "two frames on: decoded on, exact"},
        {50, true, 27 + reach, 50, "the key frame (30) is farther than a short decode on"},
        {80, true, 60, 61, "the key frame (60) is nearer than a short decode on"},
        {40, true, 30, 40, "back: the key frame before it, or a picture kept"},
        {40, false, 40, 40, "the release"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.why) + ", frame " + std::to_string(s.asked));
        const int64_t decodedBefore = source->decodedFrames();
        const ve::VideoSource::Picture* got = source->fetch(ask(s.asked, s.nearest));
        ASSERT_NE(got, nullptr);
        // (A key frame's time in the file's index may lie a frame after it: asked there, the next.)
        const int shown = int((got->frameTime * 30 + 500000) / 1000000);
        EXPECT_EQ(got->frameTime, at30(shown));
        EXPECT_GE(shown, s.shown);
        EXPECT_LE(shown, s.upTo);
        if (s.nearest) // never a decode from the key frame up to a far time
            EXPECT_LE(source->decodedFrames() - decodedBefore, reach + 4);
        // A true frame of the clip: the picture a fresh source makes of the frame it shows.
        const ve::VideoSource::Picture* want = fresh->fetch(ask(shown, false));
        ASSERT_NE(want, nullptr);
        EXPECT_TRUE(got->pixels == want->pixels);
    }
}

} // namespace NearestFramesTest_cpp
