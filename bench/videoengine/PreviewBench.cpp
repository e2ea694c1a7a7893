// Preview speed on camera-like footage (see BenchFootage.h): the render rate at 1920 × 1080 and at
// 960 × 540 for the main clip alone and with a picture-in-picture clip, a caption and both (what each
// layer costs), real-time play at full size through the player, how far behind the sound each
// picture is shown over a play at half and then normal speed, paused seek latency over 100 random
// seeks, the decode part beside `ffmpeg -benchmark`, and how the sound output behaves over 40 short
// plays. Exits with 1 when a render failed, the play showed no frame, a seek never showed its frame,
// the play against the sound showed no picture to measure or the decoder fell short; with 2 when
// it measured and a goal was missed: the play at full size under 29.5 pictures a second (the clip's
// 30 less rounding), a part of the play against the sound whose p95 trails it by more than one
// frame (33 ms), the paused seeks' p95 at 80 ms or more.
// VANTELO_BENCH_PREVIEW_SECONDS sets the clip length; VANTELO_BENCH_PREVIEW_PLAY_ONLY=1 prints
// only the real-time plays (for quick paired runs).
// Run it under `taskset -c 0,1` for the 2-core goals.
#include "BenchFootage.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/common/FrameSink.h"
#include "videoengine/decode/SnapshotReader.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/preview/Player.h"
#include "videoengine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class WaitingSink : public ve::FrameSink {
public:
    explicit WaitingSink(int w, int h) : width(w), height(h) {}
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = width;
        h = height;
    }
    void presentFrame(const uint8_t*, int32_t, int32_t, int32_t, int64_t t) override {
        std::lock_guard<std::mutex> lock(mutex);
        const Clock::time_point now = Clock::now();
        if (last >= 0)
            longestGap = std::max(longestGap, std::chrono::duration<double>(now - lastAt).count());
        else
            firstAt = now;
        last = t;
        lastAt = now;
        changed.notify_all();
    }
    const int width, height;
    std::mutex mutex;
    std::condition_variable changed;
    int64_t last = -1;
    Clock::time_point firstAt, lastAt;
    double longestGap = 0; // seconds between two frames shown
};

// A sound device that plays by the wall clock: it holds up to 100 ms of sound and hears each frame
// when its time comes, as a sound card does; the preview's clock then follows the sound.
class PacedSoundDevice : public ve::AudioOutput {
public:
    static constexpr int64_t kRate = 48000, kHold = 4800;
    static std::mutex mutex;
    static Clock::time_point start; // when the first frame written since the last flush was heard
    static int64_t queued;          // frames written since start

    bool write(const float*, int frames) override {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (queued == 0)
                    start = Clock::now();
                if (queued - heard() + frames <= kHold) {
                    queued += frames;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    int64_t latency() override {
        std::lock_guard<std::mutex> lock(mutex);
        return (queued - heard()) * 1000000 / kRate;
    }
    void flush() override {
        std::lock_guard<std::mutex> lock(mutex);
        queued = 0;
    }
    // µs of sound heard since the last flush (the timeline time heard, for a play from 0).
    static int64_t heardUs() {
        std::lock_guard<std::mutex> lock(mutex);
        return heard() * 1000000 / kRate;
    }
    static std::unique_ptr<ve::AudioOutput> open() { return std::make_unique<PacedSoundDevice>(); }

private:
    // Caller holds the mutex: frames heard by now, at most what was written.
    static int64_t heard() {
        if (queued == 0)
            return 0;
        const int64_t byClock = static_cast<int64_t>(secondsSince(start) * kRate);
        return std::min(queued, byClock);
    }
};
std::mutex PacedSoundDevice::mutex;
Clock::time_point PacedSoundDevice::start;
int64_t PacedSoundDevice::queued = 0;

// Each picture's time against the sound heard when it is shown (positive: the picture is late).
class SyncSink : public ve::FrameSink {
public:
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = 960;
        h = 540;
    }
    void presentFrame(const uint8_t*, int32_t, int32_t, int32_t, int64_t t) override {
        const int64_t heard = PacedSoundDevice::heardUs();
        std::lock_guard<std::mutex> lock(mutex);
        if (heard > 0)
            offsets.push_back({t, heard - t});
    }
    struct Offset {
        int64_t t, late; // µs of the timeline, µs the picture is behind the sound
    };
    std::mutex mutex;
    std::vector<Offset> offsets;
};

// Runs a shell-free ffmpeg -benchmark and returns its "rtime" in seconds (-1 when unknown).
double ffmpegDecodeSeconds(const std::string& clip) {
    const std::string command = "ffmpeg -hide_banner -nostdin -benchmark -threads 2 -i '" + clip +
                                "' -an -f null - 2>&1 | grep -o 'rtime=[0-9.]*'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char line[128] = {};
    double seconds = -1;
    if (std::fgets(line, sizeof line, pipe))
        seconds = std::atof(line + 6);
    pclose(pipe);
    return seconds;
}

void benchAudioOutput() {
    // Each run opens the device, queues 0.5 s and waits for it; a write that blocks for more than a
    // second counts as a stall.
    int opened = 0, stalls = 0;
    std::vector<float> block(1024 * 2, 0.0f);
    for (int run = 0; run < 40; ++run) {
        std::unique_ptr<ve::AudioOutput> output = ve::openPulseOutput();
        if (!output)
            continue;
        ++opened;
        for (int i = 0; i < 24; ++i) {
            const auto start = Clock::now();
            if (!output->write(block.data(), 1024) || secondsSince(start) > 1.0) {
                ++stalls;
                break;
            }
        }
    }
    if (opened == 0)
        printf("sound output: no sound server; the preview runs silently on the wall clock\n");
    else
        printf("sound output: PulseAudio, %d of 40 runs opened, %d stalled\n", opened, stalls);
}

struct Footage {
    std::string main, pip, music, caption;
};

// A virtual video with the camera clip and, as asked, the picture in picture and the caption.
HVIRTUALVIDEO makeComposition(const Footage& f, int64_t length, bool withPip, bool withCaption) {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, length);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(scene, f.main.c_str()), 3);
    rdVEAddScene(vv, scene);
    if (withPip) {
        HSCENE pipScene = rdVECreatePIPScene(0, length);
        HMEDIA pipMedia = rdVESceneAddMedia(pipScene, f.pip.c_str());
        rdVESetMediaDisplayMode(pipMedia, 3);
        const float* r = vebench::kPipRect;
        rdVESetMediaShowRect(pipMedia, SLIDE_RECT{r[0], r[1], r[2], r[3]});
        rdVEAddScene(vv, pipScene);
    }
    if (withCaption) {
        const float* r = vebench::kCaptionRect;
        HCAPTION text =
            rdVECreateCaption(vv, f.caption.c_str(), 0, length, SLIDE_RECT{r[0], r[1], r[2], r[3]});
        rdVESetCaptionFadeTime(vv, text, 500000, 500000);
        rdVEAddCaption(vv, 0, text);
    }
    return vv;
}

// Set when a figure measured nothing: a render that failed, a seek that never showed its frame.
bool g_failed = false;
bool g_missed = false; // measured, and a goal missed

// Frames per second of rendering every frame of the composition in turn, as an export does.
double renderRate(HVIRTUALVIDEO vv, int frames, int width, int height) {
    auto model = std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
    ve::Renderer renderer(model);
    renderer.setDecoderThreads(2);
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
    const auto start = Clock::now();
    int failed = 0;
    for (int i = 0; i < frames; ++i)
        failed += renderer.render(i * 1000000LL / 30, width, height, frame.data(), width * 4) != VE_RESULT_OK;
    const double rate = frames / secondsSince(start);
    if (failed) {
        printf("  FAILED: %d of %d renders at %dx%d\n", failed, frames, width, height);
        g_failed = true;
    }
    return rate;
}

// Plays a clip at half speed and then at normal speed through the player with a sound device that
// keeps the wall clock, and reports how far behind the sound each shown picture is. False when
// nothing was measured.
bool benchPictureAgainstSound(const Footage& f, int seconds) {
    const int64_t half = seconds * 1000000LL;
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE slow = rdVECreateScene(0, half);
    HMEDIA slowMedia = rdVESceneAddMedia(slow, f.main.c_str());
    rdVESetMediaDisplayMode(slowMedia, 3);
    rdVESetMediaPlaySpeed(slowMedia, 0.5);
    rdVEAddScene(vv, slow);
    HSCENE normal = rdVECreateScene(half, 2 * half);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(normal, f.main.c_str()), 3);
    rdVEAddScene(vv, normal);
    ve::setAudioOutputFactory(&PacedSoundDevice::open);
    SyncSink sink;
    rdVESetPreviewWindowsHwnd(vv, &sink);
    rdVEPreviewInit(vv);
    const auto start = Clock::now();
    rdVEPreview(vv);
    while (rdVEGetCurrentPlaybackTime(vv) < 2 * half && secondsSince(start) < 2 * seconds + 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
    const uint64_t dropped = player ? player->framesDropped() : 0;
    const long long seeksBack = player ? static_cast<long long>(player->sourceSeeksBack()) : 0;
    const long long jumps = player ? static_cast<long long>(player->keyFrameJumps()) : 0;
    rdVEPreviewStop(vv);
    rdVESetPreviewWindowsHwnd(vv, nullptr);
    rdVEVirtualVideoDestory(vv);
    ve::setAudioOutputFactory(nullptr);
    std::vector<SyncSink::Offset> offsets;
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        offsets = sink.offsets;
    }
    if (offsets.empty()) {
        printf("  picture against the sound: FAILED, no picture was shown while the sound played\n");
        return false;
    }
    // Over the half-speed clip, over the normal-speed one, and over its last half second (where
    // a picture that fell behind and never caught up stays behind).
    auto report = [&](const char* part, int64_t from, int64_t to) {
        std::vector<double> late;
        for (const SyncSink::Offset& o : offsets)
            if (o.t >= from && o.t < to)
                late.push_back(o.late / 1000.0);
        if (late.empty()) {
            printf("    %-34s no picture shown\n", part);
            return;
        }
        std::sort(late.begin(), late.end());
        double sum = 0;
        for (double v : late)
            sum += v;
        const double p95 = late[late.size() * 95 / 100];
        printf(
            "    %-34s %4zu pictures, behind the sound by %.1f ms on average, p95 %.1f ms, most %.1f ms%s\n",
            part, late.size(), sum / late.size(), p95, late.back(), p95 > 33 ? "   (goal: NOT reached)" : "");
        g_missed = g_missed || p95 > 33;
    };
    printf("  picture against the sound (a sound device that keeps the wall clock, 960x540): %zu pictures "
           "shown over %d s, %llu dropped as late, %lld jumps to a key frame, %lld seeks back (goal: p95 "
           "within one frame, 33 ms, behind the sound)\n",
           offsets.size(), 2 * seconds, static_cast<unsigned long long>(dropped), jumps, seeksBack);
    report("the clip at half speed", 0, half);
    report("the clip at normal speed", half, 2 * half);
    report("the last half second", 2 * half - 500000, 2 * half);
    return true;
}

} // namespace

int main() {
    const char* env = std::getenv("VANTELO_BENCH_PREVIEW_SECONDS");
    const int seconds = env ? std::max(4, std::atoi(env)) : 10;
    vetest::TempDir dir;
    Footage f{dir.file("camera.mp4"), dir.file("pip.mp4"), dir.file("music.mp3"), dir.file("caption.png")};
    if (!vebench::makeCameraClip(f.main, seconds) || !vebench::makePipClip(f.pip, seconds) ||
        !vebench::makeCaption(f.caption)) {
        printf("preview: FAILED: could not make the sample files\n");
        return 1;
    }
    const int64_t length = seconds * 1000000LL;
    const int frames = seconds * 30;
    // VANTELO_BENCH_PREVIEW_PLAY_ONLY: only the real-time play figures (a quick paired comparison).
    const bool playOnly = std::getenv("VANTELO_BENCH_PREVIEW_PLAY_ONLY") != nullptr;
    printf("preview: %d s of a camera-like 1080p30 H.264 clip (17 Mbit/s, a key frame every 2 s), a 720p "
           "picture-in-picture clip (20 Mbit/s), a 1200x160 caption; 2 decoder threads per clip\n",
           seconds);

    // What each layer costs at full size and at the old preview size.
    struct Case {
        const char* name;
        bool pip, caption;
    };
    std::vector<Case> cases{
        Case{"main clip alone", false, false}, Case{"main + picture in picture", true, false},
        Case{"main + caption", false, true}, Case{"main + picture in picture + caption", true, true}};
    if (playOnly)
        cases.clear();
    for (const Case& c : cases) {
        HVIRTUALVIDEO vv = makeComposition(f, length, c.pip, c.caption);
        const double full = renderRate(vv, frames, 1920, 1080);
        const double half = renderRate(vv, frames, 960, 540);
        printf("  render %-36s 1920x1080 %6.1f fps, 960x540 %6.1f fps\n", c.name, full, half);
        rdVEVirtualVideoDestory(vv);
    }

    HVIRTUALVIDEO vv = makeComposition(f, length, true, true);
    ve::setAudioOutputFactory([]() -> std::unique_ptr<ve::AudioOutput> { return nullptr; });
    {
        // Real-time play through the player into a full-size sink: frames shown per second.
        WaitingSink sink(1920, 1080);
        rdVESetPreviewWindowsHwnd(vv, &sink);
        rdVEPreviewInit(vv);
        std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
        const auto start = Clock::now();
        rdVEPreview(vv);
        while (rdVEGetCurrentPlaybackTime(vv) < length && secondsSince(start) < seconds + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double played = secondsSince(start);
        const uint64_t presented = player ? player->framesPresented() : 0;
        const uint64_t dropped = player ? player->framesDropped() : 0;
        const long long seeks = player ? static_cast<long long>(player->sourceSeeks()) : 0;
        rdVEPreviewStop(vv);
        double firstFrame = 0, longestGap = 0;
        {
            std::lock_guard<std::mutex> lock(sink.mutex);
            if (sink.last >= 0)
                firstFrame = std::chrono::duration<double>(sink.firstAt - start).count();
            longestGap = sink.longestGap;
        }
        // The rate counts from the first frame: the play's clock starts once it is rendered.
        const double shownFor = played - firstFrame;
        printf(
            "  play at 1920x1080 (main + picture in picture + caption): %llu of %d frames shown in %.2f s, "
            "%.1f fps from the first frame on (goal 30)\n"
            "    first frame after %.0f ms, longest wait for a frame %.0f ms, %llu rendered frames dropped "
            "as late, %lld seeks in the clips\n",
            static_cast<unsigned long long>(presented), frames, played,
            shownFor > 0 ? presented / shownFor : 0.0, firstFrame * 1000, longestGap * 1000,
            static_cast<unsigned long long>(dropped), seeks);
        rdVESetPreviewWindowsHwnd(vv, nullptr);
        if (presented == 0) {
            printf("  FAILED: the play showed no frame\n");
            g_failed = true;
        } else if (shownFor <= 0 || presented / shownFor < 29.5) {
            printf("  real-time play goal: NOT reached\n");
            g_missed = true;
        }
    }
    int missedSeeks = 0;
    if (!playOnly) {
        WaitingSink sink(1920, 1080);
        rdVESetPreviewWindowsHwnd(vv, &sink);
        rdVEPreviewPause(vv);
        std::mt19937 random(42);
        std::uniform_int_distribution<int64_t> pick(0, length - 1);
        std::vector<double> latencies;
        for (int i = 0; i < 100; ++i) {
            const int64_t target = pick(random);
            const auto start = Clock::now();
            rdVEPreviewSeek(vv, target);
            std::unique_lock<std::mutex> lock(sink.mutex);
            if (!sink.changed.wait_for(lock, std::chrono::seconds(5), [&] { return sink.last == target; }))
                ++missedSeeks;
            latencies.push_back(secondsSince(start) * 1000);
        }
        std::sort(latencies.begin(), latencies.end());
        printf(
            "  paused seek at 1920x1080: p50 %.1f ms, p95 %.1f ms over 100 random seeks (goal p95 < 80 ms: "
            "%s)\n",
            latencies[50], latencies[95], latencies[95] < 80 ? "reached" : "NOT reached");
        g_missed = g_missed || latencies[95] >= 80;
        // Looking around the play-head while paused, as a user steps and scrubs near a cut: from a
        // frame in the middle of a group of pictures, 60 seeks to frames up to 12 before or after it.
        const int64_t base = length / 2 + 1000000 / 3;
        std::uniform_int_distribution<int> around(-12, 12);
        latencies.clear();
        for (int i = 0; i < 60; ++i) {
            const int64_t target = base + int64_t(around(random)) * 1000000 / 30;
            const auto start = Clock::now();
            rdVEPreviewSeek(vv, target);
            std::unique_lock<std::mutex> lock(sink.mutex);
            if (!sink.changed.wait_for(lock, std::chrono::seconds(5), [&] { return sink.last == target; }))
                ++missedSeeks;
            latencies.push_back(secondsSince(start) * 1000);
        }
        std::sort(latencies.begin(), latencies.end());
        printf("  paused seeks within 12 frames of the play-head: p50 %.1f ms, p95 %.1f ms over 60 seeks\n",
               latencies[30], latencies[57]);
        rdVESetPreviewWindowsHwnd(vv, nullptr);
    }
    ve::setAudioOutputFactory(nullptr);
    rdVEVirtualVideoDestory(vv);
    if (missedSeeks) {
        printf("  FAILED: %d paused seeks never showed their frame\n", missedSeeks);
        g_failed = true;
    }
    if (!benchPictureAgainstSound(f, seconds))
        g_failed = true;
    if (playOnly)
        return g_failed ? 1 : g_missed ? 2 : 0;
    {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(f.main, 2);
        const auto start = Clock::now();
        int decoded = 0;
        for (int i = 0; reader && i < frames; ++i)
            decoded += reader->frameAt(i * 1000000LL / 30 + 1000) != nullptr;
        const double engine = secondsSince(start);
        const double ffmpeg = ffmpegDecodeSeconds(f.main);
        printf("  decode part: engine %d frames in %.2f s (%.1f fps); ffmpeg -benchmark -threads 2: %.2f s\n",
               decoded, engine, decoded / engine, ffmpeg);
        if (decoded != frames) {
            printf("  FAILED: the decoder gave %d of %d frames\n", decoded, frames);
            g_failed = true;
        }
    }
    benchAudioOutput();
    return g_failed ? 1 : g_missed ? 2 : 0;
}
