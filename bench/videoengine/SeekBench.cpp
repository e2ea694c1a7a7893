// Paused seek latency on camera-like footage (see BenchFootage.h), layer by layer: the reader alone
// (decoding the exact frame), the reader plus the conversion to 1920 × 1080 BGRA, the renderer
// drawing the whole composition (camera clip, picture in picture, caption) without the player, and
// the player's paused seek as PreviewBench measures it. Each over the same 100 random times. Then a
// scripted scrub: the play head dragged back and forth frame by frame around five places (30 frames
// back, 30 forth, 15 back, 15 forth), each position an exact frame shown at 960 × 540, with the
// reader keeping recent frames (a paused preview's source) and without (every step back decodes
// from the key frame): exact frames shown per second and the latency of each step.
// Exits with 1 when a render failed or a paused seek never showed its frame, with 2 when the
// player's paused seek misses its goal (p95 under 80 ms).
// VANTELO_BENCH_PREVIEW_SECONDS sets the clip length (default 20),
// VANTELO_BENCH_SEEK_THREADS the reader's decoder threads to compare (default "2 4 8"),
// VANTELO_BENCH_SEEK_PLAYER_ONLY=1 measures the player alone, VANTELO_BENCH_SEEK_FOOTAGE keeps the
// footage in a folder for the next run.
#include "BenchFootage.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/common/BgraConverter.h"
#include "videoengine/common/FrameSink.h"
#include "videoengine/decode/SnapshotReader.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the whole process (all threads) in ms: the work a seek costs, less swayed by the
// machine's load than the wall time.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class WaitingSink : public ve::FrameSink {
public:
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = 1920;
        h = 1080;
    }
    void presentFrame(const uint8_t*, int32_t, int32_t, int32_t, int64_t t) override {
        std::lock_guard<std::mutex> lock(mutex);
        last = t;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    int64_t last = -1;
};

std::vector<int64_t> randomTimes(int64_t length) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int64_t> pick(0, length - 1);
    std::vector<int64_t> times(100);
    for (int64_t& t : times)
        t = pick(random);
    return times;
}

// Prints the figures of a layer; returns the p95.
double printFigures(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    printf("  %-58s p50 %6.1f ms, p95 %6.1f ms, max %6.1f ms, mean %6.1f ms\n", what, ms[ms.size() / 2],
           ms[ms.size() * 95 / 100], ms.back(), sum / ms.size());
    return ms[ms.size() * 95 / 100];
}

// The scripted drag: for five places, one frame at a time 30 back, 30 forth, 15 back, 15 forth.
std::vector<int64_t> dragTimes(int64_t length) {
    constexpr int64_t kFrame = 1000000 / 30;
    std::vector<int64_t> times;
    for (int place = 1; place <= 5; ++place) {
        int64_t t = length * place / 6 + kFrame / 2;
        times.push_back(t);
        for (const int steps : {-30, 30, -15, 15})
            for (int i = 0; i < std::abs(steps); ++i)
                times.push_back(t += steps < 0 ? -kFrame : kFrame);
    }
    return times;
}

void scrubFigures(const std::string& main, int64_t length) {
    const std::vector<int64_t> times = dragTimes(length);
    for (const size_t budget : {size_t(48u << 20), size_t(0)}) {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(main, 8);
        if (!reader)
            return;
        reader->setRecentFrameBudget(budget);
        ve::BgraConverter converter;
        std::vector<uint8_t> bgra(960u * 540u * 4u);
        std::vector<double> ms;
        const auto start = Clock::now();
        for (int64_t t : times) {
            const auto step = Clock::now();
            if (const AVFrame* frame = reader->frameAt(t))
                converter.convert(frame, 0, 960, 540, bgra.data());
            ms.push_back(msSince(step));
        }
        const double seconds = msSince(start) / 1000.0;
        char what[96];
        snprintf(what, sizeof what, "scrub, %s:", budget ? "recent frames kept (48 MB)" : "nothing kept");
        printf("  %s %.1f exact frames shown per second, %lld seeks, %lld frames decoded, %zu steps\n", what,
               static_cast<double>(times.size()) / seconds, static_cast<long long>(reader->seekCount()),
               static_cast<long long>(reader->decodedFrames()), times.size());
        printFigures(what, ms);
    }
}

HVIRTUALVIDEO makeComposition(const std::string& main, const std::string& pip, const std::string& caption,
                              int64_t length) {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, length);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(scene, main.c_str()), 3);
    rdVEAddScene(vv, scene);
    if (!pip.empty()) {
        HSCENE pipScene = rdVECreatePIPScene(0, length);
        HMEDIA pipMedia = rdVESceneAddMedia(pipScene, pip.c_str());
        rdVESetMediaDisplayMode(pipMedia, 3);
        const float* r = vebench::kPipRect;
        rdVESetMediaShowRect(pipMedia, SLIDE_RECT{r[0], r[1], r[2], r[3]});
        rdVEAddScene(vv, pipScene);
    }
    if (!caption.empty()) {
        const float* r = vebench::kCaptionRect;
        HCAPTION text = rdVECreateCaption(vv, caption.c_str(), 0, length, SLIDE_RECT{r[0], r[1], r[2], r[3]});
        rdVEAddCaption(vv, 0, text);
    }
    return vv;
}

} // namespace

int main() {
    const char* env = std::getenv("VANTELO_BENCH_PREVIEW_SECONDS");
    const int seconds = env ? std::max(4, std::atoi(env)) : 20;
    std::vector<int> threadCounts;
    if (!std::getenv("VANTELO_BENCH_SEEK_PLAYER_ONLY")) {
        const char* list = std::getenv("VANTELO_BENCH_SEEK_THREADS");
        std::istringstream in(list ? list : "2 4 8");
        for (int n; in >> n;)
            threadCounts.push_back(n);
    }
    // VANTELO_BENCH_SEEK_FOOTAGE names a folder where the footage is kept between runs.
    vetest::TempDir dir;
    const char* kept = std::getenv("VANTELO_BENCH_SEEK_FOOTAGE");
    const std::string folder = kept ? std::string(kept) : dir.path();
    const std::string main = folder + "/camera-" + std::to_string(seconds) + ".mp4",
                      pip = folder + "/pip-" + std::to_string(seconds) + ".mp4",
                      caption = folder + "/caption.png";
    const auto exists = [](const std::string& path) { return std::ifstream(path).good(); };
    if ((!exists(main) && !vebench::makeCameraClip(main, seconds)) ||
        (!exists(pip) && !vebench::makePipClip(pip, seconds)) ||
        (!exists(caption) && !vebench::makeCaption(caption))) {
        printf("seek: FAILED: could not make the sample files\n");
        return 1;
    }
    const int64_t length = seconds * 1000000LL;
    const std::vector<int64_t> times = randomTimes(length);
    int failures = 0;
    printf("seek: %d s camera-like 1080p30 H.264 (17 Mbit/s, key frame every 2 s), 100 random times\n",
           seconds);

    for (int threads : threadCounts) {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(main, threads);
        if (!reader) {
            ++failures;
            continue;
        }
        reader->setRecentFrameBudget(48u << 20);
        ve::BgraConverter converter;
        std::vector<uint8_t> bgra(1920u * 1080u * 4u);
        std::vector<double> decode, both;
        const double cpuStart = cpuMs();
        for (int64_t t : times) {
            const auto start = Clock::now();
            const AVFrame* frame = reader->frameAt(t);
            failures += frame == nullptr;
            decode.push_back(msSince(start));
            if (frame)
                converter.convert(frame, 0, 1920, 1080, bgra.data());
            both.push_back(msSince(start));
        }
        const double cpu = (cpuMs() - cpuStart) / static_cast<double>(times.size());
        char what[96];
        snprintf(what, sizeof what, "reader, %d decoder threads:", threads);
        printf("  reader, %d decoder threads: %.1f frames decoded and %.1f ms of CPU time per seek\n",
               threads, static_cast<double>(reader->decodedFrames()) / static_cast<double>(times.size()),
               cpu);
        printFigures(what, decode);
        snprintf(what, sizeof what, "reader + conversion to 1920x1080, %d threads:", threads);
        printFigures(what, both);
    }

    struct Case {
        const char* name;
        bool pip, caption;
    };
    // VANTELO_BENCH_SEEK_PLAYER_ONLY=1: the player alone (quicker paired runs).
    const bool playerOnly = std::getenv("VANTELO_BENCH_SEEK_PLAYER_ONLY") != nullptr;
    if (!playerOnly)
        scrubFigures(main, length);
    for (const Case& c : {Case{"renderer, main clip alone", false, false},
                          Case{"renderer, main + picture in picture + caption", true, true}}) {
        if (playerOnly)
            break;
        HVIRTUALVIDEO vv = makeComposition(main, c.pip ? pip : "", c.caption ? caption : "", length);
        auto model = std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
        {
            ve::Renderer renderer(model);
            renderer.setRecentFrameBudget(48u << 20);
            std::vector<uint8_t> frame(1920u * 1080u * 4u);
            std::vector<double> ms;
            for (int64_t t : times) {
                const auto start = Clock::now();
                failures += renderer.render(t, 1920, 1080, frame.data(), 1920 * 4) != VE_RESULT_OK;
                ms.push_back(msSince(start));
            }
            printFigures(c.name, ms);
        }
        rdVEVirtualVideoDestory(vv);
    }

    HVIRTUALVIDEO vv = makeComposition(main, pip, caption, length);
    ve::setAudioOutputFactory([]() -> std::unique_ptr<ve::AudioOutput> { return nullptr; });
    double playerP95 = 0;
    {
        WaitingSink sink;
        rdVESetPreviewWindowsHwnd(vv, &sink);
        rdVEPreviewInit(vv);
        rdVEPreviewPause(vv);
        std::vector<double> ms;
        for (int64_t t : times) {
            const auto start = Clock::now();
            rdVEPreviewSeek(vv, t);
            std::unique_lock<std::mutex> lock(sink.mutex);
            failures += !sink.changed.wait_for(lock, std::chrono::seconds(5), [&] { return sink.last == t; });
            ms.push_back(msSince(start));
        }
        playerP95 = printFigures("player paused seek, main + picture in picture + caption", ms);
        printf("  paused seek goal (p95 under 80 ms): %s\n", playerP95 < 80 ? "reached" : "NOT reached");
        rdVESetPreviewWindowsHwnd(vv, nullptr);
    }
    ve::setAudioOutputFactory(nullptr);
    rdVEVirtualVideoDestory(vv);
    if (failures) {
        printf("FAILED: %d renders or paused seeks showed no frame\n", failures);
        return 1;
    }
    return playerP95 < 80 ? 0 : 2;
}
