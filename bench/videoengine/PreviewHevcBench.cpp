// Real-time play of a clip heavier than the machine decodes in real time: a 4K HEVC 10-bit clip with
// a key frame every 8.3 s (250 frames), a 1080p picture in picture and a caption, played through
// the player on the cores this process is given (run it under `taskset -c 0,1` for the 2-core
// figure). A player that falls behind leaves frames out evenly and decodes on forward: the longest
// freeze (wall time between two frames shown) stays short and the clips never seek while playing.
// Prints frames shown, frames dropped, seeks (forward to key frames the clock had passed, and back,
// which a play must never make), how far behind the clock the picture was over the play, the
// longest freeze and the cores kept busy; exits non-zero when it could not make the clip or showed
// no frame. After the play, a pause 3 s into a play from 20 s (10 s for a 20 s clip): how long the
// exact paused frame takes (a play behind its clock decodes the pictures nothing refers to without
// the loop filter; the paused frame decodes on from where the play stood); exits non-zero when
// that takes over half a second, and when the play froze or trailed its clock by more than that.
// VANTELO_BENCH_HEVC_SECONDS sets the
// clip length (10 by default, at least 4); VANTELO_BENCH_HEVC_DIR keeps the made files in that folder
// and uses them again on the next run (paired runs without making the clip each time).
#include "BenchFootage.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/common/FrameSink.h"
#include "videoengine/preview/Player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the frames shown and the longest wall time between two of them.
class FreezeSink : public ve::FrameSink {
public:
    FreezeSink(int w, int h) : m_width(w), m_height(h) {}
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = m_width;
        h = m_height;
    }
    void presentFrame(const uint8_t*, int32_t, int32_t, int32_t, int64_t t) override {
        std::lock_guard<std::mutex> lock(mutex);
        const Clock::time_point now = Clock::now();
        if (player)
            behind.push_back(player->playClock() - t);
        if (shown > 0) {
            const double freeze = std::chrono::duration<double>(now - lastAt).count();
            longestFreeze = std::max(longestFreeze, freeze);
            longestStep = std::max(longestStep, t - lastT);
            freezes.push_back({freeze, t, t - lastT});
        } else {
            firstAt = now;
        }
        ++shown;
        lastAt = now;
        lastT = t;
    }
    std::mutex mutex;
    int shown = 0;
    Clock::time_point firstAt, lastAt;
    int64_t lastT = 0;
    double longestFreeze = 0;    // seconds of wall time between two frames shown
    std::vector<int64_t> behind; // µs the picture lagged the play's clock when each frame was shown
    ve::Player* player = nullptr;
    int64_t longestStep = 0; // µs of the timeline between two frames shown
    struct Freeze {
        double seconds;  // wall time since the frame before
        int64_t t, step; // µs of the timeline the frame shows, and since the frame before
    };
    std::vector<Freeze> freezes;

private:
    const int m_width, m_height;
};

// How long after a pause the exact frame at the play head may take to show.
constexpr double kPauseGoalMs = 500;
// The longest the picture may stand, and the most it may trail the clock, over the play.
constexpr double kPlayGoalMs = 500;

// The cores this process may run on (taskset counts).
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

} // namespace

int main() {
    const char* env = std::getenv("VANTELO_BENCH_HEVC_SECONDS");
    const int seconds = env ? std::max(4, std::atoi(env)) : 10;
    vetest::TempDir dir;
    const char* keep = std::getenv("VANTELO_BENCH_HEVC_DIR");
    const std::string folder = keep ? std::string(keep) : dir.path();
    const std::string tag = std::to_string(seconds);
    const std::string main = folder + "/uhd-hevc10-" + tag + ".mp4", pip = folder + "/pip-" + tag + ".mp4",
                      caption = folder + "/caption.png";
    // Grain that changes every frame gives the decoder a camera's work per picture.
    const bool kept = keep && std::filesystem::exists(main) && std::filesystem::exists(pip) &&
                      std::filesystem::exists(caption);
    const bool made =
        kept ||
        (vetest::runFfmpeg(
             {"-f", "lavfi", "-i",
              "testsrc2=s=3840x2160:r=30:d=" + std::to_string(seconds) + ",noise=alls=10:allf=t+u",
              "-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-preset", "ultrafast", "-b:v", "40M",
              "-x265-params", "keyint=250:min-keyint=250:log-level=error", "-an", main}) &&
         vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=1920x1080:r=30:d=" + std::to_string(seconds),
                            "-c:v", "libx264", "-preset", "faster", "-b:v", "12M", "-g", "60", "-pix_fmt",
                            "yuv420p", "-an", pip}) &&
         vebench::makeCaption(caption));
    if (!made) {
        printf("preview 4K HEVC 10-bit: could not make the sample files (ffmpeg with libx265)\n");
        return 1;
    }
    const int64_t length = seconds * 1000000LL;
    const int frames = seconds * 30;

    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    vebench::addMainAndPip(vv, main, pip, length);
    const float* c = vebench::kCaptionRect;
    HCAPTION text = rdVECreateCaption(vv, caption.c_str(), 0, length, SLIDE_RECT{c[0], c[1], c[2], c[3]});
    rdVEAddCaption(vv, 0, text);

    // Without a sound device the wall clock leads, as the sound clock would.
    ve::setAudioOutputFactory([]() -> std::unique_ptr<ve::AudioOutput> { return nullptr; });
    FreezeSink sink(1280, 720);
    rdVESetPreviewWindowsHwnd(vv, &sink);
    rdVEPreviewInit(vv);
    std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        sink.player = player.get();
    }
    const double cpuAtStart = processorSeconds();
    const auto start = Clock::now();
    rdVEPreview(vv);
    while (rdVEGetCurrentPlaybackTime(vv) < length && secondsSince(start) < 3.0 * seconds + 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double played = secondsSince(start);
    const double cpu = processorSeconds() - cpuAtStart;
    int64_t lastShown = 0; // µs of the clip the picture showed when the clock reached the end
    double lastAtSeconds = 0;
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        lastShown = sink.lastT;
        lastAtSeconds = std::chrono::duration<double>(sink.lastAt - start).count();
    }
    const uint64_t dropped = player ? player->framesDropped() : 0;
    const long long decoded = player ? static_cast<long long>(player->decodedFrames()) : 0;
    const long long rough = player ? static_cast<long long>(player->roughRenders()) : 0;
    const long long seeks = player ? static_cast<long long>(player->sourceSeeks()) : 0;
    const long long seeksBack = player ? static_cast<long long>(player->sourceSeeksBack()) : 0;
    const long long jumps = player ? static_cast<long long>(player->keyFrameJumps()) : 0;
    int shown = 0;
    double freeze = 0, firstFrame = 0;
    int64_t step = 0;
    std::vector<int64_t> behind;
    std::vector<FreezeSink::Freeze> freezes;
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        sink.player = nullptr;
        behind = sink.behind;
        freezes = sink.freezes;
        shown = sink.shown;
        freeze = sink.longestFreeze;
        step = sink.longestStep;
        if (shown > 0)
            firstFrame = std::chrono::duration<double>(sink.firstAt - start).count();
    }
    // A pause in a play behind its clock: the paused frame is exact, decoded anew from its key
    // frame where the play's pictures were rough; the last frame of the play stays shown meanwhile.
    // Played from 20 s (a key frame at 16.7 s before it, the next at 25 s) for 3 s, then paused.
    double pauseMs = -1;
    bool pausedRough = false, pausedKept = false;
    int64_t pausedBack = 0;                     // µs the play-head went back from the clock at the pause
    long long pauseSeeks = 0, pauseDecoded = 0; // what the clips' decoders did for the paused frame
    const int64_t from = std::min<int64_t>(20000000, length / 2);
    const auto shows = [&](int64_t t) {
        std::lock_guard<std::mutex> lock(sink.mutex);
        return sink.lastT == t;
    };
    const auto seekedAt = Clock::now();
    rdVEPreviewSeek(vv, from); // paused there first: the play starts from a decoder in place
    while (!shows(from) && secondsSince(seekedAt) < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (shows(from) && rdVEPreview(vv) == VE_RESULT_OK) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        pausedRough = player && player->lastRenderRough();
        int shownBefore = 0;
        {
            std::lock_guard<std::mutex> lock(sink.mutex);
            shownBefore = sink.shown;
        }
        const int64_t clockBefore = player ? player->playClock() : 0;
        pauseSeeks = player ? player->sourceSeeks() : 0;
        pauseDecoded = player ? player->decodedFrames() : 0;
        const auto pausedAt = Clock::now();
        rdVEPreviewPause(vv);
        const int64_t at = rdVEGetCurrentPlaybackTime(vv);
        pausedBack = clockBefore - at;
        while (secondsSince(pausedAt) < 30) {
            {
                std::lock_guard<std::mutex> lock(sink.mutex);
                if (sink.shown > shownBefore && sink.lastT == at) {
                    pauseMs = std::chrono::duration<double>(sink.lastAt - pausedAt).count() * 1000;
                    break;
                }
                // An exact frame on screen stays (the play-head goes back to it): nothing more is
                // drawn.
                if (sink.lastT == at && secondsSince(pausedAt) > 1.0) {
                    pauseMs = 0;
                    pausedKept = true;
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (player) {
        pauseSeeks = player->sourceSeeks() - pauseSeeks;
        pauseDecoded = player->decodedFrames() - pauseDecoded;
    }
    rdVEPreviewStop(vv);
    rdVESetPreviewWindowsHwnd(vv, nullptr);
    std::sort(behind.begin(), behind.end());
    double behindSum = 0;
    for (int64_t b : behind)
        behindSum += b;
    const auto behindAt = [&](size_t percent) {
        return behind.empty() ? 0.0
                              : behind[std::min(behind.size() - 1, behind.size() * percent / 100)] / 1000.0;
    };
    printf(
        "preview 4K HEVC 10-bit (%d s, a key frame every 8.3 s) + 1080p picture in picture + caption, "
        "1280x720, %d cores:\n"
        "  %d of %d frames shown in %.2f s (first after %.0f ms), %llu rendered frames dropped as late, "
        "%lld seeks in the clips (opening each clip seeks once; %lld jumps to a key frame the clock had "
        "passed, %lld seeks back)\n"
        "  longest freeze %.0f ms (longest step %.0f ms of the clip), %.2f cores busy\n"
        "  the picture behind the play's clock when shown: on average %.0f ms, median %.0f ms, p95 %.0f ms, "
        "most %.0f ms; %.2f s behind when the clock reached the end\n",
        seconds, usableCores(), shown, frames, played, firstFrame * 1000,
        static_cast<unsigned long long>(dropped), seeks, jumps, seeksBack, freeze * 1000, step / 1000.0,
        played > 0 ? cpu / played : 0.0, behind.empty() ? 0.0 : behindSum / behind.size() / 1000.0,
        behindAt(50), behindAt(95), behind.empty() ? 0.0 : behind.back() / 1000.0,
        (length - lastShown) / 1e6);
    printf("  %lld frames decoded in both clips (%.1f a second), %lld renders without the loop filter\n",
           decoded, played > 0 ? decoded / played : 0.0, rough);
    // Where the picture stood longest: the wall time, the frame shown after it and the step to it.
    std::sort(freezes.begin(), freezes.end(),
              [](const FreezeSink::Freeze& a, const FreezeSink::Freeze& b) { return a.seconds > b.seconds; });
    printf("  the last frame shown %.2f s after the play started, at %.2f s of the clip\n", lastAtSeconds,
           lastShown / 1e6);
    printf("  a pause 3 s into a play from %.0f s (the play %s the loop filter): the exact paused frame "
           "after %.0f ms%s, the play-head %.0f ms before the clock; %lld seeks and %lld frames decoded "
           "for it\n",
           from / 1e6, pausedRough ? "without" : "with", pauseMs,
           pausedKept ? " (the exact frame on screen kept)" : "", pausedBack / 1000.0, pauseSeeks,
           pauseDecoded);
    printf("  longest freezes:");
    for (size_t i = 0; i < std::min<size_t>(5, freezes.size()); ++i)
        printf(" %.0f ms before %.2f s (step %.0f ms)", freezes[i].seconds * 1000, freezes[i].t / 1e6,
               freezes[i].step / 1000.0);
    printf("\n");
    ve::setAudioOutputFactory(nullptr);
    rdVEVirtualVideoDestory(vv);
    if (shown == 0) {
        printf("preview 4K HEVC 10-bit: no frame was shown\n");
        return 1;
    }
    // The paused picture's goal: the exact frame at the play head within half a second of the
    // pause (a pause that never showed it misses too).
    const bool pauseInTime = pauseMs >= 0 && pauseMs <= kPauseGoalMs;
    printf("  goal: the exact paused frame within %.0f ms of the pause: %s\n", kPauseGoalMs,
           pauseInTime ? "reached" : "missed");
    // The play's goals: the picture never stands longer, nor trails the clock by more.
    const double mostBehindMs = behind.empty() ? 0.0 : behind.back() / 1000.0;
    const bool playInTime = freeze * 1000 <= kPlayGoalMs && mostBehindMs <= kPlayGoalMs;
    printf("  goal: no freeze over %.0f ms and never more than %.0f ms behind the clock: %s\n", kPlayGoalMs,
           kPlayGoalMs, playInTime ? "reached" : "missed");
    return pauseInTime && playInTime ? 0 : 1;
}
