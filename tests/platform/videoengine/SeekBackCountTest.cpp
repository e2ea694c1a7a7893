// What a clip's source counts as a seek back while playing: a seek to a time before a frame the same
// play already decoded. A play that starts before where looking around or an earlier play left the
// decoder seeks too, but decodes nothing twice; that is not going back.
#include "support/MediaFixtures.h"
#include "videoengine/decode/VideoSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SeekBackCountTest_cpp {

namespace {

struct Ask {
    int64_t t;
    bool playing; // names its next frame, as a playing preview does
};

struct SeekBackCase {
    const char* name;
    std::vector<Ask> asks;
    int64_t seeksBack;
};

TEST(SeekBackCount, OnlyASeekBehindWhatThePlayDecodedCounts) {
    vetest::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x120:r=30:d=4", "-c:v", "libx264",
                                   "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p", clip}));
    const std::vector<SeekBackCase> cases{
        {"forward only, across key frames", {{0, true}, {500000, true}, {1900000, true}, {3100000, true}}, 0},
        {"back within a play", {{0, true}, {2500000, true}, {1200000, true}}, 1},
        {"twice back within a play", {{2500000, true}, {1200000, true}, {3200000, true}, {2100000, true}}, 2},
        {"a play after a paused look further on", {{3000000, false}, {1200000, true}, {1400000, true}}, 0},
        {"a paused look back", {{3000000, false}, {1200000, false}}, 0},
        {"a new play after a paused look back", {{2500000, true}, {1200000, false}, {1300000, true}}, 0},
    };
    for (const SeekBackCase& c : cases) {
        const std::unique_ptr<ve::VideoSource> source = ve::VideoSource::open(clip, 1);
        ASSERT_NE(source, nullptr) << c.name;
        for (size_t i = 0; i < c.asks.size(); ++i) {
            ve::VideoRequest request;
            request.sourceTime = c.asks[i].t;
            // A play names the frame it asks next (here the next ask, or nothing after the last).
            request.nextSourceTime = !c.asks[i].playing ? ve::VideoRequest::kGuessNext
                                     : i + 1 < c.asks.size() && c.asks[i + 1].playing
                                         ? std::max(c.asks[i].t, c.asks[i + 1].t)
                                         : -1;
            request.destWidth = 160;
            request.destHeight = 120;
            request.frameWidth = 160;
            request.frameHeight = 120;
            ASSERT_NE(source->fetch(request), nullptr) << c.name << " ask " << i;
            source->waitIdle();
        }
        EXPECT_EQ(source->seekBackCount(), c.seeksBack) << c.name;
    }
}

} // namespace

} // namespace SeekBackCountTest_cpp
