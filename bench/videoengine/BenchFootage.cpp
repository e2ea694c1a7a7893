/*
 * Generates test clips, music and a caption picture from ffmpeg's synthetic sources, and describes
 * one composition in two forms: as arguments for an ffmpeg export and as scenes of the video
 * engine. The clips come from a shared helper that encodes a short group and loops it by stream
 * copy. The argument builder runs nothing itself; it expects clips laid out as the makers here
 * write them, with sound in the main clip. Both forms place the small picture by kPipRect, so they
 * show it in the same part of the frame.
 */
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
    // The picture source must already carry an option, since more are appended with a colon: 60
    // frames give "testsrc2=s=1920x1080:r=30:d=2.000000". The key frame interval equals the
    // group's length, and the group opens with a key frame, so every copied repeat can be decoded
    // from its own start.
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
    // -stream_loop applies to the input that follows it, so it has to stand before the group and
    // leaves the sound input unlooped.
    std::vector<std::string> loop = {"-stream_loop", "-1", "-i", group};
    loop.insert(loop.end(), sound.begin(), sound.end());
    loop.insert(loop.end(), {"-map", "0:v", "-c:v", "copy"});
    // The sound is the second input, hence 1:a; with an empty list there is no such input and the
    // file gets video only.
    if (!sound.empty())
        loop.insert(loop.end(), {"-map", "1:a", "-c:a", "aac", "-b:a", "192k", "-ac", "2"});
    // The group loops without end, so this output limit is what makes the run finish.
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

// The group is 30 frames, one second, and the empty sound list leaves the clip silent.
bool makePipClip(const std::string& path, int seconds) {
    return makeLooped(
        path, seconds, "testsrc=s=1280x720", 30,
        {"-c:v", "libx264", "-preset", "faster", "-b:v", "20M", "-maxrate", "24M", "-bufsize", "24M"}, {});
}

// The two expressions parted by "|" are the left and right channels. Each peaks at no more than
// 0.3 * 1.0 + 0.1 = 0.4, well below clipping.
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
    // The stroke term is 1 in the first 10 of every 40 columns. At row 60, column 45 is opaque
    // white and column 55 is black at alpha 128; at row 40 the stroke columns are white too, but
    // only at alpha 128. The single quotes keep the commas inside the expressions from splitting
    // the filter chain.
    return vetest::runFfmpeg({"-f", "lavfi", "-i",
                              "color=c=black:s=1200x160,format=rgba,geq=r='255*" + stroke + "':g='255*" +
                                  stroke + "':b='255*" + stroke +
                                  "':a='if(between(Y,36,123),if(between(Y,52,107)*between(X,40,1159)*" +
                                  stroke + ",255,128),0)'",
                              "-frames:v", "1", "-update", "1", path});
}

namespace {

// A fraction of the frame in whole pixels, as the command line's filters need them.
int px(float fraction, int size) {
    // Adding 0.5 before the cast rounds to nearest only for values that are not negative.
    return static_cast<int>(fraction * size + 0.5f);
}

} // namespace

std::vector<std::string> referenceExportArgs(const ReferenceExport& r) {
    const float* pr = kPipRect;
    const float* cr = kCaptionRect;
    const int W = r.width, H = r.height;
    // Sizes are differences of rounded edges, not rounded sizes, so the right and bottom edges
    // land on their own nearest pixel. On 10 pixels, 0.25 to 0.5 gives 3 to 5, width 2; rounding
    // the width itself would give 3 and end at 6.
    const int pipX = px(pr[0], W), pipY = px(pr[1], H);
    const int pipW = px(pr[2], W) - pipX, pipH = px(pr[3], H) - pipY;
    const int capX = px(cr[0], W), capY = px(cr[1], H);
    const int capW = px(cr[2], W) - capX, capH = px(cr[3], H) - capY;
    // The clips' pictures the file does not show are dropped before anything is drawn from them
    // (at another frame rate than the footage's 30), and the main clip (1920 × 1080) is scaled only
    // where the frame is not its own size.
    const std::string rate = r.fps == 30 ? std::string() : "fps=" + std::to_string(r.fps) + ",";
    const bool ownSize = W == 1920 && H == 1080;
    std::string base = "[0:v]";
    // Each part of the chain ends in a comma and at least one is present here, so pop_back removes
    // just the last comma. 15 fps at 1280 × 720 gives "[0:v]fps=15,scale=1280:720[b];[b]";
    // otherwise the input goes straight into the overlay.
    if (!rate.empty() || !ownSize) {
        std::string chain = rate;
        if (!ownSize)
            chain += "scale=" + std::to_string(W) + ":" + std::to_string(H) + ",";
        chain.pop_back();
        base = "[0:v]" + chain + "[b];[b]";
    }
    // Input numbers follow the order of the -i arguments below: main clip, small clip, caption,
    // music. The caption fades in alpha only; with 5 seconds its fade-out starts at 4.5. Once it
    // ends, eof_action=pass lets the picture through without it, and amix ends the sound with the
    // main clip's.
    const std::string filters =
        "[1:v]" + rate + "scale=" + std::to_string(pipW) + ":" + std::to_string(pipH) + "[p];" + base +
        "[p]overlay=" + std::to_string(pipX) + ":" + std::to_string(pipY) +
        "[a];[2:v]scale=" + std::to_string(capW) + ":" + std::to_string(capH) +
        ",format=rgba,fade=in:st=0:d=0.5:alpha=1,fade=out:st=" + std::to_string(r.captionSeconds - 0.5) +
        ":d=0.5:alpha=1[c];[a][c]overlay=" + std::to_string(capX) + ":" + std::to_string(capY) +
        ":eof_action=pass,format=yuv420p[v];[0:a][3:a]amix=inputs=2:duration=first[m]";
    // The engine's export puts a key frame every 2 s; x264's own default of 250 costs less to
    // encode, so the command line is given the engine's.
    std::vector<std::string> args = {"-i",
                                     r.mainClip,
                                     "-i",
                                     r.pipClip,
                                     "-loop",
                                     "1",
                                     "-framerate",
                                     std::to_string(r.fps),
                                     "-t",
                                     std::to_string(r.captionSeconds),
                                     "-i",
                                     r.caption,
                                     "-i",
                                     r.music,
                                     "-filter_complex",
                                     filters,
                                     "-map",
                                     "[v]",
                                     "-map",
                                     "[m]",
                                     "-frames:v",
                                     std::to_string(r.seconds * r.fps),
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "veryfast",
                                     "-b:v",
                                     std::to_string(r.videoKbps) + "k",
                                     "-g",
                                     std::to_string(2 * r.fps),
                                     "-r",
                                     std::to_string(r.fps),
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-c:a",
                                     "aac",
                                     "-b:a",
                                     std::to_string(r.audioKbps) + "k",
                                     "-ar",
                                     std::to_string(r.audioRate),
                                     "-ac",
                                     std::to_string(r.channels),
                                     r.out};
    return args;
}

long ownPeakKb() {
    // ru_maxrss is a high-water mark, in kilobytes on Linux: it does not fall when memory is
    // freed, and RUSAGE_SELF leaves child processes out.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Both scenes span 0 to length, so the small picture stays up throughout. Its rectangle is passed
// as fractions, without the pixel rounding of the command line. Caption and music are not added
// here.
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
