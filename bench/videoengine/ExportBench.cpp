// Export cost on camera-like footage (see BenchFootage.h): a 1080p30 main clip with its sound, a
// 720p picture-in-picture clip, a music track and a caption fading in and out over the first 10 s,
// exported to H.264 veryfast at 6 Mbit/s with AAC. Beside it, pinned to the same cores, two ffmpeg
// command lines with the same encoder settings (the engine's key frame every 2 s included): the
// same composition with its filters, and the unavoidable work alone (decoding the main clip, the
// picture in picture and the music, encoding the main clip). Prints wall time, CPU time (user +
// system of the whole process) and peak memory of each (the engine's counted per export), the
// fresh pages the system handed out per picture (an export that reuses its buffers takes few), and
// the goals: the engine's CPU at most 1.05x the unavoidable work's, the peak memory of its first
// export (in a process that exported nothing before) no higher than the command line's; exits with
// 2 when a goal is missed.
//
// On a shared machine every process's time is inflated by the others' load alike, so the engine
// and the unavoidable work run one after the other in pairs, and the ratio is taken per pair:
// VANTELO_BENCH_EXPORT_ROUNDS pairs (default 1, at most 9; with more than one, an unmeasured
// warm-up pair runs first), their median and spread, and the load average before and after.
// Exits with 1 when the engine's composition lacks a layer or the music, when its export failed or
// wrote fewer frames or no sound, or when a command line failed or wrote fewer frames: a run that
// measured less than it names.
// VANTELO_BENCH_EXPORT_SECONDS sets the length (default 60 s); VANTELO_BENCH_CPUS the cores
// (default "0,1"; "all" leaves the affinity alone); VANTELO_BENCH_EXPORT_COMPOSITION=0 leaves out
// the whole composition's command line (and so the memory goal). VANTELO_BENCH_FOOTAGE names a
// folder where the footage is made once and reused by later runs of the same length, and
// VANTELO_BENCH_ENGINE_ONLY=1 runs the engine's export alone (the same work, no command-line runs;
// for a profiler).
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

// The engine's processor time at most this many times the unavoidable work's.
constexpr double kCpuGoal = 1.05;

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

// Starts the process's peak resident memory over from what it holds now, so that each export's
// peak is its own and not the highest of the rounds before it. False where the system cannot.
bool resetOwnPeak() {
    FILE* f = fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = fputs("5", f) >= 0;
    return fclose(f) == 0 && written;
}

// The process's peak resident memory in kB since the last reset (VmHWM), else since its start.
long ownPeakSinceResetKb() {
    if (FILE* f = fopen("/proc/self/status", "r")) {
        char line[256];
        long kb = -1;
        while (fgets(line, sizeof line, f))
            if (sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                break;
        fclose(f);
        if (kb > 0)
            return kb;
    }
    return vebench::ownPeakKb();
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

// The machine's load average over 1, 5 and 15 minutes.
std::string loadAverage() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    snprintf(text, sizeof text, "%.1f %.1f %.1f", load[0], load[1], load[2]);
    return text;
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
    // The engine's export puts a key frame every 2 s (60 pictures here); x264's own default of 250
    // costs less to encode, so the command lines are given the engine's.
    const std::string keyInterval = "60";
    const std::vector<std::string> videoSettings = {"-c:v", "libx264", "-preset",  "veryfast",
                                                    "-b:v", "6000k",   "-g",       keyInterval,
                                                    "-r",   "30",      "-pix_fmt", "yuv420p"};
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
                                                  "-g",
                                                  keyInterval,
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

    // The peak of the first export, in a process that has exported nothing before: later exports
    // start from what the earlier ones left in the allocator's free lists (about 55 MB more).
    double firstPeakKb = 0;
    const auto exportOnce = [&](Figures& figures) {
        HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
        // Every layer and sound must be in the composition: an export that could not take one
        // would measure less work than it names.
        HSCENE scene = rdVECreateScene(0, end);
        HMEDIA big = rdVESceneAddMedia(scene, mainClip.c_str());
        rdVESetMediaDisplayMode(big, 3);
        rdVEAddScene(vv, scene);
        HSCENE pip = rdVECreatePIPScene(0, end);
        HMEDIA small = rdVESceneAddMedia(pip, pipClip.c_str());
        rdVESetMediaDisplayMode(small, 3);
        rdVESetMediaShowRect(small, SLIDE_RECT{pr[0], pr[1], pr[2], pr[3]});
        rdVEAddScene(vv, pip);
        HCAPTION text = rdVECreateCaption(vv, caption.c_str(), 0, int64_t(captionSeconds) * 1000000,
                                          SLIDE_RECT{cr[0], cr[1], cr[2], cr[3]});
        rdVESetCaptionFadeTime(vv, text, 500000, 500000);
        const bool captionAdded = text && rdVEAddCaption(vv, 0, text) == VE_RESULT_OK;
        HAUDIOMEDIA sound = rdVEAddAudioMedia(vv, music.c_str(), 0.8, 0, 0, 0, 0);
        const bool composed = big && small && captionAdded && sound;
        if (!composed)
            printf("  FAILED: the composition lacks %s\n", !big     ? "the main clip"
                                                           : !small ? "the picture in picture"
                                                           : !sound ? "the music"
                                                                    : "the caption");
        const std::string engineOut = dir.file("engine.mp4");
        remove(engineOut.c_str());
        rdVESetFrameSize(vv, 1920, 1080);
        rdVESetOutPath(vv, engineOut.c_str());
        rdVESetVideoCodec(vv, "libx264");
        rdVESetFPS(vv, 30);
        rdVESetVideoBitrate(vv, 6000);
        rdVESetAudioCodec(vv, "aac");
        rdVESetAudioBitrate(vv, 128);
        rdVESetAudioSamples(vv, 44100);
        rdVESetAudioChannels(vv, 2);
        resetOwnPeak();
        const double cpuBefore = ownCpuSeconds();
        const long faultsBefore = ownMinorFaults();
        const Clock::time_point engineStart = Clock::now();
        const int32_t result = rdVEEditMedia(vv);
        const double engineSeconds = secondsSince(engineStart);
        const double engineCpu = ownCpuSeconds() - cpuBefore;
        rdVEVirtualVideoDestory(vv);
        // Taken before the check below, which decodes the written file in this process.
        const long peakKb = ownPeakSinceResetKb(), faults = ownMinorFaults() - faultsBefore;
        if (firstPeakKb == 0)
            firstPeakKb = double(peakKb);
        const vetest::OutputInfo written = vetest::probeOutput(engineOut);
        const bool whole = result == VE_RESULT_OK && written.videoFrames >= frames && written.hasAudio;
        const bool ok = composed && whole;
        if (!whole)
            printf("  FAILED: the engine wrote %d of %d frames%s\n", written.videoFrames, frames,
                   written.hasAudio ? "" : ", no sound");
        figures.add(engineSeconds, engineCpu, double(peakKb), faults, frames, ok);
    };
    // A command line's run; it measured nothing unless its file holds every picture.
    const auto commandOnce = [&](Figures& figures, const std::vector<std::string>& args,
                                 const std::string& out, const char* name) {
        remove(out.c_str());
        const vebench::RunResult run = vebench::runFfmpegTimed(args);
        const int written = vetest::probeOutput(out).videoFrames;
        const bool ok = run.ok && written >= frames;
        if (!ok)
            printf("  FAILED: %s wrote %d of %d frames\n", name, written, frames);
        figures.add(run.seconds, run.cpuSeconds, run.peakKb, run.minorFaults, frames, ok);
    };

    const bool composition =
        !getenv("VANTELO_BENCH_EXPORT_COMPOSITION") || atoi(getenv("VANTELO_BENCH_EXPORT_COMPOSITION")) != 0;
    printf(
        "export %d s of camera-like 1080p30 footage (main clip with sound, 720p picture in picture, music, "
        "caption for %d s) to H.264 veryfast 6 Mbit/s + AAC on %s, %d round%s%s; load average %s\n",
        seconds, captionSeconds, cores.c_str(), rounds, rounds > 1 ? "s" : "",
        rounds > 1 ? " after a warm-up" : "", loadAverage().c_str());
    fflush(stdout);
    if (rounds > 1) {
        // Caches, the libraries' first use, the CPU's clocks: unmeasured.
        Figures warmEngine, warmLimit;
        exportOnce(warmEngine);
        if (!engineOnly)
            commandOnce(warmLimit, unavoidable, dir.file("alone.mp4"), "the unavoidable work");
    }
    Figures engine, commandLine, limit;
    std::vector<double> cpuRatios, wallRatios;
    for (int round = 0; round < rounds; ++round) {
        exportOnce(engine);
        if (engineOnly)
            continue;
        commandOnce(limit, unavoidable, dir.file("alone.mp4"), "the unavoidable work");
        cpuRatios.push_back(engine.cpu.back() / limit.cpu.back());
        wallRatios.push_back(engine.wall.back() / limit.wall.back());
        printf(
            "  pair %d: engine CPU %.1f s, wall %.1f s; unavoidable work CPU %.1f s, wall %.1f s; CPU %.2fx, "
            "wall %.2fx; load average %s\n",
            round + 1, engine.cpu.back(), engine.wall.back(), limit.cpu.back(), limit.wall.back(),
            cpuRatios.back(), wallRatios.back(), loadAverage().c_str());
        fflush(stdout);
        if (composition)
            commandOnce(commandLine, cli, dir.file("cli.mp4"), "the whole composition's command line");
    }

    printf("%s:\n", rounds > 1 ? "medians" : "figures");
    engine.print("engine", frames);
    if (engineOnly)
        return engine.failed ? 1 : 0;
    if (composition)
        commandLine.print("ffmpeg, whole composition", frames);
    limit.print("ffmpeg, unavoidable work", frames);
    const double cpuRatio = median(cpuRatios);
    bool memoryReached = true; // without the whole composition's command line there is no memory goal
    const bool cpuReached = cpuRatio <= kCpuGoal;
    printf("  engine CPU / unavoidable work's, per pair: %.2fx, spread %.2f-%.2fx (goal at most %.2fx)%s\n",
           cpuRatio, *std::min_element(cpuRatios.begin(), cpuRatios.end()),
           *std::max_element(cpuRatios.begin(), cpuRatios.end()), kCpuGoal,
           cpuReached ? "  reached" : "  NOT reached");
    printf("  engine wall / unavoidable work's, per pair: %.2fx, spread %.2f-%.2fx\n", median(wallRatios),
           *std::min_element(wallRatios.begin(), wallRatios.end()),
           *std::max_element(wallRatios.begin(), wallRatios.end()));
    if (composition) {
        const double peakRatio = firstPeakKb / 1024 / median(commandLine.peakMb);
        printf(
            "  engine peak memory of the first export / whole command line's: %.0f / %.0f MB, %.2fx (goal at "
            "most 1.00x)%s\n",
            firstPeakKb / 1024, median(commandLine.peakMb), peakRatio,
            peakRatio <= 1.0 ? "  reached" : "  NOT reached");
        memoryReached = peakRatio <= 1.0;
        printf("  wall: engine %.2fx the whole command line's speed\n",
               median(commandLine.wall) / median(engine.wall));
    }
    printf("  load average at the end %s\n", loadAverage().c_str());
    if (engine.failed || limit.failed || commandLine.failed)
        return 1;
    return cpuReached && memoryReached ? 0 : 2;
}
