// Preview speed: frames rendered per second at 960 × 540 from a 1080p30 H.264 clip with one
// picture-in-picture clip and one caption (decoders on 2 threads), paused seek latency over 100
// random seeks, the decode part beside `ffmpeg -benchmark`, and how the sound output behaves over
// 40 short plays. Prints figures, never fails. VANTELO_BENCH_PREVIEW_SECONDS sets the clip length.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioOutput.h"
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
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class WaitingSink : public ve::FrameSink {
public:
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = 960;
        h = 540;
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

} // namespace

int main() {
    const char* env = std::getenv("VANTELO_BENCH_PREVIEW_SECONDS");
    const int seconds = env ? std::max(2, std::atoi(env)) : 10;
    vetest::TempDir dir;
    const std::string clip = dir.file("main.mp4"), pip = dir.file("pip.mp4"),
                      caption = dir.file("caption.png");
    const bool made =
        vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=" + std::to_string(seconds),
                           "-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p",
                           clip}) &&
        vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=640x360:r=30:d=" + std::to_string(seconds), "-c:v",
                           "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p", pip}) &&
        vetest::makePicture(caption, 800, 120);
    if (!made) {
        printf("preview: could not make the sample files\n");
        return 0;
    }
    const int64_t length = seconds * 1000000LL;
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, length);
    rdVESceneAddMedia(scene, clip.c_str());
    rdVEAddScene(vv, scene);
    HSCENE pipScene = rdVECreatePIPScene(0, length);
    HMEDIA pipMedia = rdVESceneAddMedia(pipScene, pip.c_str());
    rdVESetMediaDisplayMode(pipMedia, 3);
    rdVESetMediaShowRect(pipMedia, {0.6f, 0.6f, 0.95f, 0.95f});
    rdVEAddScene(vv, pipScene);
    HCAPTION text = rdVECreateCaption(vv, caption.c_str(), 0, length, {0.1f, 0.05f, 0.9f, 0.2f});
    rdVEAddCaption(vv, 0, text);

    auto model = std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
    {
        ve::Renderer renderer(model);
        renderer.setDecoderThreads(2);
        std::vector<uint8_t> frame(960 * 540 * 4);
        const int frames = seconds * 30;
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i)
            renderer.render(i * 1000000LL / 30, 960, 540, frame.data(), 960 * 4);
        const double elapsed = secondsSince(start);
        printf("preview render: %d frames at 960x540 (1080p30 H.264 with a key frame each second + PIP + "
               "caption, "
               "2 decoder threads) in "
               "%.2f s: %.1f frames per second (goal 30)\n",
               frames, elapsed, frames / elapsed);
    }
    {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(clip, 2);
        const auto start = Clock::now();
        int frames = 0;
        for (int i = 0; reader && i < seconds * 30; ++i)
            frames += reader->frameAt(i * 1000000LL / 30 + 1000) != nullptr;
        const double engine = secondsSince(start);
        const double ffmpeg = ffmpegDecodeSeconds(clip);
        printf("decode part: engine %d frames in %.2f s (%.1f fps); ffmpeg -benchmark -threads 2: %.2f s\n",
               frames, engine, frames / engine, ffmpeg);
    }
    {
        ve::setAudioOutputFactory([]() -> std::unique_ptr<ve::AudioOutput> { return nullptr; });
        WaitingSink sink;
        rdVESetPreviewWindowsHwnd(vv, &sink);
        rdVEPreviewInit(vv);
        rdVEPreview(vv);
        rdVEPreviewPause(vv);
        std::mt19937 random(42);
        std::uniform_int_distribution<int64_t> pick(0, length - 1);
        std::vector<double> latencies;
        for (int i = 0; i < 100; ++i) {
            const int64_t target = pick(random);
            const auto start = Clock::now();
            rdVEPreviewSeek(vv, target);
            std::unique_lock<std::mutex> lock(sink.mutex);
            sink.changed.wait_for(lock, std::chrono::seconds(5), [&] { return sink.last == target; });
            latencies.push_back(secondsSince(start) * 1000);
        }
        std::sort(latencies.begin(), latencies.end());
        printf("paused seek: p50 %.1f ms, p95 %.1f ms over 100 random seeks (goal p95 < 150 ms)\n",
               latencies[50], latencies[95]);
        rdVESetPreviewWindowsHwnd(vv, nullptr);
        ve::setAudioOutputFactory(nullptr);
    }
    rdVEVirtualVideoDestory(vv);
    benchAudioOutput();
    return 0;
}
