// Frame-exact output: output frame k at a rate of fps shows the source frame whose time is the last
// at or before k / fps, in exports, accurate snapshots and preview frames alike, for constant source
// rates (23.976 … 60), a variable-rate clip with B-frames, and an MPEG program stream whose first
// frame lies at 0.54 s. The pictures tell their frame index (vetest::IndexClip).
#include "support/OutputProbe.h"
#include "support/TestMedia.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/common/FrameSink.h"
#include "videoengine/decode/VideoSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using vetest::IndexClip;
using vetest::testMedia;
using Source = vetest::TestMedia::IndexSource;

namespace {

constexpr int W = IndexClip::kWidth;
constexpr int H = IndexClip::kHeight;
constexpr int64_t kLength = 2000000; // every source is 2 s long
constexpr int kOutputRates[] = {24, 25, 30, 60};

int frameCount(const Source& s) {
    if (s.rateNum == 0)
        return vetest::VariableRateIndexClip::kFrames;
    return int((2 * int64_t(s.rateNum) + s.rateDen - 1) / s.rateDen);
}

// The source frame shown at k / fps, compared in whole numbers (no rounding anywhere).
int expectedFrame(const Source& s, int64_t k, int fps) {
    const int frames = frameCount(s);
    if (s.rateNum == 0) {
        int j = 0;
        while (j + 1 < frames && vetest::VariableRateIndexClip::timeSixtieths(j + 1) * fps <= 60 * k)
            ++j;
        return j;
    }
    // j × den / num ≤ k / fps  ⇔  j ≤ k × num / (fps × den)
    return int(std::min<int64_t>(frames - 1, k * s.rateNum / (int64_t(fps) * s.rateDen)));
}

// The time of output frame k in µs as a caller gives it: rounded to the nearest µs.
int64_t outputTime(int64_t k, int fps) {
    return (k * 2000000 / fps + 1) / 2;
}

int snapshotIndex(HMEDIASNAPSHOT reader, int flag, int64_t time) {
    std::vector<uint8_t> bgra(size_t(W) * H * 4, 0);
    const int32_t r = rdVEMediaSnapshotBGRA(reader, flag, time, W, H, bgra.data());
    if (r != VE_RESULT_OK)
        return -100 + r;
    return vetest::readFrameIndex(bgra.data(), W, H, W * 4);
}

// A virtual video that shows the whole source stretched over the frame for [0, length).
HVIRTUALVIDEO singleClip(const std::string& path, int64_t length) {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, length);
    HMEDIA media = rdVESceneAddMedia(scene, path.c_str());
    EXPECT_NE(media, nullptr) << path;
    rdVESetMediaDisplayMode(media, 3);
    rdVESetMediaCutTime(media, 0, length);
    rdVEAddScene(vv, scene);
    return vv;
}

std::vector<int> exportIndices(const std::string& source, int64_t length, int fps, const std::string& out) {
    HVIRTUALVIDEO vv = singleClip(source, length);
    EXPECT_EQ(rdVESetFrameSize(vv, W, H), VE_RESULT_OK);
    EXPECT_EQ(rdVESetFPS(vv, fps), VE_RESULT_OK);
    EXPECT_EQ(rdVESetOutPath(vv, out.c_str()), VE_RESULT_OK);
    const int32_t result = rdVEEditMedia(vv);
    rdVEVirtualVideoDestory(vv);
    EXPECT_EQ(result, VE_RESULT_OK) << out;
    return vetest::frameIndicesOfPictures(out);
}

class FrameExact : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_TRUE(testMedia().ok); }
    const Source& source() const { return testMedia().indexClips[size_t(GetParam())]; }
};

TEST_P(FrameExact, ExportShowsTheLastSourceFrameAtOrBeforeEachOutputTime) {
    vetest::TempDir dir;
    for (int fps : kOutputRates) {
        const std::vector<int> shown = exportIndices(source().path, kLength, fps, dir.file("out.mp4"));
        ASSERT_EQ(shown.size(), size_t(2 * fps)) << fps << " fps";
        for (int k = 0; k < 2 * fps; ++k)
            EXPECT_EQ(shown[size_t(k)], expectedFrame(source(), k, fps)) << fps << " fps, output frame " << k;
    }
}

TEST_P(FrameExact, AccurateSnapshotsShowTheFrameAtEachOutputTime) {
    HMEDIASNAPSHOT reader = rdVEMediaSnapshotOpen(source().path.c_str());
    ASSERT_NE(reader, nullptr);
    // Each rate from its start: the reader decodes forward within a group and seeks back between rates.
    for (int fps : kOutputRates)
        for (int k = 0; k < 2 * fps; ++k)
            EXPECT_EQ(snapshotIndex(reader, 1, outputTime(k, fps)), expectedFrame(source(), k, fps))
                << fps << " fps, output frame " << k;
    // Backwards, every ask a step back (a scrub to the left).
    for (int k = 2 * 30 - 1; k >= 0; --k)
        EXPECT_EQ(snapshotIndex(reader, 1, outputTime(k, 30)), expectedFrame(source(), k, 30))
            << "backwards, output frame " << k;
    EXPECT_EQ(snapshotIndex(reader, 1, 10 * kLength), frameCount(source()) - 1);
    EXPECT_EQ(rdVEMediaSnapshotClose(reader), VE_RESULT_OK);
}

// A picture made ahead on the source's worker (while other clips decode) is the one a fetch
// would make itself; one made ahead for another time is never handed out for this one.
TEST_P(FrameExact, PicturesMadeAheadAreThoseOfTheAskedTime) {
    std::unique_ptr<ve::VideoSource> source = ve::VideoSource::open(this->source().path, 2);
    ASSERT_NE(source, nullptr);
    ve::VideoRequest request;
    request.destWidth = W;
    request.destHeight = H;
    request.frameWidth = W;
    request.frameHeight = H;
    auto shownAt = [&](int64_t k, bool ahead, int64_t aheadK) {
        request.sourceTime = outputTime(aheadK, 30);
        if (ahead)
            source->prefetch(request);
        request.sourceTime = outputTime(k, 30);
        const ve::VideoSource::Picture* p = source->fetch(request);
        return p ? vetest::readFrameIndex(p->pixels.data(), p->width, p->height, p->width * 4) : -1;
    };
    // Seeks far apart (each a new group of pictures), both ways, some made ahead and some not.
    const int64_t order[] = {45, 3, 59, 20, 0, 33, 58, 1};
    for (size_t i = 0; i < std::size(order); ++i) {
        const int64_t k = order[i];
        EXPECT_EQ(shownAt(k, i % 2 == 0, k), expectedFrame(this->source(), k, 30))
            << "made ahead, frame " << k;
        const int64_t other = (k + 17) % 60;
        EXPECT_EQ(shownAt(other, true, k), expectedFrame(this->source(), other, 30))
            << "made ahead for " << k << ", asked " << other;
    }
}

// Takes the presented frames' times and the frame index each picture shows.
class IndexSink : public ve::FrameSink {
public:
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = W;
        h = H;
    }
    void presentFrame(const uint8_t* bgra, int32_t w, int32_t h, int32_t stride, int64_t t) override {
        std::lock_guard<std::mutex> lock(mutex);
        shown.emplace_back(t, vetest::readFrameIndex(bgra, w, h, stride));
    }
    std::mutex mutex;
    std::vector<std::pair<int64_t, int>> shown;
};

std::unique_ptr<ve::AudioOutput> noSoundDevice() {
    return nullptr;
}

std::mutex g_finishMutex;
std::condition_variable g_finishChanged;
int g_finished = 0;
void onPlayFinished(int32_t) {
    std::lock_guard<std::mutex> lock(g_finishMutex);
    ++g_finished;
    g_finishChanged.notify_all();
}

TEST(FrameExactPreview, PlayingFramesShowTheFrameAtEachFrameTime) {
    ASSERT_TRUE(testMedia().ok);
    ve::setAudioOutputFactory(noSoundDevice);
    const auto& sources = testMedia().indexClips;
    // Every source plays at once, each in a virtual video of its own: 2 s for the whole table.
    std::vector<HVIRTUALVIDEO> videos;
    std::vector<std::unique_ptr<IndexSink>> sinks;
    g_finished = 0;
    for (const Source& s : sources) {
        videos.push_back(singleClip(s.path, kLength));
        sinks.push_back(std::make_unique<IndexSink>());
        ASSERT_EQ(rdVESetPreviewWindowsHwnd(videos.back(), sinks.back().get()), VE_RESULT_OK);
        ASSERT_EQ(rdVESetPreviewPlayFinishCallback(videos.back(), onPlayFinished, 0), VE_RESULT_OK);
        ASSERT_EQ(rdVEPreviewInit(videos.back()), VE_RESULT_OK);
    }
    for (HVIRTUALVIDEO vv : videos)
        ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    {
        std::unique_lock<std::mutex> lock(g_finishMutex);
        g_finishChanged.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return g_finished == int(videos.size()); });
    }
    for (HVIRTUALVIDEO vv : videos)
        rdVEVirtualVideoDestory(vv);
    constexpr int kPreviewFps = 30;
    for (size_t i = 0; i < sources.size(); ++i) {
        const auto& shown = sinks[i]->shown;
        // Late frames are dropped under load (how many is not asserted), but those shown must be right.
        EXPECT_FALSE(shown.empty()) << sources[i].name;
        for (const auto& [t, index] : shown) {
            const int64_t k = (t * kPreviewFps * 2 + 1000000) / 2000000;
            EXPECT_EQ(t, outputTime(k, kPreviewFps)) << sources[i].name << ": not a frame time";
            EXPECT_EQ(index, expectedFrame(sources[i], k, kPreviewFps))
                << sources[i].name << ", preview frame " << k << " at " << t << " µs";
        }
    }
}

std::string sourceName(const testing::TestParamInfo<int>& info) {
    static const char* const kNames[] = {"Rate23_976", "Rate24",    "Rate25", "Rate29_97",   "Rate30",
                                         "Rate50",     "Rate59_94", "Rate60", "VariableRate"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Sources, FrameExact, testing::Range(0, 9), sourceName);

// An MPEG program stream whose first frame lies at 0.54 s: times count from the first frame.
class ProgramStream : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testMedia().ok); }
    static constexpr int kFps = 25, kFrames = 50;
};

TEST_F(ProgramStream, AccurateSnapshotsCountFromTheFirstFrame) {
    HMEDIASNAPSHOT reader = rdVEMediaSnapshotOpen(testMedia().programStream.c_str());
    ASSERT_NE(reader, nullptr);
    for (int j = 0; j < kFrames; ++j) {
        EXPECT_EQ(snapshotIndex(reader, 1, j * 40000), j) << "at the frame";
        EXPECT_EQ(snapshotIndex(reader, 1, j * 40000 + 39000), j) << "late in the frame";
    }
    // Asked in a jumping order: every ask seeks.
    for (int j : {37, 3, 49, 0, 25, 12, 11, 48, 24, 1})
        EXPECT_EQ(snapshotIndex(reader, 1, j * 40000 + 20000), j) << "jump to " << j;
    EXPECT_EQ(snapshotIndex(reader, 1, -5000), 0);
    EXPECT_EQ(snapshotIndex(reader, 1, 1990000), kFrames - 1);
    EXPECT_EQ(snapshotIndex(reader, 1, 60000000), kFrames - 1) << "past the end: the last frame";
    EXPECT_EQ(rdVEMediaSnapshotClose(reader), VE_RESULT_OK);
}

TEST_F(ProgramStream, FastSnapshotsAreServedExactly) {
    // Its key frames after the first carry no time of their own, so a key frame decoded alone
    // cannot be placed: fast asks give the frame at the time.
    HMEDIASNAPSHOT reader = rdVEMediaSnapshotOpen(testMedia().programStream.c_str());
    ASSERT_NE(reader, nullptr);
    for (int j : {0, 5, 11, 12, 30, 47, 48, 49, 20, 2})
        EXPECT_EQ(snapshotIndex(reader, 0, j * 40000 + 20000), j) << "frame " << j;
    EXPECT_EQ(snapshotIndex(reader, 0, 60000000), kFrames - 1) << "past the end";
    EXPECT_EQ(rdVEMediaSnapshotClose(reader), VE_RESULT_OK);
}

TEST_F(ProgramStream, ExportShowsEveryFrameInOrder) {
    vetest::TempDir dir;
    const std::vector<int> shown =
        exportIndices(testMedia().programStream, kFrames * 40000, kFps, dir.file("out.mp4"));
    ASSERT_EQ(shown.size(), size_t(kFrames));
    for (int k = 0; k < kFrames; ++k)
        EXPECT_EQ(shown[size_t(k)], k) << "output frame " << k;
}

} // namespace
