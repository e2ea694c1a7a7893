// Headless preview playback of a 2 s composition into a counting sink: frame order and rate, the
// play-finished callback, pause/continue/seek/stop, the play-head, and a storm of seeks.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/common/FrameSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class CountingSink : public ve::FrameSink {
public:
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = 160;
        h = 120;
    }
    void presentFrame(const uint8_t* bgra, int32_t w, int32_t h, int32_t stride, int64_t t) override {
        std::lock_guard<std::mutex> lock(mutex);
        times.push_back(t);
        lastWidth = w;
        lastHeight = h;
        // The grey of the pattern clip's left half tells which frame this is.
        lastGrey = bgra[(60 * stride) + (w / 4) * 4 + 1];
        changed.notify_all();
    }
    std::vector<int64_t> snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return times;
    }
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<int64_t> times;
    int lastGrey = -1;
    int lastWidth = 0, lastHeight = 0;
};

std::atomic<int> g_finished{0};
void onFinished(int32_t user) {
    EXPECT_EQ(user, 7);
    g_finished.fetch_add(1);
}

// Stands in for the sound device: takes the sound at the speed a device would play it.
std::atomic<int64_t> g_fakeFrames{0};
class FakeOutput : public ve::AudioOutput {
public:
    bool write(const float*, int frames) override {
        std::this_thread::sleep_for(std::chrono::microseconds(frames * 1000000LL / 48000));
        g_fakeFrames.fetch_add(frames);
        return true;
    }
    int64_t latency() override { return 0; }
    void flush() override {}
};
std::unique_ptr<ve::AudioOutput> noOutput() {
    return nullptr;
}
std::unique_ptr<ve::AudioOutput> fakeOutput() {
    return std::make_unique<FakeOutput>();
}

class PlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new vetest::TempDir();
        ASSERT_TRUE(vetest::makePatternClip(dir->file("pattern.mp4")));
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ve::setAudioOutputFactory(noOutput); // the wall clock, as on a machine without sound
        g_finished = 0;
        vv = rdVEVirtualVideoCreate();
        HSCENE scene = rdVECreateScene(0, 2000000);
        HMEDIA media = rdVESceneAddMedia(scene, dir->file("pattern.mp4").c_str());
        ASSERT_NE(media, nullptr);
        ASSERT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
        ASSERT_EQ(rdVESetPreviewPlayFinishCallback(vv, onFinished, 7), VE_RESULT_OK);
        ASSERT_EQ(rdVESetDisplayRatio(vv, 4.0f / 3.0f), VE_RESULT_OK);
        ASSERT_EQ(rdVESetPreviewWindowsHwnd(vv, &sink), VE_RESULT_OK);
        ASSERT_EQ(rdVEPreviewInit(vv), VE_RESULT_OK);
    }
    void TearDown() override {
        EXPECT_EQ(rdVEVirtualVideoDestory(vv), VE_RESULT_OK);
        ve::setAudioOutputFactory(nullptr);
    }
    bool waitFinished(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (g_finished.load() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return g_finished.load() > 0;
    }

    static vetest::TempDir* dir;
    HVIRTUALVIDEO vv = nullptr;
    CountingSink sink;
};
vetest::TempDir* PlaybackTest::dir = nullptr;

TEST_F(PlaybackTest, PlaysToTheEndInOrderAtTheFrameRate) {
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 2000000);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    // Poll the play-head as the program's timer does.
    int64_t previous = 0;
    bool monotonic = true;
    while (g_finished.load() == 0 && std::chrono::steady_clock::now() - started < 6s) {
        const int64_t now = rdVEGetCurrentPlaybackTime(vv);
        monotonic = monotonic && now >= previous;
        previous = now;
        std::this_thread::sleep_for(10ms);
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(g_finished.load(), 1);
    EXPECT_TRUE(monotonic);
    EXPECT_GE(elapsed, 1900ms);
    EXPECT_LE(elapsed, 3000ms);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 2000000);

    const std::vector<int64_t> times = sink.snapshot();
    ASSERT_GE(times.size(), 45u); // 60 at 30 frames per second; a slow machine drops some
    EXPECT_LE(times.size(), 61u);
    for (size_t i = 1; i < times.size(); ++i)
        ASSERT_GT(times[i], times[i - 1]);
    EXPECT_LT(times.front(), 40000);
    EXPECT_GT(times.back(), 1900000);

    // Exactly once per play to the end; a new play starts over from 0.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(g_finished.load(), 1);
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(rdVEGetCurrentPlaybackTime(vv), 1000000);
    ASSERT_EQ(rdVEPreviewStop(vv), VE_RESULT_OK);
}

TEST_F(PlaybackTest, PauseContinueSeekAndStop) {
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(rdVEPreviewPause(vv), VE_RESULT_OK);
    const int64_t paused = rdVEGetCurrentPlaybackTime(vv);
    EXPECT_GT(paused, 150000);
    EXPECT_LT(paused, 1500000);
    std::this_thread::sleep_for(100ms); // a frame being rendered may still arrive
    const size_t frames = sink.snapshot().size();
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), paused);
    EXPECT_EQ(sink.snapshot().size(), frames);

    ASSERT_EQ(rdVEPreviewConintue(vv), VE_RESULT_OK);
    std::this_thread::sleep_for(200ms);
    EXPECT_GT(rdVEGetCurrentPlaybackTime(vv), paused + 50000);

    // A seek while playing jumps and plays on from there.
    ASSERT_EQ(rdVEPreviewSeek(vv, 1500000), VE_RESULT_OK);
    EXPECT_GE(rdVEGetCurrentPlaybackTime(vv), 1500000);
    {
        std::unique_lock<std::mutex> lock(sink.mutex);
        EXPECT_TRUE(sink.changed.wait_for(lock, 2s, [&] { return sink.times.back() >= 1500000; }));
    }

    ASSERT_EQ(rdVEPreviewStop(vv), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 0);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(g_finished.load(), 0); // stopped before the end: no play-finished
    // A seek past the end is held at the end.
    ASSERT_EQ(rdVEPreviewSeek(vv, 99000000), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 2000000);
}

TEST_F(PlaybackTest, PausedSeekStormShowsTheLastSeekExactly) {
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreviewPause(vv), VE_RESULT_OK);
    int64_t target = 0;
    for (int i = 0; i < 60; ++i) {
        target = (i * 7919 % 50) * 40000 + 5000; // inside frame (i * 7919 mod 50)
        ASSERT_EQ(rdVEPreviewSeek(vv, target), VE_RESULT_OK);
    }
    const int expectedFrame = static_cast<int>(target / 40000);
    std::unique_lock<std::mutex> lock(sink.mutex);
    ASSERT_TRUE(
        sink.changed.wait_for(lock, 3s, [&] { return !sink.times.empty() && sink.times.back() == target; }));
    EXPECT_LT(sink.times.size(), 60u); // coalesced, not one frame per seek
    EXPECT_NEAR(sink.lastGrey, vetest::PatternClip::leftGrey(expectedFrame), 3);
    lock.unlock();
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), target);
}

TEST_F(PlaybackTest, FramesTakeTheDisplayRatioInsideTheSinkSize) {
    ASSERT_EQ(rdVEPreviewSeek(vv, 400000), VE_RESULT_OK);
    {
        std::unique_lock<std::mutex> lock(sink.mutex);
        ASSERT_TRUE(sink.changed.wait_for(
            lock, 2s, [&] { return !sink.times.empty() && sink.times.back() == 400000; }));
        EXPECT_EQ(sink.lastWidth, 160);
        EXPECT_EQ(sink.lastHeight, 120);
    }
    // A wider ratio makes the frame lower; the change shows at once on a still preview.
    ASSERT_EQ(rdVESetDisplayRatio(vv, 2.0f), VE_RESULT_OK);
    std::unique_lock<std::mutex> lock(sink.mutex);
    ASSERT_TRUE(sink.changed.wait_for(lock, 2s, [&] { return sink.lastHeight == 80; }));
    EXPECT_EQ(sink.lastWidth, 160);
    EXPECT_EQ(sink.times.back(), 400000);
    lock.unlock();
    EXPECT_EQ(rdVESetDisplayRatio(vv, 0.0f), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetVolume(vv, 1.5), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEPreviewPause(nullptr), VE_ERROR_INVALID_HANDLE);
}

TEST_F(PlaybackTest, SoundDeviceDrivesTheClock) {
    // A new virtual video whose player opens the fake device.
    ve::setAudioOutputFactory(fakeOutput);
    HVIRTUALVIDEO audio = rdVEVirtualVideoCreate();
    ASSERT_NE(rdVEAddAudioMedia(audio, dir->file("pattern.mp4").c_str(), 1.0, 0, 1000000, 0, 0), nullptr);
    ASSERT_EQ(rdVEPreviewInit(audio), VE_RESULT_OK);
    ASSERT_EQ(rdVESetPreviewPlayFinishCallback(audio, onFinished, 7), VE_RESULT_OK);
    g_fakeFrames = 0;
    ASSERT_EQ(rdVEPreview(audio), VE_RESULT_OK);
    EXPECT_TRUE(waitFinished(4s));
    EXPECT_GE(g_fakeFrames.load(), 48000 - 1024);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(g_finished.load(), 1);
    EXPECT_EQ(rdVEVirtualVideoDestory(audio), VE_RESULT_OK);
}

HVIRTUALVIDEO g_selfDestroying = nullptr;
std::atomic<int> g_destroyResult{0};
void destroyOnFinish(int32_t) {
    g_destroyResult = rdVEVirtualVideoDestory(g_selfDestroying);
}

TEST(PlaybackEnd, FinishCallbackMayDestroyItsVirtualVideo) {
    ve::setAudioOutputFactory(noOutput);
    vetest::TempDir dir;
    ASSERT_TRUE(vetest::makePicture(dir.file("still.png"), 32, 24));
    g_selfDestroying = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, 200000);
    ASSERT_NE(rdVESceneAddMedia(scene, dir.file("still.png").c_str()), nullptr);
    ASSERT_EQ(rdVEAddScene(g_selfDestroying, scene), VE_RESULT_OK);
    CountingSink sink;
    ASSERT_EQ(rdVESetPreviewWindowsHwnd(g_selfDestroying, &sink), VE_RESULT_OK);
    ASSERT_EQ(rdVESetPreviewPlayFinishCallback(g_selfDestroying, destroyOnFinish, 0), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreview(g_selfDestroying), VE_RESULT_OK);
    for (int i = 0; i < 300 && g_destroyResult.load() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(g_destroyResult.load(), VE_RESULT_OK);
    EXPECT_EQ(rdVEPreview(g_selfDestroying), VE_ERROR_INVALID_HANDLE);
    std::this_thread::sleep_for(100ms); // the player is joined by then; nothing calls the sink
    ve::setAudioOutputFactory(nullptr);
}

} // namespace
