// A picture beyond the engine's limits is refused by its decoders before it takes memory: in the
// probe, in a snapshot and in the preview's renderer alike (they open their decoders the same way).
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace PictureLimitTest_cpp {

namespace {

// A value of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when it cannot be read.
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

// Starts a new peak of the resident memory at the present size.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

} // namespace

TEST(PictureLimit, OversizedPictureIsRefusedWithoutTakingItsMemory) {
    vetest::TempDir dir;
    // 12000 × 12000 is within FFmpeg's own size check: an unbounded decoder takes 432 MB for it.
    const std::string path = dir.file("large.png");
    ASSERT_TRUE(vetest::makeHeaderOnlyPng(path, 12000, 12000));
    if (!resetPeak() || statusKb("VmHWM") < 0)
        GTEST_SKIP() << "the peak resident memory cannot be measured here";
    const long before = statusKb("VmRSS");

    RD_VE_AUDIO_INFO audio{};
    RD_VE_VIDEO_INFO video{};
    int64_t duration = 0;
    rdVEGetMediaInfoLite(path.c_str(), &duration, &audio, &video);
    HMEDIASNAPSHOT snapshot = rdVEMediaSnapshotOpen(path.c_str());
    if (snapshot) {
        std::vector<uint8_t> bgra(64 * 64 * 4);
        EXPECT_NE(rdVEMediaSnapshotBGRA(snapshot, 1, 0, 64, 64, bgra.data()), VE_RESULT_OK);
        rdVEMediaSnapshotClose(snapshot);
    }
    const long grown = statusKb("VmHWM") - before;
    EXPECT_LT(grown, 64 * 1024) << "peak grew by " << grown << " kB";
}

} // namespace PictureLimitTest_cpp
