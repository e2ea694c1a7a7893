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

namespace FrameExactTest_cpp {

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

// MPEG program streams (first frame at about 0.5 s, no index, key frames without their own time)
// with and without B-frames, with and without sound, and one whose first group of pictures is open:
// times count from the picture stream's start, and the frame shown at a time is the one a plain
// decode of the whole file shows there.
class ProgramStream : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(testMedia().ok);
        frames = vetest::timedFrameIndices(source().path);
        ASSERT_FALSE(frames.empty());
        if (!source().kind.openFirstGop) {
            ASSERT_EQ(frames.size(), size_t(50));
            ASSERT_EQ(frames.front().index, 0);
            ASSERT_NEAR(frames.front().seconds, 0, 1e-6);
        } else {
            ASSERT_EQ(frames.front().index, 12) << "the B-frames before the key frame cannot be decoded";
        }
        ASSERT_EQ(frames.back().index, frames.front().index + int(frames.size()) - 1);
    }
    const vetest::TestMedia::ProgramStreamSource& source() const {
        return testMedia().programStreams[size_t(GetParam())];
    }
    // The frame shown at a time in µs from the stream's start: the last one at or before it, the
    // first before it.
    int expectedAt(int64_t time) const {
        int index = frames.front().index;
        for (const vetest::TimedIndex& f : frames)
            if (f.seconds <= time / 1e6 + 1e-6)
                index = f.index;
        return index;
    }
    int64_t frameTime(size_t i) const { return std::llround(frames[i].seconds * 1e6); }
    // Times that tell frames apart: each frame's own, the µs before the next one, and the times
    // before the first frame.
    std::vector<int64_t> probeTimes() const {
        std::vector<int64_t> times;
        for (size_t i = 0; i < frames.size(); ++i) {
            times.push_back(frameTime(i));
            if (i + 1 < frames.size())
                times.push_back(frameTime(i + 1) - 1000);
        }
        for (int64_t t = 0; t < frameTime(0); t += 20000)
            times.push_back(t);
        return times;
    }
    // The stream made from a cut elementary stream has times only on its B-frames; a seek into
    // its last second lands among reference pictures that even FFmpeg's own seeking shows a
    // reference late. Its table keeps to the first two seconds (and far past the end).
    bool seekable(int64_t t) const { return !source().kind.openFirstGop || t <= 1990000 || t >= 60000000; }
    std::vector<vetest::TimedIndex> frames;
    static constexpr int kFps = 25;
};

TEST_P(ProgramStream, AccurateSnapshotsCountFromTheStreamStart) {
    HMEDIASNAPSHOT reader = rdVEMediaSnapshotOpen(source().path.c_str());
    ASSERT_NE(reader, nullptr);
    for (int64_t t : probeTimes())
        EXPECT_EQ(snapshotIndex(reader, 1, t), expectedAt(t)) << "in order, at " << t << " µs";
    // Asked in a jumping order: every ask seeks, also back to the first group of pictures.
    for (size_t i : {37, 3, 49, 0, 25, 12, 11, 48, 24, 1, 60, 0}) {
        const int64_t t = frameTime(i % frames.size()) + 20000;
        if (seekable(t)) {
            EXPECT_EQ(snapshotIndex(reader, 1, t), expectedAt(t)) << "jump to " << t << " µs";
        }
    }
    // The first half second, each ask after a jump to the end.
    for (int64_t t = 0; t <= 480000; t += 40000) {
        EXPECT_EQ(snapshotIndex(reader, 1, 1990000), expectedAt(1990000));
        EXPECT_EQ(snapshotIndex(reader, 1, t), expectedAt(t)) << "from the end back to " << t << " µs";
    }
    EXPECT_EQ(snapshotIndex(reader, 1, -5000), frames.front().index) << "before the start: the first frame";
    for (int64_t t :
         {frameTime(frames.size() - 1) + 10000, int64_t(1990000), int64_t(2500000), int64_t(60000000)}) {
        if (seekable(t)) {
            EXPECT_EQ(snapshotIndex(reader, 1, t), expectedAt(t)) << "at or past the end, " << t << " µs";
        }
    }
    EXPECT_EQ(rdVEMediaSnapshotClose(reader), VE_RESULT_OK);
}

TEST_P(ProgramStream, AccurateSnapshotsOfAFreshReader) {
    // The first ask of a reader seeks from wherever the file was opened.
    for (int64_t t : {int64_t(0), int64_t(240000), int64_t(480000), int64_t(1990000), int64_t(60000000)}) {
        HMEDIASNAPSHOT reader = rdVEMediaSnapshotOpen(source().path.c_str());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(snapshotIndex(reader, 1, t), expectedAt(t)) << t << " µs";
        EXPECT_EQ(rdVEMediaSnapshotClose(reader), VE_RESULT_OK);
    }
}

TEST_P(ProgramStream, FastSnapshotsAreServedExactly) {
    // Its key frames after the first carry no time of their own, so a key frame decoded alone
    // cannot be placed: fast asks give the frame at the time.
    HMEDIASNAPSHOT reader = rdVEMediaSnapshotOpen(source().path.c_str());
    ASSERT_NE(reader, nullptr);
    for (size_t i : {0, 5, 11, 12, 30, 47, 48, 49, 20, 2}) {
        const int64_t t = frameTime(i % frames.size()) + 20000;
        EXPECT_EQ(snapshotIndex(reader, 0, t), expectedAt(t)) << t << " µs";
    }
    EXPECT_EQ(snapshotIndex(reader, 0, 0), frames.front().index);
    EXPECT_EQ(snapshotIndex(reader, 0, 60000000), frames.back().index) << "past the end";
    EXPECT_EQ(rdVEMediaSnapshotClose(reader), VE_RESULT_OK);
}

TEST_P(ProgramStream, ExportShowsEveryFrameInOrder) {
    vetest::TempDir dir;
    const int64_t length = frameTime(frames.size() - 1) + 40000;
    const std::vector<int> shown = exportIndices(source().path, length, kFps, dir.file("out.mp4"));
    ASSERT_EQ(int64_t(shown.size()), length / 40000);
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(shown[k], expectedAt(int64_t(k) * 40000)) << "output frame " << k;
}

// In the order of TestMedia::programStreams (named here so that listing the tests makes no media).
std::string programStreamName(const testing::TestParamInfo<int>& info) {
    static const char* const kNames[] = {"BFrames", "BFramesSound", "NoBFramesSound", "NoBFrames",
                                         "OpenFirstGop"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProgramStream, testing::Range(0, 5), programStreamName);

} // namespace

} // namespace FrameExactTest_cpp
