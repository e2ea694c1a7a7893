// Gaps in the player's sound on a busy machine. The camera-like 1080p clip (its sound a steady
// 330 Hz tone) with the 720p picture in picture plays through the real sound device (PulseAudio)
// while `VANTELO_BENCH_SOUND_LOAD` busy processes (default 4) compete for the same cores; the
// sound server's monitor of the default sink is recorded meanwhile, and every stretch of silence
// inside the played tone is a gap the listener heard. Prints the gaps, the longest, and how often
// the engine said in the terminal that its sound ran dry.
//
// Run it on a desktop with a sound server, pinned like the two-core goal:
//   taskset -c 0,1 build-bench/bench/videoengine_sound_bench
// The busy processes inherit the pinning. `VANTELO_BENCH_SOUND_SECONDS` sets the clip's length
// (default 20). Exits 1 when it measured nothing (no sound server, nothing recorded, no tone heard)
// and 2 when a gap of 5 ms or more was heard.
#include "BenchFootage.h"
#include "BusyLoad.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/common/FrameSink.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;

int envInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::max(0, std::atoi(value)) : fallback;
}

class NullSink : public ve::FrameSink {
public:
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = 1280;
        h = 720;
    }
    void presentFrame(const uint8_t*, int32_t, int32_t, int32_t, int64_t) override { ++shown; }
    std::atomic<int> shown{0};
};

std::atomic<int> g_ranDry{0};

void countEngineMessages(int32_t level, const char* message, void*) {
    if (std::strstr(message, "ran dry"))
        ++g_ranDry;
    if (level >= 2 || std::strstr(message, "sound thread"))
        std::fprintf(stderr, "engine: %s\n", message);
}

// Records the default sink's monitor, mono, until `stop`.
std::vector<float> recordMonitor(std::atomic<bool>& stop, std::atomic<bool>& started, bool& opened) {
    std::vector<float> samples;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = kRate;
    spec.channels = 1;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = kRate / 100 * sizeof(float); // 10 ms
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Vantelo sound bench", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                                      "monitor", &spec, nullptr, &attr, &error);
    opened = stream != nullptr;
    started = true;
    if (!stream) {
        std::fprintf(stderr, "no monitor to record: %s\n", pa_strerror(error));
        return samples;
    }
    std::vector<float> chunk(kRate / 100);
    while (!stop) {
        if (pa_simple_read(stream, chunk.data(), chunk.size() * sizeof(float), &error) < 0)
            break;
        samples.insert(samples.end(), chunk.begin(), chunk.end());
    }
    pa_simple_free(stream);
    return samples;
}

struct Gaps {
    int count = 0;
    double longestMs = 0, totalMs = 0, heardSeconds = 0;
};

// Silence inside the tone, in windows of 1 ms: a 330 Hz tone peaks well above the threshold in every
// millisecond, so a silent window is sound that did not come.
Gaps findGaps(const std::vector<float>& samples) {
    const size_t window = kRate / 1000;
    std::vector<bool> loud;
    for (size_t i = 0; i + window <= samples.size(); i += window) {
        float peak = 0;
        for (size_t j = i; j < i + window; ++j)
            peak = std::max(peak, std::fabs(samples[j]));
        loud.push_back(peak > 0.02f);
    }
    Gaps gaps;
    const auto first = std::find(loud.begin(), loud.end(), true);
    const auto last = std::find(loud.rbegin(), loud.rend(), true);
    if (first == loud.end())
        return gaps;
    const size_t from = static_cast<size_t>(first - loud.begin());
    const size_t to = loud.size() - static_cast<size_t>(last - loud.rbegin());
    gaps.heardSeconds = (to - from) / 1000.0;
    size_t run = 0;
    for (size_t i = from; i < to; ++i) {
        if (!loud[i]) {
            ++run;
            continue;
        }
        if (run >= 5) {
            ++gaps.count;
            gaps.longestMs = std::max(gaps.longestMs, static_cast<double>(run));
            gaps.totalMs += static_cast<double>(run);
        }
        run = 0;
    }
    return gaps;
}

} // namespace

int main() {
    const int seconds = std::max(4, envInt("VANTELO_BENCH_SOUND_SECONDS", 20));
    const int load = envInt("VANTELO_BENCH_SOUND_LOAD", 4);
    vetest::TempDir dir;
    const std::string main = dir.file("main.mp4"), pip = dir.file("pip.mp4");
    if (!vebench::makeCameraClip(main, seconds) || !vebench::makePipClip(pip, seconds)) {
        std::fprintf(stderr, "could not make the footage\n");
        return 1;
    }
    veSetLogHandler(countEngineMessages, nullptr);

    const int64_t length = static_cast<int64_t>(seconds) * 1000000;
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    vebench::addMainAndPip(vv, main, pip, length);
    NullSink sink;
    rdVESetPreviewWindowsHwnd(vv, &sink);
    rdVEPreviewInit(vv);

    std::atomic<bool> stop{false}, started{false};
    bool opened = false;
    std::vector<float> recorded;
    std::thread recorder([&] { recorded = recordMonitor(stop, started, opened); });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::vector<pid_t> children = vebench::startLoad(load);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The user's path: Stop, then Play.
    rdVEPreviewStop(vv);
    const Clock::time_point start = Clock::now();
    rdVEPreview(vv);
    while (rdVEGetCurrentPlaybackTime(vv) < length &&
           std::chrono::duration<double>(Clock::now() - start).count() < 3.0 * seconds + 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double played = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(600)); // the device's queue plays out
    vebench::stopLoad(children);
    stop = true;
    recorder.join();
    rdVEPreviewStop(vv);
    rdVESetPreviewWindowsHwnd(vv, nullptr);
    rdVEVirtualVideoDestory(vv);

    const Gaps gaps = findGaps(recorded);
    std::printf("sound gaps: %d s clip, %d busy processes, played in %.1f s, %d pictures shown\n", seconds,
                load, played, sink.shown.load());
    std::printf(
        "  tone heard for %.2f s: %d gaps of 5 ms or more, longest %.0f ms, %.0f ms in all; the engine "
        "said %d times that its sound ran dry\n",
        gaps.heardSeconds, gaps.count, gaps.longestMs, gaps.totalMs, g_ranDry.load());
    if (!opened || recorded.empty() || gaps.heardSeconds < seconds / 2.0) {
        std::printf("FAILED: measured nothing (no sound server, or the tone was not heard)\n");
        return 1;
    }
    if (gaps.count > 0) {
        std::printf("FAILED: the goal is no gap in the sound on a busy machine\n");
        return 2;
    }
    std::printf("goal reached: no gap in the sound\n");
    return 0;
}
