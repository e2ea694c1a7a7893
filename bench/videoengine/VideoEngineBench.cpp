// Prints the engine's probe and thumbnail speeds beside the ffmpeg command line (one ffmpeg
// process per thumbnail, as a tool without an engine would run it; process start-up included).
// VANTELO_BENCH_LONG_SECONDS sets the length of the long clip (default 600 s). Exits with 1 when a
// probe or a thumbnail failed.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Set by either benchmark and read by main after both have run, so a failed probe does not keep
// the thumbnail figures from being printed.
bool g_failed = false;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Text for ffmpeg's -ss, which takes decimal seconds: 7500000 µs gives "7.500". Anything finer
// than a millisecond is rounded.
std::string microsToSeconds(int64_t us) {
    char text[32];
    snprintf(text, sizeof text, "%.3f", us / 1e6);
    return text;
}

void benchProbe(const vetest::TempDir& dir) {
    const std::vector<std::string> kinds = {"clip.mp4", "tone.mp3", "still.png", "still.jpg", "anim.gif"};
    // The && chain stops at the first sample that cannot be made, and then nothing is timed.
    const bool made = vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=3", "-f", "lavfi",
                                         "-i", "sine=d=3", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                                         "aac", "-shortest", dir.file(kinds[0])}) &&
                      vetest::makeTone(dir.file(kinds[1]), 3.0, 0.5, 0.0) &&
                      vetest::makePicture(dir.file(kinds[2]), 640, 480) &&
                      vetest::makePicture(dir.file(kinds[3]), 640, 480) &&
                      vetest::makeGif(dir.file(kinds[4]));
    if (!made) {
        printf("probe: FAILED: could not make the sample files\n");
        g_failed = true;
        return;
    }
    std::vector<std::string> files;
    // A hundred files over five kinds makes twenty of each; file 7 is a copy of kinds[2],
    // "f7_still.png". The number keeps the names apart, since copy_file throws when the target
    // exists.
    for (int i = 0; i < 100; ++i) {
        const std::string& kind = kinds[static_cast<size_t>(i) % kinds.size()];
        const std::string copy = dir.file("f" + std::to_string(i) + "_" + kind);
        std::filesystem::copy_file(dir.file(kind), copy);
        files.push_back(copy);
    }
    // The clock starts after the copying, so only the probe calls are measured.
    const auto start = Clock::now();
    int ok = 0;
    for (const std::string& file : files) {
        int64_t duration = 0;
        RD_VE_AUDIO_INFO audio{};
        RD_VE_VIDEO_INFO video{};
        // The comparison adds 1 for a success and 0 for a failure, so a file that cannot be probed
        // still counts in the time.
        ok += rdVEGetMediaInfoLite(file.c_str(), &duration, &audio, &video) == VE_RESULT_OK;
    }
    const double total = secondsSince(start);
    printf("probe: %d files (%d ok) in %.3f s, %.2f ms per file\n", static_cast<int>(files.size()), ok, total,
           total * 1000.0 / files.size());
    if (ok != static_cast<int>(files.size())) {
        printf("probe: FAILED: %d of %d files probed\n", ok, static_cast<int>(files.size()));
        g_failed = true;
    }
}

void benchThumbnails(const vetest::TempDir& dir) {
    const char* env = getenv("VANTELO_BENCH_LONG_SECONDS");
    // atoi gives 0 for text that is not a number, which the lower limit turns into 10 s; the 600 s
    // apply only when the variable is not set.
    const int seconds = env ? std::max(10, atoi(env)) : 600;
    const std::string clip = dir.file("long1080.mp4");
    printf("thumbnails: making a %d s 1080p H.264 clip...\n", seconds);
    // Making the clip can take long, and without the flush the message could sit in the buffer
    // until then when the output goes to a pipe.
    fflush(stdout);
    if (!vetest::makeLongClip(clip, seconds, 1920, 1080)) {
        printf("thumbnails: FAILED: could not make the clip\n");
        g_failed = true;
        return;
    }
    constexpr int kCount = 40, kW = 160, kH = 90;
    std::vector<int64_t> times;
    // Takes the middle of each of 40 equal slices, so that no time falls on the very start or end.
    // With 600 s a slice is 15 s, and the times run from 7.5 s to 592.5 s.
    for (int i = 0; i < kCount; ++i)
        times.push_back(static_cast<int64_t>((i + 0.5) * seconds * 1e6 / kCount));
    // One BGRA buffer of 160 × 90 × 4 = 57600 bytes, overwritten by each thumbnail. Only the
    // result codes are checked, not the pixels.
    std::vector<uint8_t> pixels(kW * kH * 4);
    for (int flag : {0, 1}) {
        const char* mode = flag == 0 ? "fast" : "accurate";
        auto start = Clock::now();
        // Opening and closing lie inside the timed span, so the engine's figure carries the cost
        // of opening the clip once, while the command line pays it for each thumbnail.
        HMEDIASNAPSHOT reader = rdVEMediaSnapshotOpen(clip.c_str());
        int ok = 0;
        for (int64_t t : times)
            ok += rdVEMediaSnapshotBGRA(reader, flag, t, kW, kH, pixels.data()) == VE_RESULT_OK;
        rdVEMediaSnapshotClose(reader);
        const double engine = secondsSince(start);

        start = Clock::now();
        for (int64_t t : times) {
            std::vector<std::string> args;
            // The counterpart of the engine's flag 0: the decoder skips all but key frames, and
            // ffmpeg does not discard the frames before the wanted time. Both are input options,
            // so they must come before -i, which is why the common arguments are appended after
            // them. With flag 1 the list stays empty and ffmpeg seeks accurately, its default.
            if (flag == 0)
                args = {"-skip_frame", "nokey", "-noaccurate_seek"};
            // With -ss ahead of -i ffmpeg seeks in the input instead of decoding from the start up
            // to the wanted time.
            const std::vector<std::string> rest = {"-ss",       microsToSeconds(t),
                                                   "-i",        clip,
                                                   "-frames:v", "1",
                                                   "-s",        std::to_string(kW) + "x" + std::to_string(kH),
                                                   "-pix_fmt",  "bgra",
                                                   "-f",        "rawvideo",
                                                   "/dev/null"};
            args.insert(args.end(), rest.begin(), rest.end());
            vetest::runFfmpeg(args);
        }
        const double cli = secondsSince(start);
        // A ratio below 1 means the engine was faster: 2 s against 8 s prints 0.25.
        printf("thumbnails %-8s: engine %d/%d in %.3f s (%.1f per s), ffmpeg CLI %.3f s (%.1f per s), "
               "engine/CLI time ratio %.2f\n",
               mode, ok, kCount, engine, kCount / engine, cli, kCount / cli, engine / cli);
        if (ok != kCount) {
            printf("thumbnails: FAILED: %d of %d made\n", ok, kCount);
            g_failed = true;
        }
    }
}

} // namespace

int main() {
    vetest::TempDir dir;
    if (dir.path().empty()) {
        printf("FAILED: no temporary folder\n");
        return 1;
    }
    benchProbe(dir);
    benchThumbnails(dir);
    return g_failed ? 1 : 0;
}
