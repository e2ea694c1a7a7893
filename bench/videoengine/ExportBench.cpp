// Export cost on camera-like footage (see BenchFootage.h): a 1080p30 main clip with its sound, a
// 720p picture-in-picture clip, a music track and a caption fading in and out over the first 10 s,
// exported to H.264 veryfast at 6 Mbit/s with AAC. Beside it, pinned to the same cores, two ffmpeg
// command lines with the same encoder settings: the same composition with its filters, and the
// unavoidable work alone (decoding the main clip, the picture in picture and the music, encoding the
// main clip). Prints wall time, CPU time (user + system), peak memory and the fresh pages the system
// handed out per picture (an export that reuses its buffers takes few) of each, and the goals:
// the engine's CPU at most 1.1x the unavoidable work's, its peak memory no higher than the command
// line's. Exits with 1 when the engine's export failed or wrote fewer frames than the film has.
// VANTELO_BENCH_EXPORT_SECONDS sets the length (default 60 s); VANTELO_BENCH_CPUS the cores
// (default "0,1"; "all" leaves the affinity alone); VANTELO_BENCH_EXPORT_ROUNDS repeats the three
// runs in turn and prints medians (default 1). VANTELO_BENCH_FOOTAGE names a folder where the footage
// is made once and reused by later runs of the same length, and VANTELO_BENCH_ENGINE_ONLY=1 runs
// the engine's export alone (the same work, no command-line runs).
#include "BenchFootage.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fraction of the frame in whole pixels, as the command line's filters need them.
int px(float fraction, int size) {
    return static_cast<int>(fraction * size + 0.5f);
}

double ownCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long ownMinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Pins this thread, and so every thread and child process made after it, to the listed cores.
std::string pinTo(const char* list) {
    if (!strcmp(list, "all"))
        return "all cores";
    cpu_set_t set;
    CPU_ZERO(&set);
    std::string text = list;
    for (size_t at = 0; at < text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        CPU_SET(atoi(text.substr(at, comma - at).c_str()), &set);
        at = comma + 1;
    }
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        return "cores " + text + " refused, unpinned";
    return "cores " + text;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    std::vector<double> wall, cpu, peakMb, faults;
    bool failed = false;
    void add(double w, double c, double peakKb, long minorFaults, int frames, bool ok) {
        wall.push_back(w);
        cpu.push_back(c);
        peakMb.push_back(peakKb / 1024);
        faults.push_back(double(minorFaults) / frames);
        failed |= !ok;
    }
    void print(const char* name, int frames) const {
        printf("  %-28s %6.1f fps  wall %6.1f s  CPU %6.1f s  peak memory %5.0f MB  fresh pages %4.0f a "
               "picture%s\n",
               name, frames / median(wall), median(wall), median(cpu), median(peakMb), median(faults),
               failed ? "  FAILED" : "");
    }
};

} // namespace

int main() {
    int seconds = 60;
    if (const char* env = getenv("VANTELO_BENCH_EXPORT_SECONDS"))
        seconds = std::max(2, atoi(env));
    int rounds = 1;
    if (const char* env = getenv("VANTELO_BENCH_EXPORT_ROUNDS"))
        rounds = std::clamp(atoi(env), 1, 9);
    const bool engineOnly = getenv("VANTELO_BENCH_ENGINE_ONLY") && atoi(getenv("VANTELO_BENCH_ENGINE_ONLY"));
    vetest::TempDir dir;
    std::string footage = dir.path();
    if (const char* kept = getenv("VANTELO_BENCH_FOOTAGE")) {
        footage = std::string(kept) + "/" + std::to_string(seconds) + "s";
        mkdir(kept, 0755);
        mkdir(footage.c_str(), 0755);
    }
    const std::string mainClip = footage + "/camera.mp4", pipClip = footage + "/pip.mp4",
                      music = footage + "/music.mp3", caption = footage + "/caption.png";
    struct stat made {};
    const bool reuse = footage != dir.path() && stat((footage + "/complete").c_str(), &made) == 0;
    if (!reuse) {
        if (!vebench::makeCameraClip(mainClip, seconds) || !vebench::makePipClip(pipClip, seconds) ||
            !vebench::makeMusic(music, seconds) || !vebench::makeCaption(caption)) {
            printf("export: FAILED: could not make the sample files\n");
            return 1;
        }
        if (FILE* mark = fopen((footage + "/complete").c_str(), "w"))
            fclose(mark);
    }
    // Made on all cores; measured on the pinned ones.
    const std::string cores = pinTo(getenv("VANTELO_BENCH_CPUS") ? getenv("VANTELO_BENCH_CPUS") : "0,1");
    const int64_t end = int64_t(seconds) * 1000000;
    const int captionSeconds = std::min(seconds, 10);
    const int frames = seconds * 30;
    const std::vector<std::string> videoSettings = {"-c:v",  "libx264", "-preset", "veryfast", "-b:v",
                                                    "6000k", "-r",      "30",      "-pix_fmt", "yuv420p"};
    const std::vector<std::string> audioSettings = {"-c:a", "aac",   "-b:a", "128k",
                                                    "-ar",  "44100", "-ac",  "2"};
    const float* pr = vebench::kPipRect;
    const float* cr = vebench::kCaptionRect;

    // The command line: the same places in pixels, its overlay filters, the main clip's sound mixed
    // with the music, the same encoder settings.
    const int pipX = px(pr[0], 1920), pipY = px(pr[1], 1080);
    const int pipW = px(pr[2], 1920) - pipX, pipH = px(pr[3], 1080) - pipY;
    const int capX = px(cr[0], 1920), capY = px(cr[1], 1080);
    const int capW = px(cr[2], 1920) - capX, capH = px(cr[3], 1080) - capY;
    const std::string filters =
        "[1:v]scale=" + std::to_string(pipW) + ":" + std::to_string(pipH) +
        "[p];[0:v][p]overlay=" + std::to_string(pipX) + ":" + std::to_string(pipY) +
        "[a];[2:v]scale=" + std::to_string(capW) + ":" + std::to_string(capH) +
        ",format=rgba,fade=in:st=0:d=0.5:alpha=1,fade=out:st=" + std::to_string(captionSeconds - 0.5) +
        ":d=0.5:alpha=1[c];[a][c]overlay=" + std::to_string(capX) + ":" + std::to_string(capY) +
        ":eof_action=pass,format=yuv420p[v];[0:a][3:a]amix=inputs=2:duration=first[m]";
    std::vector<std::string> cli = {"-i",
                                    mainClip,
                                    "-i",
                                    pipClip,
                                    "-loop",
                                    "1",
                                    "-framerate",
                                    "30",
                                    "-t",
                                    std::to_string(captionSeconds),
                                    "-i",
                                    caption,
                                    "-i",
                                    music,
                                    "-filter_complex",
                                    filters,
                                    "-map",
                                    "[v]",
                                    "-map",
                                    "[m]",
                                    "-frames:v",
                                    std::to_string(frames)};
    cli.insert(cli.end(), videoSettings.begin(), videoSettings.end());
    cli.insert(cli.end(), audioSettings.begin(), audioSettings.end());
    cli.push_back(dir.file("cli.mp4"));
    // The unavoidable work: every stream the composition shows or plays decoded, the main clip
    // encoded with the same settings; the rest decoded into nothing.
    const std::string t = std::to_string(seconds);
    const std::vector<std::string> unavoidable = {"-i",
                                                  mainClip,
                                                  "-i",
                                                  pipClip,
                                                  "-i",
                                                  music,
                                                  "-map",
                                                  "0:v",
                                                  "-t",
                                                  t,
                                                  "-c:v",
                                                  "libx264",
                                                  "-preset",
                                                  "veryfast",
                                                  "-b:v",
                                                  "6000k",
                                                  dir.file("alone.mp4"),
                                                  "-map",
                                                  "1:v",
                                                  "-map",
                                                  "2:a",
                                                  "-t",
                                                  t,
                                                  "-f",
                                                  "null",
                                                  "-"};

    Figures engine, commandLine, limit;
    bool engineFailed = false;
    for (int round = 0; round < rounds; ++round) {
        HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
        HSCENE scene = rdVECreateScene(0, end);
        rdVESetMediaDisplayMode(rdVESceneAddMedia(scene, mainClip.c_str()), 3);
        rdVEAddScene(vv, scene);
        HSCENE pip = rdVECreatePIPScene(0, end);
        HMEDIA small = rdVESceneAddMedia(pip, pipClip.c_str());
        rdVESetMediaDisplayMode(small, 3);
        rdVESetMediaShowRect(small, SLIDE_RECT{pr[0], pr[1], pr[2], pr[3]});
        rdVEAddScene(vv, pip);
        HCAPTION text = rdVECreateCaption(vv, caption.c_str(), 0, int64_t(captionSeconds) * 1000000,
                                          SLIDE_RECT{cr[0], cr[1], cr[2], cr[3]});
        rdVESetCaptionFadeTime(vv, text, 500000, 500000);
        rdVEAddCaption(vv, 0, text);
        rdVEAddAudioMedia(vv, music.c_str(), 0.8, 0, 0, 0, 0);
        const std::string engineOut = dir.file("engine.mp4");
        rdVESetFrameSize(vv, 1920, 1080);
        rdVESetOutPath(vv, engineOut.c_str());
        rdVESetVideoCodec(vv, "libx264");
        rdVESetFPS(vv, 30);
        rdVESetVideoBitrate(vv, 6000);
        rdVESetAudioCodec(vv, "aac");
        rdVESetAudioBitrate(vv, 128);
        rdVESetAudioSamples(vv, 44100);
        rdVESetAudioChannels(vv, 2);
        const double cpuBefore = ownCpuSeconds();
        const long faultsBefore = ownMinorFaults();
        const Clock::time_point engineStart = Clock::now();
        const int32_t result = rdVEEditMedia(vv);
        const double engineSeconds = secondsSince(engineStart);
        rdVEVirtualVideoDestory(vv);
        engine.add(engineSeconds, ownCpuSeconds() - cpuBefore, vebench::ownPeakKb(),
                   ownMinorFaults() - faultsBefore, frames, result == VE_RESULT_OK);
        const vetest::OutputInfo written = vetest::probeOutput(engineOut);
        if (result != VE_RESULT_OK || written.videoFrames < frames || !written.hasAudio) {
            printf("  FAILED: the engine wrote %d of %d frames%s\n", written.videoFrames, frames,
                   written.hasAudio ? "" : ", no sound");
            engineFailed = true;
        }
        if (engineOnly)
            continue;
        const vebench::RunResult whole = vebench::runFfmpegTimed(cli);
        commandLine.add(whole.seconds, whole.cpuSeconds, whole.peakKb, whole.minorFaults, frames, whole.ok);
        const vebench::RunResult alone = vebench::runFfmpegTimed(unavoidable);
        limit.add(alone.seconds, alone.cpuSeconds, alone.peakKb, alone.minorFaults, frames, alone.ok);
    }

    printf(
        "export %d s of camera-like 1080p30 footage (main clip with sound, 720p picture in picture, music, "
        "caption for %d s) to H.264 veryfast 6 Mbit/s + AAC on %s, %s of %d round%s:\n",
        seconds, captionSeconds, cores.c_str(), rounds > 1 ? "medians" : "figures", rounds,
        rounds > 1 ? "s" : "");
    engine.print("engine", frames);
    if (engineOnly)
        return engineFailed ? 1 : 0;
    commandLine.print("ffmpeg, whole composition", frames);
    limit.print("ffmpeg, unavoidable work", frames);
    const double cpuRatio = median(engine.cpu) / median(limit.cpu);
    const double peakRatio = median(engine.peakMb) / median(commandLine.peakMb);
    printf("  engine CPU / unavoidable work's: %.2fx (goal at most 1.10x)%s\n", cpuRatio,
           cpuRatio <= 1.10 ? "  reached" : "  NOT reached");
    printf("  engine peak memory / whole command line's: %.2fx (goal at most 1.00x)%s\n", peakRatio,
           peakRatio <= 1.0 ? "  reached" : "  NOT reached");
    printf("  wall: engine %.2fx the command line's speed, %.2fx the unavoidable work's\n",
           median(commandLine.wall) / median(engine.wall), median(limit.wall) / median(engine.wall));
    return engineFailed ? 1 : 0;
}
