// Export cost of a user's project on camera-like footage (see BenchFootage.h): a 1080p30 main clip
// with its sound, a 720p picture-in-picture clip on its own row, a caption (a text's picture, fading
// in and out over the first 10 s) and a music row, exported to H.264 veryfast at 6 Mbit/s with AAC.
// The composition is made by the builder the export and the player share (eb::BuildComposition,
// with the timeline's length as the export sets it) from the items a project gives it, each with a fresh
// item's settings: the main clip fitted over a black background, the picture in picture in its rectangle.
// Beside it, pinned to the same cores, the least work ffmpeg does for the same file: decoding both clips, the
// caption and the music, scaling the picture in picture, overlaying it and the fading caption, mixing the
// sound and encoding both with the same settings (the engine's key frame every 2 s included). Prints wall
// time, CPU time (user + system: the whole process's for the engine, getrusage of the child for ffmpeg) and
// peak memory of each (the engine's counted per export), the fresh pages the system handed out per picture
// (an export that reuses its buffers takes few), and the goals: the engine's CPU at most 1.05x ffmpeg's, the
// peak memory of its first export (in a process that exported nothing before) no higher than ffmpeg's; exits
// with 2 when a goal is missed.
//
// On a shared machine every process's time is inflated by the others' load alike, so the engine
// and ffmpeg run one after the other in pairs, and the ratio is taken per pair:
// VANTELO_BENCH_EXPORT_ROUNDS pairs (default 1, at most 9; with more than one, an unmeasured
// warm-up pair runs first), their median and spread, and the load average before and after.
// Exits with 1 when the engine's composition lacks a layer or the music, when its export failed or
// wrote fewer frames or no sound, or when the command line failed or wrote fewer frames: a run that
// measured less than it names.
// VANTELO_BENCH_EXPORT_SECONDS sets the length (default 60 s); VANTELO_BENCH_CPUS the cores
// (default "0,1"; "all" leaves the affinity alone). VANTELO_BENCH_FOOTAGE names a folder where the
// footage is made once and reused by later runs of the same length, and
// VANTELO_BENCH_ENGINE_ONLY=1 runs the engine's export alone (the same work, no command-line runs;
// for a profiler).
#include "BenchFootage.h"
#include "engine/Composition.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "timeline/TimelineGlobals.h"
#include "videoengine/VideoEngine.h"

#include <QCoreApplication>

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

// The engine's processor time at most this many times the command line's for the same file.
constexpr double kCpuGoal = 1.05;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
                      music = footage + "/music.mp3", captionFile = footage + "/caption.png";
    struct stat made {};
    const bool reuse = footage != dir.path() && stat((footage + "/complete").c_str(), &made) == 0;
    if (!reuse) {
        if (!vebench::makeCameraClip(mainClip, seconds) || !vebench::makePipClip(pipClip, seconds) ||
            !vebench::makeMusic(music, seconds) || !vebench::makeCaption(captionFile)) {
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
    const float* pr = vebench::kPipRect;
    const float* cr = vebench::kCaptionRect;

    // The command line: the same places in pixels, its overlay filters, the main clip's sound mixed
    // with the music, the same encoder settings.
    vebench::ReferenceExport reference;
    reference.mainClip = mainClip;
    reference.pipClip = pipClip;
    reference.caption = captionFile;
    reference.music = music;
    reference.out = dir.file("cli.mp4");
    reference.seconds = seconds;
    reference.captionSeconds = captionSeconds;
    const std::vector<std::string> cli = vebench::referenceExportArgs(reference);
    // The peak of the first export, in a process that has exported nothing before: later exports
    // start from what the earlier ones left in the allocator's free lists (about 55 MB more).
    double firstPeakKb = 0;
    const auto exportOnce = [&](Figures& figures) {
        // The items as a project hands them to the export, each with a fresh item's settings.
        eb::Composition plan;
        plan.nTotalTime = end;
        eb::CompItem main;
        main.nRowType = main.nKind = Material_TYPE_VIDEO;
        main.strMaterial = QString::fromStdString(mainClip);
        main.nEnd = main.nCutEnd = end;
        eb::CompItem small;
        small.nRowType = Material_TYPE_PICTUREINVIDEO;
        small.nKind = Material_TYPE_VIDEO;
        small.strMaterial = QString::fromStdString(pipClip);
        small.nEnd = small.nCutEnd = end;
        small.rc = SLIDE_RECT{pr[0], pr[1], pr[2], pr[3]};
        small.nPipLevel = 0;
        small.bMute = true; // the command line plays the main clip's sound and the music
        eb::CompItem text;
        text.nRowType = text.nKind = Material_TYPE_TEXT;
        eb::CompCaption caption;
        caption.strPicture = QString::fromStdString(captionFile);
        caption.rcPos = SLIDE_RECT{cr[0], cr[1], cr[2], cr[3]};
        caption.nEnd = int64_t(captionSeconds) * 1000000;
        caption.nFadeIn = caption.nFadeOut = 500000;
        text.texts.append(caption);
        text.nEnd = caption.nEnd;
        eb::CompItem song;
        song.nRowType = song.nKind = Material_TYPE_MUSIC;
        song.strMaterial = QString::fromStdString(music);
        song.nEnd = song.nCutEnd = end;
        // Rows from the last to the first, as a project's snapshot lists them.
        plan.items = {song, text, small, main};
        HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
        // Every layer and sound must be in the composition: an export that could not take one
        // would measure less work than it names.
        rdVESetTimelineLength(vv, plan.nTotalTime);
        const int built = eb::BuildComposition(vv, plan, nullptr);
        const bool composed = built == int(plan.items.size());
        if (!composed)
            printf("  FAILED: the composition holds %d of its %d items\n", built, int(plan.items.size()));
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

    printf("export %d s of a project on camera-like 1080p30 footage (main clip with sound, 720p picture in "
           "picture, caption for %d s, music) to H.264 veryfast 6 Mbit/s + AAC on %s, %d round%s%s; load "
           "average %s\n",
           seconds, captionSeconds, cores.c_str(), rounds, rounds > 1 ? "s" : "",
           rounds > 1 ? " after a warm-up" : "", loadAverage().c_str());
    fflush(stdout);
    const std::string cliOut = dir.file("cli.mp4");
    const char* cliName = "the command line";
    if (rounds > 1) {
        // Caches, the libraries' first use, the CPU's clocks: unmeasured.
        Figures warmEngine, warmCli;
        exportOnce(warmEngine);
        if (!engineOnly)
            commandOnce(warmCli, cli, cliOut, cliName);
    }
    Figures engine, commandLine;
    std::vector<double> cpuRatios, wallRatios;
    for (int round = 0; round < rounds; ++round) {
        exportOnce(engine);
        if (engineOnly)
            continue;
        commandOnce(commandLine, cli, cliOut, cliName);
        cpuRatios.push_back(engine.cpu.back() / commandLine.cpu.back());
        wallRatios.push_back(engine.wall.back() / commandLine.wall.back());
        printf("  pair %d: engine CPU %.1f s, wall %.1f s; ffmpeg CPU %.1f s, wall %.1f s; CPU %.2fx, wall "
               "%.2fx; load average %s\n",
               round + 1, engine.cpu.back(), engine.wall.back(), commandLine.cpu.back(),
               commandLine.wall.back(), cpuRatios.back(), wallRatios.back(), loadAverage().c_str());
        fflush(stdout);
    }

    printf("%s:\n", rounds > 1 ? "medians" : "figures");
    engine.print("engine", frames);
    if (engineOnly)
        return engine.failed ? 1 : 0;
    commandLine.print("ffmpeg, same file", frames);
    const double cpuRatio = median(cpuRatios);
    const bool cpuReached = cpuRatio <= kCpuGoal;
    printf("  engine CPU / ffmpeg's, per pair: %.2fx, spread %.2f-%.2fx (goal at most %.2fx)%s\n", cpuRatio,
           *std::min_element(cpuRatios.begin(), cpuRatios.end()),
           *std::max_element(cpuRatios.begin(), cpuRatios.end()), kCpuGoal,
           cpuReached ? "  reached" : "  NOT reached");
    printf("  engine wall / ffmpeg's, per pair: %.2fx, spread %.2f-%.2fx\n", median(wallRatios),
           *std::min_element(wallRatios.begin(), wallRatios.end()),
           *std::max_element(wallRatios.begin(), wallRatios.end()));
    const double peakRatio = firstPeakKb / 1024 / median(commandLine.peakMb);
    const bool memoryReached = peakRatio <= 1.0;
    printf(
        "  engine peak memory of the first export / ffmpeg's: %.0f / %.0f MB, %.2fx (goal at most 1.00x)%s\n",
        firstPeakKb / 1024, median(commandLine.peakMb), peakRatio,
        memoryReached ? "  reached" : "  NOT reached");
    printf("  load average at the end %s\n", loadAverage().c_str());
    if (engine.failed || commandLine.failed)
        return 1;
    return cpuReached && memoryReached ? 0 : 2;
}
