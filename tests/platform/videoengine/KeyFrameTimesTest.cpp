// The key frames a clip's source lists from its file's index, where a playing preview that fell
// behind may start decoding anew: each at or just after the key frame's own presentation time (an
// MP4 index gives decoding times, earlier by the reordering delay of B-frames), never before it.
#include "support/MediaFixtures.h"
#include "videoengine/decode/VideoSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace KeyFrameTimesTest_cpp {

namespace {

struct KeyCase {
    const char* name;
    std::vector<std::string> codec; // encoder options: a key frame exactly every 30 frames (1 s)
};

TEST(KeyFrameTimes, EachKeyFrameIsListedAtOrJustAfterItsOwnTime) {
    const std::vector<KeyCase> cases{
        {"H.264 without B-frames",
         {"-c:v", "libx264", "-preset", "ultrafast", "-x264-params", "keyint=30:min-keyint=30:scenecut=0"}},
        {"H.264 with B-frames",
         {"-c:v", "libx264", "-preset", "fast", "-bf", "3", "-x264-params",
          "keyint=30:min-keyint=30:scenecut=0"}},
        {"HEVC with B-frames",
         {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
          "keyint=30:min-keyint=30:scenecut=0:bframes=3:log-level=error"}},
    };
    constexpr int64_t kFrame = 1000000 / 30;
    for (const KeyCase& c : cases) {
        vetest::TempDir dir;
        const std::string clip = dir.file("clip.mp4");
        std::vector<std::string> args{"-f", "lavfi", "-i", "testsrc2=s=160x120:r=30:d=4"};
        args.insert(args.end(), c.codec.begin(), c.codec.end());
        args.insert(args.end(), {"-pix_fmt", "yuv420p", clip});
        ASSERT_TRUE(vetest::runFfmpeg(args)) << c.name;
        const std::unique_ptr<ve::VideoSource> source = ve::VideoSource::open(clip, 1);
        ASSERT_NE(source, nullptr) << c.name;
        for (int64_t second = 0; second < 4; ++second) {
            const int64_t key = second * 1000000;
            // A frame within the group decodes from its key frame: listed at or after the key
            // frame's time and by at most a frame (a later one would skip the frame itself).
            for (const int64_t t : {key + 2 * kFrame, key + 20 * kFrame}) {
                const int64_t listed = source->keyFrameAtOrBefore(t);
                EXPECT_GE(listed, key) << c.name << " at " << t;
                EXPECT_LE(listed, key + kFrame + 1) << c.name << " at " << t;
            }
        }
        // Just before a key frame the previous one is where decoding starts.
        EXPECT_LT(source->keyFrameAtOrBefore(2000000 - kFrame), 1000000 + 2 * kFrame) << c.name;
        EXPECT_GT(source->pictureArea(), 0) << c.name;
    }
}

TEST(KeyFrameTimes, AStillListsNone) {
    vetest::TempDir dir;
    ASSERT_TRUE(vetest::makePicture(dir.file("still.png"), 32, 24));
    const std::unique_ptr<ve::VideoSource> source = ve::VideoSource::open(dir.file("still.png"), 1);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->keyFrameAtOrBefore(0), -1);
    EXPECT_EQ(source->keyFrameAtOrBefore(5000000), -1);
}

} // namespace

} // namespace KeyFrameTimesTest_cpp
