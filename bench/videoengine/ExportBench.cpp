// Prints the export speed of a 1080p30 composition (a main clip, a picture-in-picture clip and a
// caption) to H.264 (veryfast) beside the ffmpeg command line doing the same composition with its
// own filters and the same encoder settings, as a ratio. VANTELO_BENCH_EXPORT_SECONDS sets the
// length (default 60 s).
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool makeClip(const std::string& path, int seconds, int width, int height) {
    const std::string source = "testsrc2=s=" + std::to_string(width) + "x" + std::to_string(height) +
                               ":r=30:d=" + std::to_string(seconds);
    return vetest::runFfmpeg({"-f", "lavfi", "-i", source, "-c:v", "libx264", "-preset", "ultrafast", "-g",
                              "60", "-pix_fmt", "yuv420p", path});
}

} // namespace

int main() {
    int seconds = 60;
    if (const char* env = getenv("VANTELO_BENCH_EXPORT_SECONDS"))
        seconds = std::max(1, atoi(env));
    vetest::TempDir dir;
    const std::string mainClip = dir.file("main.mp4"), pipClip = dir.file("pip.mp4"),
                      caption = dir.file("caption.png");
    if (!makeClip(mainClip, seconds, 1920, 1080) || !makeClip(pipClip, seconds, 640, 360) ||
        !vetest::runFfmpeg({"-f", "lavfi", "-i", "color=c=red@0.7:s=960x162,format=rgba", "-frames:v", "1",
                            "-update", "1", caption})) {
        printf("export: could not make the sample files\n");
        return 0;
    }
    const int64_t end = int64_t(seconds) * 1000000;
    const int frames = seconds * 30;

    // The engine: picture in picture at the bottom right, the caption along the bottom.
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, end);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(scene, mainClip.c_str()), 3);
    rdVEAddScene(vv, scene);
    HSCENE pip = rdVECreatePIPScene(0, end);
    HMEDIA small = rdVESceneAddMedia(pip, pipClip.c_str());
    rdVESetMediaDisplayMode(small, 3);
    rdVESetMediaShowRect(small, SLIDE_RECT{0.65f, 0.65f, 0.95f, 0.95f});
    rdVEAddScene(vv, pip);
    rdVEAddCaption(vv, 0,
                   rdVECreateCaption(vv, caption.c_str(), 0, end, SLIDE_RECT{0.1f, 0.8f, 0.6f, 0.95f}));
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
    const Clock::time_point engineStart = Clock::now();
    const int32_t result = rdVEEditMedia(vv);
    const double engineSeconds = secondsSince(engineStart);
    rdVEVirtualVideoDestory(vv);

    // The command line: the same places in pixels, its overlay filters, the same encoder settings.
    const std::string filters = "[1:v]scale=576:324[p];[0:v][p]overlay=1248:702[a];"
                                "[2:v]scale=960:162[c];[a][c]overlay=192:864,format=yuv420p[v]";
    const Clock::time_point cliStart = Clock::now();
    const bool cliOk = vetest::runFfmpeg({"-i",
                                          mainClip,
                                          "-i",
                                          pipClip,
                                          "-loop",
                                          "1",
                                          "-framerate",
                                          "30",
                                          "-i",
                                          caption,
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "anullsrc=r=44100:cl=stereo",
                                          "-filter_complex",
                                          filters,
                                          "-map",
                                          "[v]",
                                          "-map",
                                          "3:a",
                                          "-frames:v",
                                          std::to_string(frames),
                                          "-c:v",
                                          "libx264",
                                          "-preset",
                                          "veryfast",
                                          "-b:v",
                                          "8000k",
                                          "-r",
                                          "30",
                                          "-c:a",
                                          "aac",
                                          "-b:a",
                                          "128k",
                                          "-shortest",
                                          dir.file("cli.mp4")});
    const double cliSeconds = secondsSince(cliStart);

    const double engineFps = frames / engineSeconds, cliFps = frames / cliSeconds;
    printf("export %d s 1080p30 (main clip, picture in picture, caption) to H.264 veryfast:\n", seconds);
    printf("  engine   %7.1f fps (%.1f s)%s\n", engineFps, engineSeconds,
           result == VE_RESULT_OK ? "" : "  FAILED");
    printf("  ffmpeg   %7.1f fps (%.1f s)%s\n", cliFps, cliSeconds, cliOk ? "" : "  FAILED");
    printf("  ratio    %7.2fx the ffmpeg command line\n", engineFps / cliFps);
    return 0;
}
