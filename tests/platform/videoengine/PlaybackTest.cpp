// Headless preview playback of a 2 s composition into a counting sink, on a clock moved by hand:
// frame order and times, the play-finished callback, pause/continue/seek/stop, the play-head, a
// storm of seeks, and the sound device leading the clock. Nothing sleeps on the wall clock: the test
// moves the clock and waits for the player to have done what is due by then.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/common/FrameSink.h"
#include "videoengine/preview/Player.h"
#include "videoengine/preview/PlayerClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PlaybackTest_cpp {

namespace {

using namespace std::chrono_literals;

// Generous limits on waiting for the player's threads; they bound a hung test, they time nothing.
constexpr auto kLongWait = 20s;

class CountingSink : public ve::FrameSink {
public:
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = 160;
        h = 120;
        // Asked once per frame, just before it is rendered: a slow machine's render time.
        if (const int64_t cost = renderCost.load())
            advanceClock(cost);
        // A decoder slower than the frame rate: the frames the clips decoded since the last ask
        // (for the frame rendered before and read ahead) cost their time on the clock.
        if (const int64_t perFrame = clockNow() < decodeUntil.load() ? decodeCost.load() : 0) {
            const ve::Player* player = decodingPlayer.load();
            const int64_t decoded = player ? player->decodedFrames() : 0;
            const int64_t before = decodedBefore.exchange(decoded);
            if (before >= 0 && decoded > before)
                advanceClock((decoded - before) * perFrame);
        }
    }
    void presentFrame(const uint8_t* bgra, int32_t w, int32_t h, int32_t stride, int64_t t) override {
        std::lock_guard<std::mutex> lock(mutex);
        times.push_back(t);
        shownAt.push_back(clockNow());
        lastWidth = w;
        lastHeight = h;
        // The grey of the pattern clip's left half tells which frame this is.
        lastGrey = bgra[(60 * stride) + (w / 4) * 4 + 1];
        greys.push_back(lastGrey);
        changed.notify_all();
    }
    std::vector<int64_t> snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return times;
    }
    // µs of the play clock at which each frame was shown, in the order of times.
    std::vector<int64_t> clockSnapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return shownAt;
    }
    // Waits until n frames came; false when they did not.
    bool waitForCount(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kLongWait, [&] { return times.size() >= n; });
    }
    // Waits until a frame after the first `count` shows timeline time t; false when none came.
    bool waitForAfter(size_t count, int64_t t) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kLongWait, [&] { return times.size() > count && times.back() == t; });
    }
    // Waits until a frame shows timeline time t; false when none came.
    bool waitFor(int64_t t) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kLongWait, [&] { return !times.empty() && times.back() == t; });
    }
    static void advanceClock(int64_t us);
    static int64_t clockNow();
    std::atomic<int64_t> renderCost{0};                     // µs of the clock each frame takes to render
    std::atomic<int64_t> decodeCost{0};                     // µs of the clock each decoded frame takes
    std::atomic<int64_t> decodeUntil{INT64_MAX};            // µs of the clock from which decoding is free
    std::atomic<const ve::Player*> decodingPlayer{nullptr}; // whose decoded frames cost decodeCost
    mutable std::atomic<int64_t> decodedBefore{-1};
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<int64_t> times;
    std::vector<int64_t> shownAt;
    int lastGrey = -1;
    std::vector<int> greys; // of every frame shown, in order
    int lastWidth = 0, lastHeight = 0;
};

// A clock that moves only when the test moves it. settle() waits until a player thread has done all
// that was due and waits for a later moment on this clock.
class ManualClock : public ve::PlayerClock {
public:
    int64_t now() const override { return m_now.load(); }
    void waitFor(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t us) override {
        if (us <= 0)
            return;
        {
            std::lock_guard<std::mutex> state(m_stateMutex);
            m_parkedStep = m_step;
            ++m_waiting;
            m_parked.notify_all();
        }
        wake.wait(lock); // woken by the player's own changes or by advance()
        std::lock_guard<std::mutex> state(m_stateMutex);
        --m_waiting;
    }
    void addListener(const void* owner, std::function<void()> moved) override {
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        m_listeners[owner] = std::move(moved);
    }
    void removeListener(const void* owner) override {
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        m_listeners.erase(owner);
    }

    // Moves the clock to `to` µs (never back) and wakes the players.
    void advanceTo(int64_t to) {
        {
            std::lock_guard<std::mutex> state(m_stateMutex);
            m_now.store(std::max(m_now.load(), to));
            ++m_step;
        }
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        for (auto& [owner, moved] : m_listeners)
            moved();
    }
    // True once a thread waits on the clock after its latest move.
    bool settle(std::chrono::milliseconds limit = kLongWait) {
        std::unique_lock<std::mutex> state(m_stateMutex);
        return m_parked.wait_for(state, limit, [&] { return m_parkedStep == m_step; });
    }

    // True once `threads` threads wait on the clock at the same time.
    bool waitUntilWaiting(int threads) {
        std::unique_lock<std::mutex> state(m_stateMutex);
        return m_parked.wait_for(state, kLongWait, [&] { return m_waiting >= threads; });
    }

private:
    std::atomic<int64_t> m_now{0};
    std::mutex m_stateMutex;
    std::condition_variable m_parked;
    uint64_t m_step = 0, m_parkedStep = ~uint64_t(0);
    int m_waiting = 0;
    std::mutex m_listenerMutex;
    std::map<const void*, std::function<void()>> m_listeners;
};
std::shared_ptr<ManualClock> g_clock;

void CountingSink::advanceClock(int64_t us) {
    g_clock->advanceTo(g_clock->now() + us);
}

int64_t CountingSink::clockNow() {
    return g_clock ? g_clock->now() : 0;
}

std::mutex g_finishMutex;
std::condition_variable g_finishChanged;
int g_finished = 0;
void onFinished(int32_t user) {
    EXPECT_EQ(user, 7);
    std::lock_guard<std::mutex> lock(g_finishMutex);
    ++g_finished;
    g_finishChanged.notify_all();
}
int finishedCount() {
    std::lock_guard<std::mutex> lock(g_finishMutex);
    return g_finished;
}
bool waitFinished(int count = 1) {
    std::unique_lock<std::mutex> lock(g_finishMutex);
    return g_finishChanged.wait_for(lock, kLongWait, [&] { return g_finished >= count; });
}

// Stands in for the sound device: what it takes is heard at once, so writing moves the clock on by
// the length of the sound (a real device blocks for as long).
std::atomic<int64_t> g_fakeFrames{0};
class FakeOutput : public ve::AudioOutput {
public:
    bool write(const float*, int frames) override {
        g_fakeFrames.fetch_add(frames);
        g_clock->advanceTo(g_clock->now() + frames * 1000000LL / 48000);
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

// Frame k of a play segment is due k / 30 s after its start, to the nearest µs.
int64_t frameTime(int64_t k) {
    return (k * 1000000 + 15) / 30;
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
        ve::setAudioOutputFactory(noOutput); // the clock leads, as on a machine without sound
        g_clock = std::make_shared<ManualClock>();
        ve::setPlayerClockFactory([] { return g_clock; });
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
        // Setting the ratio refreshes the still preview: its frame comes first, before any play.
        ASSERT_TRUE(sink.waitFor(0));
        std::lock_guard<std::mutex> lock(sink.mutex);
        sink.times.clear();
        sink.greys.clear();
    }
    void TearDown() override {
        EXPECT_EQ(rdVEVirtualVideoDestory(vv), VE_RESULT_OK);
        ve::setAudioOutputFactory(nullptr);
        ve::setPlayerClockFactory(nullptr);
        g_clock.reset();
    }
    // Plays on frame by frame from clock time `from` until `to`: the clock stops at each frame's
    // time (frames k of a segment that started at clock `from`), and the frame must be shown.
    void playFrames(int64_t from, int64_t to, int64_t segmentStart) {
        for (int64_t k = 1; from + frameTime(k) <= to; ++k) {
            g_clock->advanceTo(from + frameTime(k));
            ASSERT_TRUE(sink.waitFor(segmentStart + frameTime(k))) << "frame " << k;
            ASSERT_TRUE(g_clock->settle());
        }
    }

    static vetest::TempDir* dir;
    HVIRTUALVIDEO vv = nullptr;
    CountingSink sink;
};
vetest::TempDir* PlaybackTest::dir = nullptr;

TEST_F(PlaybackTest, PlaysToTheEndInOrderAtTheFrameRate) {
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 2000000);
    // The grid a play renders on: 30 a second until the project's rate is set, then that rate.
    struct Rate {
        double fps; // 0: not set
        size_t frames;
    };
    for (const Rate rate : {Rate{0, 60}, Rate{25, 50}, Rate{29.97, 60}, Rate{30, 60}}) {
        SCOPED_TRACE(rate.fps);
        if (rate.fps > 0) {
            ASSERT_EQ(rdVESetPreviewFPS(vv, rate.fps), VE_RESULT_OK);
        }
        const double fps = rate.fps > 0 ? rate.fps : 30;
        // The export's frame times: an NTSC rate is the exact fraction (30000 / 1001).
        const double exact = fps == 29.97 ? 30000.0 / 1001 : fps;
        const auto at = [&](int64_t k) { return std::llround(double(k) * 1e6 / exact); };
        {
            std::lock_guard<std::mutex> lock(sink.mutex);
            sink.times.clear();
            sink.greys.clear();
        }
        const int finishedBefore = finishedCount();
        ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
        ASSERT_TRUE(sink.waitFor(0));
        ASSERT_TRUE(g_clock->settle());
        const int64_t origin = g_clock->now();
        // Step through the play as the program's timer polls the play-head.
        int64_t previous = 0;
        for (int64_t k = 1; at(k) < 2000000; ++k) {
            g_clock->advanceTo(origin + at(k));
            ASSERT_TRUE(sink.waitFor(at(k))) << k;
            ASSERT_TRUE(g_clock->settle());
            const int64_t now = rdVEGetCurrentPlaybackTime(vv);
            EXPECT_GE(now, previous);
            EXPECT_EQ(now, at(k));
            previous = now;
        }
        EXPECT_EQ(finishedCount(), finishedBefore);
        g_clock->advanceTo(origin + 2000000);
        ASSERT_TRUE(waitFinished(finishedBefore + 1));
        EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 2000000);

        // Every frame of the grid once, in order, at its time, none dropped.
        const std::vector<int64_t> times = sink.snapshot();
        ASSERT_EQ(times.size(), rate.frames);
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(times[i], at(static_cast<int64_t>(i))) << i;
        EXPECT_NEAR(sink.lastGrey, vetest::PatternClip::leftGrey(49), 3); // the 25 fps clip's last frame
        const std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->roughRenders(), 0) << "a play that kept up skipped the loop filter";
    }
    for (const double refused : {0.0, 0.5, 121.0, std::nan("")})
        EXPECT_EQ(rdVESetPreviewFPS(vv, refused), VE_ERROR_INVALID_ARGUMENT) << refused;
    EXPECT_EQ(rdVESetPreviewFPS(nullptr, 25), VE_ERROR_INVALID_HANDLE);

    // Exactly once per play to the end; a new play starts over from 0.
    const int finished = finishedCount();
    g_clock->advanceTo(g_clock->now() + 1000000);
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitFor(0));
    EXPECT_EQ(finishedCount(), finished);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 0);
    ASSERT_EQ(rdVEPreviewStop(vv), VE_RESULT_OK);
}

TEST_F(PlaybackTest, FallingBehindShowsIncreasingFramesAndDecodesForward) {
    // Each frame takes 2.4 frame periods to render: the player must leave frames out. It does so
    // by asking later frames only, so the clip decodes straight on (the frames it shows still go up
    // steadily), and it shows each frame it keeps at that frame's own time.
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitFor(0));
    const std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
    ASSERT_NE(player, nullptr);
    const int64_t seeksAtStart = player->sourceSeeks();
    sink.renderCost = 80000;
    // The clock also moves on by itself, a frame at a time, as a wall clock does while waiting.
    const auto start = std::chrono::steady_clock::now();
    while (finishedCount() == 0) {
        g_clock->advanceTo(g_clock->now() + frameTime(1));
        // Until the player waits for a later moment (or the play ended meanwhile).
        while (!g_clock->settle(10ms) && finishedCount() == 0)
            ASSERT_LT(std::chrono::steady_clock::now() - start, kLongWait);
    }
    EXPECT_EQ(finishedCount(), 1);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 2000000);
    EXPECT_EQ(player->sourceSeeks(), seeksAtStart) << "a clip went back to a key frame";

    const std::vector<int64_t> times = sink.snapshot();
    ASSERT_GE(times.size(), 2u);
    EXPECT_LT(times.size(), 40u) << "frames were left out";
    int64_t largestStep = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        ASSERT_GT(times[i], times[i - 1]) << i;
        const int64_t k = (times[i] * 30 + 500000) / 1000000; // frame k of the play
        EXPECT_EQ(times[i], frameTime(k)) << "a frame shown at its own time";
        largestStep = std::max(largestStep, times[i] - times[i - 1]);
    }
    // Steady: never a third of a second without a new frame (each render costs 2.4 frames, and
    // this clock also moves on by itself while the frames render).
    EXPECT_LE(largestStep, frameTime(10));
}

TEST_F(PlaybackTest, PauseContinueSeekAndStop) {
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitFor(0));
    ASSERT_TRUE(g_clock->settle());
    playFrames(0, 300000, 0);
    ASSERT_EQ(rdVEPreviewPause(vv), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 300000);
    const size_t frames = sink.snapshot().size();
    EXPECT_EQ(frames, 10u); // 0 … 0.3 s

    // Paused, time passing shows nothing new and the play-head stays; a refresh shows its frame.
    g_clock->advanceTo(550000);
    ASSERT_EQ(rdVEPreviewRefresh(vv), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitForCount(frames + 1));
    EXPECT_EQ(sink.snapshot().size(), frames + 1); // only the refreshed frame came
    EXPECT_EQ(sink.snapshot().back(), 300000);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 300000);

    // Continuing plays on from the pause: frames of the new segment from 0.3 s.
    ASSERT_EQ(rdVEPreviewConintue(vv), VE_RESULT_OK);
    ASSERT_TRUE(g_clock->settle());
    playFrames(550000, 750000, 300000);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 500000);

    // A seek while playing jumps and plays on from there.
    ASSERT_EQ(rdVEPreviewSeek(vv, 1500000), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 1500000);
    ASSERT_TRUE(sink.waitFor(1500000));
    ASSERT_TRUE(g_clock->settle());
    playFrames(750000, 850000, 1500000);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 1600000);

    ASSERT_EQ(rdVEPreviewStop(vv), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 0);
    // Stopped before the end: no play-finished, however long it stands.
    g_clock->advanceTo(5000000);
    ASSERT_EQ(rdVEPreviewSeek(vv, 99000000), VE_RESULT_OK); // held at the end
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), 2000000);
    ASSERT_TRUE(sink.waitFor(2000000));
    EXPECT_EQ(finishedCount(), 0);
}

// Play after a pause on a play's frame goes on from where the clip's decoder stands (a few frames
// past the paused one, read ahead): the paused picture stays until the play reaches that frame, and
// nothing is decoded again from the key frame. Paused in the clip's second group of pictures (the
// first one's pictures are kept from the paused start, and a play from them needs no decoder).
// A pause followed by a paused seek or refresh plays on from the play-head as ever.
TEST_F(PlaybackTest, PlayAfterPauseGoesOnWhereTheDecoderStandsWithoutASeek) {
    const std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
    ASSERT_TRUE(player);
    const auto waitIdle = [&] {
        const auto deadline = std::chrono::steady_clock::now() + kLongWait;
        while (!player->idle() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return player->idle();
    };
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitFor(0));
    ASSERT_TRUE(g_clock->settle());
    playFrames(0, 1300000, 0);
    ASSERT_EQ(rdVEPreviewPause(vv), VE_RESULT_OK);
    const int64_t paused = frameTime(39);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), paused) << "the play-head is the frame on screen";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(player->decodeOnAsked(), 1) << "the clips were not asked to decode on while paused";
    const int64_t seeks = player->sourceSeeks();
    const size_t shownBefore = sink.snapshot().size();

    g_clock->advanceTo(3000000);
    ASSERT_EQ(rdVEPreviewConintue(vv), VE_RESULT_OK);
    ASSERT_TRUE(g_clock->settle());
    for (int64_t k = 1; k <= 12; ++k) {
        g_clock->advanceTo(3000000 + frameTime(k));
        ASSERT_TRUE(g_clock->settle()) << "frame " << k;
    }
    ASSERT_TRUE(sink.waitFor(paused + frameTime(12)));
    EXPECT_EQ(player->sourceSeeks(), seeks) << "Play after Pause decoded from the key frame again";
    const std::vector<int64_t> times = sink.snapshot();
    ASSERT_GT(times.size(), shownBefore);
    // On from a frame past the paused one, within the reach of a resumed play, in order.
    EXPECT_GT(times[shownBefore], paused);
    EXPECT_LE(times[shownBefore], paused + ve::Player::kResumeReachUs);
    for (size_t i = shownBefore + 1; i < times.size(); ++i)
        EXPECT_GT(times[i], times[i - 1]) << i;
    {
        // The picture shown is the clip's frame of the play-head's time (25 fps clip).
        std::lock_guard<std::mutex> lock(sink.mutex);
        EXPECT_NEAR(sink.lastGrey,
                    vetest::PatternClip::leftGrey(int((paused + frameTime(12)) * 25 / 1000000)), 3);
    }

    // Paused again, then a refresh of the paused frame: the next play starts at the play-head.
    ASSERT_EQ(rdVEPreviewPause(vv), VE_RESULT_OK);
    const int64_t again = rdVEGetCurrentPlaybackTime(vv);
    ASSERT_EQ(rdVEPreviewRefresh(vv), VE_RESULT_OK);
    ASSERT_TRUE(waitIdle());
    const size_t refreshed = sink.snapshot().size();
    g_clock->advanceTo(5000000);
    ASSERT_EQ(rdVEPreviewConintue(vv), VE_RESULT_OK);
    ASSERT_TRUE(g_clock->settle());
    g_clock->advanceTo(5000000 + frameTime(1));
    ASSERT_TRUE(sink.waitFor(again + frameTime(1)));
    const std::vector<int64_t> after = sink.snapshot();
    ASSERT_GT(after.size(), refreshed);
    EXPECT_EQ(after[refreshed], again) << "the play after a refresh starts at its play-head";
    ASSERT_EQ(rdVEPreviewStop(vv), VE_RESULT_OK);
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
    // Idle means the sink already holds the last seek's frame: no waiting on the sink for it.
    const std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
    ASSERT_TRUE(player);
    const auto deadline = std::chrono::steady_clock::now() + kLongWait;
    while (!player->idle() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(player->idle());
    std::lock_guard<std::mutex> lock(sink.mutex);
    ASSERT_FALSE(sink.times.empty());
    EXPECT_EQ(sink.times.back(), target);
    EXPECT_LT(sink.times.size(), 60u); // coalesced, not one frame per seek
    EXPECT_NEAR(sink.lastGrey, vetest::PatternClip::leftGrey(expectedFrame), 3);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), target);
}

// A dragged play head (paused) is shown at once with a frame the clip has at hand, here the key
// frame before it (the pattern clip has one every 25 frames); once the drag rests the exact frame
// follows without another seek. An exact seek shows the exact frame straight away.
TEST_F(PlaybackTest, ADragSeekShowsAFrameAtHandThenTheExactOneWhenItRests) {
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreviewPause(vv), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreviewSeek(vv, 5000), VE_RESULT_OK); // the decoder stands at frame 0
    ASSERT_TRUE(sink.waitFor(5000));
    const int64_t target = 40 * 40000 + 5000; // inside frame 40
    size_t shown = sink.snapshot().size();
    ASSERT_EQ(rdVEPreviewSeekNearest(vv, target), VE_RESULT_OK);
    const auto shows = [](int grey, int frame) {
        return std::abs(grey - vetest::PatternClip::leftGrey(frame)) < 3;
    };
    {
        std::unique_lock<std::mutex> lock(sink.mutex);
        ASSERT_TRUE(sink.changed.wait_for(lock, kLongWait, [&] {
            return sink.times.size() > shown && sink.times.back() == target && shows(sink.greys.back(), 40);
        })) << "the exact frame follows without another seek";
        std::vector<int> atTarget; // the frames shown for the target, in order
        for (size_t i = shown; i < sink.times.size(); ++i)
            if (sink.times[i] == target)
                atTarget.push_back(sink.greys[i]);
        ASSERT_GE(atTarget.size(), 2u);
        // A frame at hand, not the exact one: the key frame's (its time in the index may lie a
        // frame after it), or, where the paused look's walk had reached the end of the first group
        // (frame 24) before the drag came, the frame the decoder reaches on from there
        // (kNearestReachUs, five frames), which lies nearer.
        bool atHand = false;
        for (int frame = 25; frame <= 29; ++frame)
            atHand = atHand || shows(atTarget.front(), frame);
        EXPECT_TRUE(atHand) << atTarget.front();
    }
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(vv), target);
    // A drag back, then the release's exact seek.
    const int64_t back = 12 * 40000 + 5000;
    shown = sink.snapshot().size();
    ASSERT_EQ(rdVEPreviewSeekNearest(vv, back), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitForCount(shown + 1));
    ASSERT_EQ(rdVEPreviewSeek(vv, back), VE_RESULT_OK);
    {
        std::unique_lock<std::mutex> lock(sink.mutex);
        ASSERT_TRUE(sink.changed.wait_for(lock, kLongWait, [&] {
            return sink.times.size() > shown && sink.times.back() == back && shows(sink.greys.back(), 12);
        }));
    }
    const size_t settled = sink.snapshot().size();
    // Idle: nothing asked is still on its way, no stand-in waits for its exact frame.
    const std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
    ASSERT_TRUE(player);
    const auto deadline = std::chrono::steady_clock::now() + kLongWait;
    while (!player->idle() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(player->idle());
    // The frame at hand for the drag back may be the exact one already: the paused look at frame 0
    // kept the pictures its decoder went on to (when the machine let it get that far before the
    // drag), so the release's exact seek draws that same picture again. Nothing else may follow
    // it: no stand-in, no picture of an earlier ask.
    std::lock_guard<std::mutex> lock(sink.mutex);
    for (size_t i = settled; i < sink.times.size(); ++i) {
        EXPECT_EQ(sink.times[i], back) << "nothing but the exact frame is drawn after it (frame " << i << ")";
        EXPECT_TRUE(shows(sink.greys[i], 12)) << "frame " << i << " grey " << sink.greys[i];
    }
}

TEST_F(PlaybackTest, TheEndShowsTheLastFrame) {
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreviewPause(vv), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreviewSeek(vv, 2000000), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitFor(2000000));
    std::lock_guard<std::mutex> lock(sink.mutex);
    EXPECT_NEAR(sink.lastGrey, vetest::PatternClip::leftGrey(49), 3) << "the clip's last frame, not black";
}

TEST_F(PlaybackTest, FramesTakeTheDisplayRatioInsideTheSinkSize) {
    ASSERT_EQ(rdVEPreviewSeek(vv, 400000), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitFor(400000));
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        EXPECT_EQ(sink.lastWidth, 160);
        EXPECT_EQ(sink.lastHeight, 120);
    }
    // A wider ratio makes the frame lower; the change shows at once on a still preview.
    ASSERT_EQ(rdVESetDisplayRatio(vv, 2.0f), VE_RESULT_OK);
    std::unique_lock<std::mutex> lock(sink.mutex);
    ASSERT_TRUE(sink.changed.wait_for(lock, kLongWait, [&] { return sink.lastHeight == 80; }));
    EXPECT_EQ(sink.lastWidth, 160);
    EXPECT_EQ(sink.times.back(), 400000);
    lock.unlock();
    EXPECT_EQ(rdVESetDisplayRatio(vv, 0.0f), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetVolume(vv, 1.5), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEPreviewPause(nullptr), VE_ERROR_INVALID_HANDLE);
}

TEST_F(PlaybackTest, SoundDeviceDrivesTheClock) {
    // A new virtual video whose player opens the fake device; only the sound moves the clock, so the
    // play ends exactly when a second of sound has been taken.
    ve::setAudioOutputFactory(fakeOutput);
    HVIRTUALVIDEO audio = rdVEVirtualVideoCreate();
    ASSERT_NE(rdVEAddAudioMedia(audio, dir->file("pattern.mp4").c_str(), 1.0, 0, 1000000, 0, 0), nullptr);
    ASSERT_EQ(rdVEPreviewInit(audio), VE_RESULT_OK);
    ASSERT_EQ(rdVESetPreviewPlayFinishCallback(audio, onFinished, 7), VE_RESULT_OK);
    g_fakeFrames = 0;
    ASSERT_EQ(rdVEPreview(audio), VE_RESULT_OK);
    // The quiet start waits 40 ms of the clock before any sound; once both threads wait (the
    // video thread for its next frame), the test moves the clock past that.
    ASSERT_TRUE(g_clock->waitUntilWaiting(2));
    g_clock->advanceTo(g_clock->now() + 40000);
    ASSERT_TRUE(waitFinished()) << g_fakeFrames.load() << " frames, clock " << g_clock->now()
                                << ", play-head " << rdVEGetCurrentPlaybackTime(audio);
    EXPECT_GE(g_fakeFrames.load(), 48000 - 1024);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(audio), 1000000);
    EXPECT_EQ(rdVEVirtualVideoDestory(audio), VE_RESULT_OK); // joins the player's threads
    EXPECT_EQ(finishedCount(), 1);
}

// A device that plays nothing of what it is given until the test starts it (a server filling its
// prebuffer, a busy mixer): its latency is all that was written until then, and a write waits once
// 200 ms are queued, until the test starts it (then once 400 ms wait, as a full device does) or
// closes it.
struct HeldDevice {
    std::mutex mutex;
    std::condition_variable changed;
    int64_t writtenFrames = 0;
    int64_t writtenUs = 0;  // of them
    int64_t startedAt = -1; // µs of the test's clock when it started playing
    bool closing = false;
    bool blocked = false; // a write waits for the device to start
};
HeldDevice* g_held = nullptr;
class HeldOutput : public ve::AudioOutput {
public:
    bool write(const float*, int frames) override {
        std::unique_lock<std::mutex> lock(g_held->mutex);
        g_held->writtenFrames += frames;
        g_held->writtenUs = g_held->writtenFrames * 1000000LL / 48000;
        g_held->blocked = g_held->startedAt < 0 && g_held->writtenUs >= 200000;
        g_held->changed.notify_all();
        g_held->changed.wait(lock, [] {
            if (g_held->closing)
                return true;
            if (g_held->startedAt < 0)
                return !g_held->blocked;
            return g_held->writtenUs - (g_clock->now() - g_held->startedAt) < 400000;
        });
        return true;
    }
    int64_t latency() override {
        std::lock_guard<std::mutex> lock(g_held->mutex);
        if (g_held->startedAt < 0)
            return g_held->writtenUs;
        return std::max<int64_t>(0, g_held->writtenUs - (g_clock->now() - g_held->startedAt));
    }
    void flush() override {
        std::lock_guard<std::mutex> lock(g_held->mutex);
        g_held->writtenFrames = 0;
        g_held->writtenUs = 0;
    }
};
std::unique_ptr<ve::AudioOutput> heldOutput() {
    return std::make_unique<HeldOutput>();
}

// The first picture of a play comes with its sound: while the device has played nothing (its
// queue filled, the writer waiting), no picture of the play is shown and the clock stands at the
// play's start; once the device plays, the first picture comes.
TEST_F(PlaybackTest, APlaysFirstPictureWaitsUntilItsSoundIsHeard) {
    HeldDevice device;
    CountingSink own;
    g_held = &device;
    ve::setAudioOutputFactory(heldOutput);
    HVIRTUALVIDEO played = rdVEVirtualVideoCreate();
    // Whatever fails, the writer is let go and the player's threads end before the device goes.
    struct Closer {
        HeldDevice& device;
        HVIRTUALVIDEO& vv;
        ~Closer() {
            {
                std::lock_guard<std::mutex> lock(device.mutex);
                device.closing = true;
                device.changed.notify_all();
            }
            if (vv)
                EXPECT_EQ(rdVEVirtualVideoDestory(vv), VE_RESULT_OK);
            g_held = nullptr;
        }
    } closer{device, played};
    HSCENE scene = rdVECreateScene(0, 2000000);
    ASSERT_NE(rdVESceneAddMedia(scene, dir->file("pattern.mp4").c_str()), nullptr);
    ASSERT_EQ(rdVEAddScene(played, scene), VE_RESULT_OK);
    ASSERT_EQ(rdVESetPreviewWindowsHwnd(played, &own), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreviewInit(played), VE_RESULT_OK);
    const std::shared_ptr<ve::Player> player = ve::playerOf(played, false);
    ASSERT_TRUE(player);
    ASSERT_EQ(rdVEPreviewSeek(played, 400000), VE_RESULT_OK);
    ASSERT_TRUE(own.waitFor(400000)); // the paused picture of the play-head
    const size_t before = own.snapshot().size();

    ASSERT_EQ(rdVEPreview(played), VE_RESULT_OK);
    // The quiet start waits 40 ms of the clock before any sound.
    ASSERT_TRUE(g_clock->waitUntilWaiting(2));
    g_clock->advanceTo(g_clock->now() + 40000);
    {
        std::unique_lock<std::mutex> lock(device.mutex);
        ASSERT_TRUE(device.changed.wait_for(lock, kLongWait, [&] { return device.blocked; }));
    }
    // The writer waits for the device; the video thread waits on the clock (for the sound, or
    // with the first picture shown, for the next one).
    ASSERT_TRUE(g_clock->waitUntilWaiting(1));
    EXPECT_EQ(own.snapshot().size(), before) << "a picture of the play came before its sound";
    EXPECT_EQ(player->playClock(), 400000) << "the clock moved before the sound";

    // The device plays: 10 ms of sound heard by the next write.
    {
        std::lock_guard<std::mutex> lock(device.mutex);
        device.startedAt = g_clock->now();
    }
    g_clock->advanceTo(g_clock->now() + 10000);
    {
        std::lock_guard<std::mutex> lock(device.mutex);
        device.changed.notify_all();
    }
    ASSERT_TRUE(own.waitForCount(before + 1));
    EXPECT_EQ(own.snapshot()[before], 400000) << "the play's first picture";
}

HVIRTUALVIDEO g_selfDestroying = nullptr;
int32_t g_destroyResult = 0;
// Counts the calls that reach it once its virtual video is destroyed (none may).
class DestroyedVideoSink : public CountingSink {
public:
    void preferredSize(int32_t& w, int32_t& h) const override {
        if (gone)
            ++callsAfterGone;
        CountingSink::preferredSize(w, h);
    }
    void presentFrame(const uint8_t* bgra, int32_t w, int32_t h, int32_t stride, int64_t t) override {
        if (gone)
            ++callsAfterGone;
        CountingSink::presentFrame(bgra, w, h, stride, t);
    }
    std::atomic<bool> gone{false};
    mutable std::atomic<int> callsAfterGone{0};
};
DestroyedVideoSink* g_destroyedVideoSink = nullptr;
void destroyOnFinish(int32_t) {
    const int32_t result = rdVEVirtualVideoDestory(g_selfDestroying);
    if (g_destroyedVideoSink)
        g_destroyedVideoSink->gone = true;
    std::lock_guard<std::mutex> lock(g_finishMutex);
    g_destroyResult = result;
    g_finishChanged.notify_all();
}

// A play of a 4 s clip (30 frames per second, a key frame every second) whose decoding costs
// `slowUs` of the clock per decoded frame until the clock reaches `slowUntil` (then nothing), on a
// clock that also moves on by itself a frame at a time, as a wall clock does while waiting.
struct SlowPlay {
    std::vector<int64_t> times, shownAt; // each frame shown, and the clock when it was shown
    int64_t seeks = 0, seeksBack = 0, keyJumps = 0;
    int64_t roughRenders = 0; // renders whose clips decoded without the loop filter
    bool lastRough = false;   // the play's last render did
    // Paused at a moment of the clock (playSlowly's pauseAt): whether the play was rough then, the
    // play's clock and the frame on screen just before the pause, the play-head after it, whether
    // the frame of the play-head is on screen after the pause and whether one was drawn for it.
    bool roughAtPause = false, pausedShown = false, pausedRedrawn = false;
    int64_t clockAtPause = -1, shownAtPause = -1, pausedAt = -1;
    // Played again after that pause (playSlowly's resume), the decoder free: the play-head the Play
    // starts from, the first new frame and the clip's seeks meanwhile.
    int64_t resumedFrom = -1, firstResumed = -1, resumeSeeks = -1;
};

// bFrames: the clip has two B-frames nothing refers to between each two references (frames 3k + 1
// and 3k + 2), which a play behind its clock decodes without the loop filter; the pause then waits
// until such a frame is on screen.
void playSlowly(int64_t slowUs, int64_t slowUntil, SlowPlay& out, int keyEvery = 30, int64_t pauseAt = -1,
                bool bFrames = false, bool resume = false) {
    ve::setAudioOutputFactory(noOutput);
    g_clock = std::make_shared<ManualClock>();
    ve::setPlayerClockFactory([] { return g_clock; });
    g_finished = 0;
    vetest::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    std::vector<std::string> args{
        "-f",      "lavfi",     "-i", "testsrc2=s=160x120:r=30:d=4", "-c:v",     "libx264",
        "-preset", "ultrafast", "-g", std::to_string(keyEvery),      "-pix_fmt", "yuv420p"};
    if (bFrames)
        args.insert(args.end(), {"-bf", "2", "-x264-params", "b-pyramid=none:b-adapt=0:scenecut=0"});
    args.push_back(clip);
    ASSERT_TRUE(vetest::runFfmpeg(args));
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, 4000000);
    ASSERT_NE(rdVESceneAddMedia(scene, clip.c_str()), nullptr);
    ASSERT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
    ASSERT_EQ(rdVESetPreviewPlayFinishCallback(vv, onFinished, 7), VE_RESULT_OK);
    CountingSink sink;
    ASSERT_EQ(rdVESetPreviewWindowsHwnd(vv, &sink), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreviewInit(vv), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitFor(0));
    const std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
    ASSERT_NE(player, nullptr);
    const int64_t seeksAtStart = player->sourceSeeks(), backAtStart = player->sourceSeeksBack();
    sink.decodingPlayer = player.get();
    sink.decodeCost = slowUs;
    sink.decodeUntil = slowUntil;
    const auto start = std::chrono::steady_clock::now();
    while (finishedCount() == 0) {
        const auto onBFrame = [&] {
            const std::vector<int64_t> shown = sink.snapshot();
            return !shown.empty() && (shown.back() + 1) * 30 / 1000000 % 3 != 0;
        };
        if (pauseAt >= 0 && g_clock->now() >= pauseAt && (!bFrames || onBFrame())) {
            out.roughAtPause = player->lastRenderRough();
            const std::vector<int64_t> shown = sink.snapshot();
            out.shownAtPause = shown.empty() ? -1 : shown.back();
            out.clockAtPause = player->playClock();
            ASSERT_EQ(rdVEPreviewPause(vv), VE_RESULT_OK);
            out.pausedAt = rdVEGetCurrentPlaybackTime(vv);
            // A frame drawn for the pause comes at once (the clock does not move while paused);
            // where the frame on screen is the play-head's already (its span holds the
            // play-head), none comes: once the paused player is idle, nothing more is on its way.
            const auto holdsPlayhead = [&](int64_t t) {
                return t >= 0 && t <= out.pausedAt && out.pausedAt < t + frameTime(1);
            };
            if (holdsPlayhead(out.shownAtPause)) {
                const auto idleBy = std::chrono::steady_clock::now() + kLongWait;
                while (!player->idle() && std::chrono::steady_clock::now() < idleBy)
                    std::this_thread::sleep_for(1ms);
                out.pausedRedrawn = !player->idle() || sink.snapshot().size() > shown.size();
            } else {
                out.pausedRedrawn = sink.waitForAfter(shown.size(), out.pausedAt);
            }
            out.pausedShown = holdsPlayhead(sink.snapshot().back());
            if (resume) {
                sink.decodeCost = 0;
                const auto idleBy = std::chrono::steady_clock::now() + kLongWait;
                while (!player->idle() && std::chrono::steady_clock::now() < idleBy)
                    std::this_thread::sleep_for(1ms);
                ASSERT_TRUE(player->idle());
                const int64_t seeks = player->sourceSeeks();
                const size_t before = sink.snapshot().size();
                ASSERT_EQ(rdVEPreviewConintue(vv), VE_RESULT_OK);
                out.resumedFrom = rdVEGetCurrentPlaybackTime(vv);
                // A frame at a time, until the first new one shows.
                while (sink.snapshot().size() <= before) {
                    if (!g_clock->settle(10ms))
                        continue;
                    ASSERT_LT(std::chrono::steady_clock::now() - start, kLongWait);
                    if (sink.snapshot().size() <= before)
                        g_clock->advanceTo(g_clock->now() + frameTime(1));
                }
                out.firstResumed = sink.snapshot()[before];
                out.resumeSeeks = player->sourceSeeks() - seeks;
                ASSERT_EQ(rdVEPreviewPause(vv), VE_RESULT_OK);
            }
            break;
        }
        g_clock->advanceTo(g_clock->now() + frameTime(1));
        while (!g_clock->settle(10ms) && finishedCount() == 0)
            ASSERT_LT(std::chrono::steady_clock::now() - start, kLongWait);
    }
    sink.decodeCost = 0;
    out.seeks = player->sourceSeeks() - seeksAtStart;
    out.seeksBack = player->sourceSeeksBack() - backAtStart;
    out.keyJumps = player->keyFrameJumps();
    out.roughRenders = player->roughRenders();
    out.lastRough = player->lastRenderRough();
    out.times = sink.snapshot();
    out.shownAt = sink.clockSnapshot();
    EXPECT_EQ(rdVEVirtualVideoDestory(vv), VE_RESULT_OK);
    ve::setAudioOutputFactory(nullptr);
    ve::setPlayerClockFactory(nullptr);
    g_clock.reset();
}

TEST(PlaybackSlowDecoder, LeavesFramesOutEvenlyAndNeverSeeksBack) {
    // Each frame takes two frame periods to decode, more than the play gives it. Stepping on to the
    // frame due once the render is done would ask a longer step each time (each step decodes every
    // frame on the way): the picture would stand still for longer and longer. Left out evenly
    // instead, the frames shown step on by a few at a time while the clip decodes on, and once the
    // clock has passed a key frame the clip starts there (a seek forward): the picture comes back
    // to the clock at each key frame instead of trailing it more and more.
    SlowPlay play;
    ASSERT_NO_FATAL_FAILURE(playSlowly(2 * frameTime(1), INT64_MAX, play));
    EXPECT_EQ(play.seeksBack, 0) << "a clip went back while playing";
    EXPECT_GE(play.keyJumps, 2) << "the play never started anew at a key frame it had fallen behind";
    // Behind from its first renders to its end: the clip decodes without the loop filter.
    EXPECT_GE(play.roughRenders, static_cast<int64_t>(play.times.size()) / 2)
        << "a play behind its clock all along kept the loop filter";
    EXPECT_TRUE(play.lastRough);
    EXPECT_GE(play.seeks, 2) << "the jumps to key frames are seeks forward";
    // The play's last frames are still a play's: the frames it decoded without the loop filter
    // answer them, with no seek to decode them exactly.
    EXPECT_LE(play.seeks, play.keyJumps) << "a seek that was no jump to a key frame";

    const std::vector<int64_t>& times = play.times;
    ASSERT_EQ(play.shownAt.size(), times.size());
    EXPECT_GE(times.size(), 15u) << "the picture stood still";
    EXPECT_LT(times.size(), 120u) << "frames were left out";
    for (size_t i = 1; i < times.size(); ++i) {
        ASSERT_GT(times[i], times[i - 1]) << i;
        // Even: a render that steps k frames on decodes about k frames, two periods each; the
        // player keeps a render to about a quarter of a second, a step of about four frames (the
        // fit of the cost follows a render or two behind). A longer step lands just after a key
        // frame, where the clip started anew.
        if (times[i] - times[i - 1] > frameTime(9)) {
            const int64_t intoGroup = times[i] % 1000000;
            EXPECT_LE(intoGroup, frameTime(9))
                << "a long step that is no jump to a key frame, to " << times[i];
        }
    }
    // Behind by at most a group of pictures and a step (within a group every frame decodes in
    // turn), over the whole play: without the jumps the picture ends two seconds behind.
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_LE(play.shownAt[i] - times[i], 1000000 + frameTime(9)) << "frame " << times[i];
}

TEST(PlaybackSlowDecoder, APauseFarBehindTheClockKeepsTheExactFrameOnScreen) {
    // One key frame only: the picture falls further and further behind the clock. Paused 2.9 s
    // in, the frame at the clock would be a long decode away; the exact frame on screen (this
    // clip has no pictures the play may decode without the loop filter) stays, and the play-head
    // goes back to it. The decoding is slow until the pause, so that the clock cannot run past it.
    // The decoder is free from the moment the clock reaches the pause, and on a busy machine the
    // play may catch up before the pause is made: that play is not the case, and is played again.
    SlowPlay play;
    for (int attempt = 0; attempt < 5; ++attempt) {
        play = SlowPlay();
        ASSERT_NO_FATAL_FAILURE(playSlowly(2 * frameTime(1), 2900000, play, 1000, 2900000));
        if (play.clockAtPause - play.shownAtPause >= 250000)
            break;
    }
    ASSERT_TRUE(play.roughAtPause) << "the play was not behind its clock";
    ASSERT_GE(play.clockAtPause - play.shownAtPause, 250000) << "the picture kept up";
    EXPECT_EQ(play.pausedAt, play.shownAtPause) << "the play-head is not the frame on screen";
    EXPECT_TRUE(play.pausedShown);
    EXPECT_FALSE(play.pausedRedrawn) << "the exact frame on screen was drawn again";
}

TEST(PlaybackSlowDecoder, APlayAfterAPauseFarBehindTheClockGoesOnWhereItsSoundWasWithoutReplayingTheLag) {
    // Paused as above, the exact frame on screen far behind the clock (the sound heard) and the
    // decoder a step past it. The Play after it goes on where the decoder stands, which lies
    // before the sound's frame: the play-head moves on there from the paused frame, the picture
    // moves at once instead of standing while the sound replays the lag, nothing of the sound
    // heard before the pause is left out past the clock, and nothing is decoded from the clip's
    // start.
    SlowPlay play;
    for (int attempt = 0; attempt < 5; ++attempt) {
        play = SlowPlay();
        ASSERT_NO_FATAL_FAILURE(playSlowly(2 * frameTime(1), 2900000, play, 1000, 2900000, false, true));
        if (play.clockAtPause - play.shownAtPause >= 250000)
            break;
    }
    ASSERT_GE(play.clockAtPause - play.shownAtPause, 250000) << "the picture kept up";
    ASSERT_EQ(play.pausedAt, play.shownAtPause);
    ASSERT_GE(play.firstResumed, 0) << "no frame after the Play";
    EXPECT_GT(play.resumedFrom, play.pausedAt) << "the Play went back to the paused frame's sound";
    EXPECT_LE(play.resumedFrom, play.clockAtPause) << "the Play left out sound not heard yet";
    EXPECT_GE(play.firstResumed, play.resumedFrom);
    EXPECT_LE(play.firstResumed - play.resumedFrom, ve::Player::kResumeReachUs);
    // The paused picture stands (on the play's clock) until the decoders' frame is due, and no
    // longer than from where the sound was: the lag it trailed by is not stood again.
    EXPECT_LE(play.firstResumed - play.resumedFrom,
              std::max<int64_t>(0, play.firstResumed - play.clockAtPause) + frameTime(1));
    EXPECT_EQ(play.resumeSeeks, 0) << "the Play after the pause decoded the clip again";
}

TEST(PlaybackSlowDecoder, APauseJustBehindTheClockKeepsTheExactFrameOnScreenToo) {
    // Slow for the first second only: by 1.5 s the play keeps up again, within a frame or two,
    // its decoders a few frames past the one on screen. Paused there, the play-head goes back to
    // that exact frame, which stays: drawing the clock's frame would decode from the key frame.
    SlowPlay play;
    ASSERT_NO_FATAL_FAILURE(playSlowly(2 * frameTime(1), 1000000, play, 30, 1500000));
    ASSERT_LT(play.clockAtPause - play.shownAtPause, 250000);
    EXPECT_EQ(play.pausedAt, play.shownAtPause) << "the play-head is not the frame on screen";
    EXPECT_TRUE(play.pausedShown) << "the paused picture is not the frame at the play-head";
    EXPECT_FALSE(play.pausedRedrawn) << "the exact frame on screen was drawn again";
}

TEST(PlaybackSlowDecoder, APauseOnARoughFrameShowsThePlaysLatestExactFrameAtOnce) {
    // One key frame only, behind its clock all along: the B-frames the play shows went without the
    // loop filter. Paused while one is on screen, the play's latest exact frame (a reference)
    // comes back at once and the play-head goes to it: no decoding from the clip's start.
    SlowPlay play;
    ASSERT_NO_FATAL_FAILURE(playSlowly(2 * frameTime(1), 2900000, play, 1000, 2000000, true));
    ASSERT_TRUE(play.roughAtPause) << "the play was not behind its clock";
    ASSERT_GE(play.pausedAt, 0) << "never paused on a B-frame";
    EXPECT_LT(play.pausedAt, play.shownAtPause) << "the play-head is not an earlier frame";
    EXPECT_EQ((play.pausedAt + 1) * 30 / 1000000 % 3, 0) << "the frame shown again is no reference";
    EXPECT_TRUE(play.pausedShown) << "the paused picture is not the frame at the play-head";
    EXPECT_EQ(play.seeks, 0) << "the pause decoded the clip again";
}

TEST(PlaybackSlowDecoder, APlayBehindToItsLastFrameNeverSeeks) {
    // One key frame only: the play cannot jump. Behind its clock until 3.4 s, decoding without the
    // loop filter, it catches up just before its end, too late to decode with the filter again.
    // Its last frame (none follows it) is still a play's frame: the frames decoded so answer it,
    // where an exact ask would decode the clip again from its start.
    SlowPlay play;
    ASSERT_NO_FATAL_FAILURE(playSlowly(2 * frameTime(1), 3400000, play, 1000));
    EXPECT_EQ(play.keyJumps, 0);
    EXPECT_TRUE(play.lastRough);
    ASSERT_GE(play.times.size(), 2u);
    EXPECT_GE(play.times.back(), 4000000 - frameTime(2)) << "the play did not catch up";
    EXPECT_EQ(play.seeks, 0) << "the play went back to its key frame";
}

TEST(PlaybackSlowDecoder, ASlowStretchCostsFramesNotSync) {
    // Decoding is too slow for the first 1.5 s of the play and free after it: frames are left out
    // during the stretch, and the play ends with the picture on the clock, the clip never sent back.
    SlowPlay play;
    ASSERT_NO_FATAL_FAILURE(playSlowly(2 * frameTime(1), 1500000, play));
    EXPECT_EQ(play.seeksBack, 0) << "a clip went back while playing";
    // Rough while behind, exact again once the play kept up for a while.
    EXPECT_GT(play.roughRenders, 0) << "the play behind its clock kept the loop filter";
    EXPECT_FALSE(play.lastRough) << "the play that caught up still skips the loop filter";
    const std::vector<int64_t>& times = play.times;
    ASSERT_EQ(play.shownAt.size(), times.size());
    ASSERT_GE(times.size(), 30u);
    EXPECT_LT(times.size(), 120u) << "frames were left out";
    for (size_t i = 1; i < times.size(); ++i)
        ASSERT_GT(times[i], times[i - 1]) << i;
    // The last second: every frame shown within two frames of the clock.
    for (size_t i = 0; i < times.size(); ++i)
        if (times[i] >= 3000000)
            EXPECT_LE(play.shownAt[i] - times[i], frameTime(2)) << "frame " << times[i];
    EXPECT_GE(times.back(), 4000000 - frameTime(2));
}

TEST(PlaybackEnd, FinishCallbackMayDestroyItsVirtualVideo) {
    g_destroyResult = 0;
    ve::setAudioOutputFactory(noOutput);
    g_clock = std::make_shared<ManualClock>();
    ve::setPlayerClockFactory([] { return g_clock; });
    vetest::TempDir dir;
    ASSERT_TRUE(vetest::makePicture(dir.file("still.png"), 32, 24));
    g_selfDestroying = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, 200000);
    ASSERT_NE(rdVESceneAddMedia(scene, dir.file("still.png").c_str()), nullptr);
    ASSERT_EQ(rdVEAddScene(g_selfDestroying, scene), VE_RESULT_OK);
    // Static, as a sink its owner deletes at once could be: the player's threads may still run
    // after the destroy returned (another thread joins them once the callback is done).
    static DestroyedVideoSink sink;
    sink.gone = false;
    sink.callsAfterGone = 0;
    g_destroyedVideoSink = &sink;
    {
        // A repeated run starts without the frames of the run before (its play's first frame).
        std::lock_guard<std::mutex> lock(sink.mutex);
        sink.times.clear();
        sink.greys.clear();
        sink.shownAt.clear();
    }
    ASSERT_EQ(rdVESetPreviewWindowsHwnd(g_selfDestroying, &sink), VE_RESULT_OK);
    ASSERT_EQ(rdVESetPreviewPlayFinishCallback(g_selfDestroying, destroyOnFinish, 0), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreview(g_selfDestroying), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitFor(0));
    g_clock->advanceTo(200000);
    {
        std::unique_lock<std::mutex> lock(g_finishMutex);
        ASSERT_TRUE(g_finishChanged.wait_for(lock, kLongWait, [] { return g_destroyResult != 0; }));
        EXPECT_EQ(g_destroyResult, VE_RESULT_OK);
    }
    EXPECT_EQ(rdVEPreview(g_selfDestroying), VE_ERROR_INVALID_HANDLE);
    // The player's render thread, still on its play when the callback came, used to ask the
    // destroyed video's sink for its size (a pure virtual call at exit, once the sink was gone).
    // The player holds the clock until its threads are joined: once the test's is the only hold
    // left, no thread of the destroyed video's can call anything any more.
    const auto deadline = std::chrono::steady_clock::now() + kLongWait;
    while (g_clock.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(g_clock.use_count(), 1) << "the destroyed video's player still runs";
    EXPECT_EQ(sink.callsAfterGone.load(), 0) << "the sink was called after its virtual video was destroyed";
    ve::setAudioOutputFactory(nullptr);
    ve::setPlayerClockFactory(nullptr);
    g_clock.reset();
}

} // namespace

// The sound's clock between two writes to the device: it moves on with the clock from when the
// device was asked, up to what was written, so a picture is not shown a block behind its sound.
TEST(PlaybackClock, TheSoundHeardMovesOnBetweenWrites) {
    struct Case {
        int64_t written, latency, stamp, now, heard;
    } cases[] = {
        {100000, 50000, 1000, 1000, 50000},   // as the device said
        {100000, 50000, 1000, 21000, 70000},  // 20 ms later: 20 ms more heard
        {100000, 50000, 1000, 51000, 100000}, // all that was written
        {100000, 50000, 1000, 90000, 100000}, // never past it (a stalled device)
        {100000, 50000, 1000, 500, 50000},    // a clock read before the stamp: as the device said
        {100000, 0, 1000, 30000, 100000},     // nothing queued: what was written
        {20000, 50000, 0, 0, 0},              // the device holds more than was written: nothing yet
        {100000, 100000, 1000, 21000, 0},     // it has played nothing yet (its prebuffer): no moving on
    };
    for (const Case& c : cases)
        EXPECT_EQ(ve::heardSoundTime(c.written, c.latency, c.stamp, c.now), c.heard)
            << c.written << " " << c.latency << " " << c.stamp << " " << c.now;
}

} // namespace PlaybackTest_cpp
