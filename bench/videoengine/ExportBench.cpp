// Export speed on camera-like footage (see BenchFootage.h): a 1080p30 main clip with its sound, a
// 720p picture-in-picture clip, a music track and a fading caption, exported to H.264 veryfast at
// 8 Mbit/s with AAC. Beside it, with the same encoder settings, the ffmpeg command line doing the
// same composition with its filters (a ratio), and the encoder alone (the main clip decoded and
// encoded, no composition): the limit an export can approach. Peak memory of each. Prints figures,
// never fails. VANTELO_BENCH_EXPORT_SECONDS sets the length (default 60 s).
// For timing builds against each other: VANTELO_BENCH_FOOTAGE names a folder where the footage is
// made once and reused by later runs of the same length, and VANTELO_BENCH_ENGINE_ONLY=1 runs the
// engine's export alone (the same work, no command-line runs).
#include "BenchFootage.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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

} // namespace

int main() {
    int seconds = 60;
    if (const char* env = getenv("VANTELO_BENCH_EXPORT_SECONDS"))
        seconds = std::max(2, atoi(env));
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
            printf("export: could not make the sample files\n");
            return 0;
        }
        if (FILE* mark = fopen((footage + "/complete").c_str(), "w"))
            fclose(mark);
    }
    const int64_t end = int64_t(seconds) * 1000000;
    const int frames = seconds * 30;
    const std::vector<std::string> videoSettings = {"-c:v",  "libx264", "-preset", "veryfast", "-b:v",
                                                    "8000k", "-r",      "30",      "-pix_fmt", "yuv420p"};
    const std::vector<std::string> audioSettings = {"-c:a", "aac",   "-b:a", "128k",
                                                    "-ar",  "44100", "-ac",  "2"};

    // The engine.
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, end);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(scene, mainClip.c_str()), 3);
    rdVEAddScene(vv, scene);
    HSCENE pip = rdVECreatePIPScene(0, end);
    HMEDIA small = rdVESceneAddMedia(pip, pipClip.c_str());
    rdVESetMediaDisplayMode(small, 3);
    const float* pr = vebench::kPipRect;
    const float* cr = vebench::kCaptionRect;
    rdVESetMediaShowRect(small, SLIDE_RECT{pr[0], pr[1], pr[2], pr[3]});
    rdVEAddScene(vv, pip);
    HCAPTION text = rdVECreateCaption(vv, caption.c_str(), 0, end, SLIDE_RECT{cr[0], cr[1], cr[2], cr[3]});
    rdVESetCaptionFadeTime(vv, text, 500000, 500000);
    rdVEAddCaption(vv, 0, text);
    rdVEAddAudioMedia(vv, music.c_str(), 0.8, 0, 0, 0, 0);
    const std::string engineOut = dir.file("engine.mp4");
    rdVESetFrameSize(vv, 1920, 1080);
    rdVESetOutPath(vv, engineOut.c_str());
    rdVESetVideoCodec(vv, "libx264");
    rdVESetFPS(vv, 30);
    rdVESetVideoBitrate(vv, 8000);
    rdVESetAudioCodec(vv, "aac");
    rdVESetAudioBitrate(vv, 128);
    rdVESetAudioSamples(vv, 44100);
    rdVESetAudioChannels(vv, 2);
    const long peakBefore = vebench::ownPeakKb();
    const Clock::time_point engineStart = Clock::now();
    const int32_t result = rdVEEditMedia(vv);
    const double engineSeconds = secondsSince(engineStart);
    const long enginePeak = vebench::ownPeakKb();
    rdVEVirtualVideoDestory(vv);
    if (engineOnly) {
        printf("export %d s of camera-like footage: engine %.1f fps (%.1f s), peak memory %ld MB%s\n",
               seconds, frames / engineSeconds, engineSeconds, std::max(enginePeak, peakBefore) / 1024,
               result == VE_RESULT_OK ? "" : "  FAILED");
        return 0;
    }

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
        ",format=rgba,fade=in:st=0:d=0.5:alpha=1,fade=out:st=" + std::to_string(seconds - 0.5) +
        ":d=0.5:alpha=1[c];[a][c]overlay=" + std::to_string(capX) + ":" + std::to_string(capY) +
        ",format=yuv420p[v];[0:a][3:a]amix=inputs=2:duration=first[m]";
    std::vector<std::string> cli = {"-i",
                                    mainClip,
                                    "-i",
                                    pipClip,
                                    "-loop",
                                    "1",
                                    "-framerate",
                                    "30",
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
    const vebench::RunResult commandLine = vebench::runFfmpegTimed(cli);

    // The encoder alone: decode the main clip and encode it with the same settings.
    std::vector<std::string> alone = {
        "-i", mainClip, "-map", "0:v", "-an", "-frames:v", std::to_string(frames)};
    alone.insert(alone.end(), videoSettings.begin(), videoSettings.end());
    alone.push_back(dir.file("alone.mp4"));
    const vebench::RunResult encoder = vebench::runFfmpegTimed(alone);

    printf(
        "export %d s of camera-like 1080p30 footage (main clip with sound, 720p picture in picture, music, "
        "fading caption) to H.264 veryfast 8 Mbit/s + AAC:\n",
        seconds);
    printf("  engine        %6.1f fps (%6.1f s), peak memory %ld MB%s\n", frames / engineSeconds,
           engineSeconds, std::max(enginePeak, peakBefore) / 1024, result == VE_RESULT_OK ? "" : "  FAILED");
    printf("  ffmpeg        %6.1f fps (%6.1f s), peak memory %ld MB%s\n", frames / commandLine.seconds,
           commandLine.seconds, commandLine.peakKb / 1024, commandLine.ok ? "" : "  FAILED");
    printf("  encoder alone %6.1f fps (%6.1f s), peak memory %ld MB%s\n", frames / encoder.seconds,
           encoder.seconds, encoder.peakKb / 1024, encoder.ok ? "" : "  FAILED");
    printf("  engine vs the command line: %.2fx; vs the encoder-alone limit: %.2fx (goal 0.9x)\n",
           commandLine.seconds / engineSeconds, encoder.seconds / engineSeconds);
    return 0;
}
