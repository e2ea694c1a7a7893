#include "BenchFootage.h"

#include "support/MediaFixtures.h"

#include <chrono>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vebench {

namespace {

// Grain that changes every frame costs bits as a camera's sensor noise does. Drawing it is slow, so
// one group of pictures is encoded and repeated by copying packets: the same decoding work per
// second as a long recording.
bool makeLooped(const std::string& path, int seconds, const std::string& picture, int groupFrames,
                const std::vector<std::string>& encoder, const std::vector<std::string>& sound) {
    const std::string group = path + ".group.mp4";
    std::vector<std::string> first = {
        "-f",       "lavfi",
        "-i",       picture + ":r=30:d=" + std::to_string(groupFrames / 30.0) + ",noise=alls=12:allf=t+u",
        "-g",       std::to_string(groupFrames),
        "-pix_fmt", "yuv420p",
        "-an"};
    first.insert(first.end(), encoder.begin(), encoder.end());
    first.push_back(group);
    if (!vetest::runFfmpeg(first))
        return false;
    std::vector<std::string> loop = {"-stream_loop", "-1", "-i", group};
    loop.insert(loop.end(), sound.begin(), sound.end());
    loop.insert(loop.end(), {"-map", "0:v", "-c:v", "copy"});
    if (!sound.empty())
        loop.insert(loop.end(), {"-map", "1:a", "-c:a", "aac", "-b:a", "192k", "-ac", "2"});
    loop.insert(loop.end(), {"-t", std::to_string(seconds), path});
    const bool ok = vetest::runFfmpeg(loop);
    std::remove(group.c_str());
    return ok;
}

} // namespace

bool makeCameraClip(const std::string& path, int seconds) {
    return makeLooped(path, seconds, "testsrc2=s=1920x1080", 60,
                      {"-c:v", "libx264", "-preset", "faster", "-profile:v", "high", "-b:v", "17M",
                       "-maxrate", "20M", "-bufsize", "20M"},
                      {"-f", "lavfi", "-i", "sine=f=330:sample_rate=48000:d=" + std::to_string(seconds)});
}

bool makePipClip(const std::string& path, int seconds) {
    return makeLooped(
        path, seconds, "testsrc=s=1280x720", 30,
        {"-c:v", "libx264", "-preset", "faster", "-b:v", "20M", "-maxrate", "24M", "-bufsize", "24M"}, {});
}

bool makeMusic(const std::string& path, int seconds) {
    const std::string d = std::to_string(seconds);
    return vetest::runFfmpeg({"-f", "lavfi", "-i",
                              "aevalsrc=0.3*sin(2*PI*220*t)*(0.6+0.4*sin(2*PI*2*t))+0.1*sin(2*PI*660*t)|"
                              "0.3*sin(2*PI*277*t)*(0.6+0.4*sin(2*PI*3*t))+0.1*sin(2*PI*880*t):s=44100:d=" +
                                  d,
                              "-c:a", "libmp3lame", "-b:a", "192k", path});
}

bool makeCaption(const std::string& path) {
    // A band of "text" across the middle: fully transparent rows above and below, a translucent
    // plate and opaque strokes on it.
    const std::string stroke = "lt(mod(X,40),10)";
    return vetest::runFfmpeg({"-f", "lavfi", "-i",
                              "color=c=black:s=1200x160,format=rgba,geq=r='255*" + stroke + "':g='255*" +
                                  stroke + "':b='255*" + stroke +
                                  "':a='if(between(Y,36,123),if(between(Y,52,107)*between(X,40,1159)*" +
                                  stroke + ",255,128),0)'",
                              "-frames:v", "1", "-update", "1", path});
}

long ownPeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void addMainAndPip(HVIRTUALVIDEO vv, const std::string& main, const std::string& pip, int64_t length) {
    HSCENE scene = rdVECreateScene(0, length);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(scene, main.c_str()), 3);
    rdVEAddScene(vv, scene);
    HSCENE pipScene = rdVECreatePIPScene(0, length);
    HMEDIA pipMedia = rdVESceneAddMedia(pipScene, pip.c_str());
    rdVESetMediaDisplayMode(pipMedia, 3);
    const float* r = kPipRect;
    rdVESetMediaShowRect(pipMedia, SLIDE_RECT{r[0], r[1], r[2], r[3]});
    rdVEAddScene(vv, pipScene);
}

} // namespace vebench
