// Footage for the engine benchmarks, made like real material rather than like test patterns: a
// camera-like 1080p30 main clip (grain, a camera's bit rate, a key frame every 2 s, AAC sound), a
// 720p picture-in-picture clip at a high bit rate, a music track and a caption with transparent
// margins. Also the command line run under a stopwatch with its peak memory.
#pragma once

#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"

#include <string>
#include <vector>

namespace vebench {

// Each maker returns false when the ffmpeg command line failed.
bool makeCameraClip(const std::string& path, int seconds); // 1920 × 1080, 30 fps, 17 Mbit/s
bool makePipClip(const std::string& path, int seconds);    // 1280 × 720, 30 fps, 20 Mbit/s
bool makeMusic(const std::string& path, int seconds);      // MP3, 44.1 kHz stereo
bool makeCaption(const std::string& path);                 // 1200 × 160 PNG, transparent margins

// The caption's place in every benchmark (fractions of the frame), and the picture in picture's.
constexpr float kCaptionRect[4] = {0.1f, 0.78f, 0.9f, 0.93f};
constexpr float kPipRect[4] = {0.62f, 0.06f, 0.95f, 0.39f};

// The least work ffmpeg does for the export of a project of these four items (the main clip with its
// sound, the picture in picture at kPipRect, the caption at kCaptionRect fading in and out over its
// first captionSeconds, the music): decoding both clips, the caption and the music, scaling the
// picture in picture, overlaying it and the fading caption, mixing the sound and encoding both as the
// engine's export does (H.264 veryfast, a key frame every 2 s, AAC).
struct ReferenceExport {
    std::string mainClip, pipClip, caption, music, out;
    int seconds = 20, captionSeconds = 10;
    int width = 1920, height = 1080, fps = 30;
    int videoKbps = 6000, audioKbps = 128, audioRate = 44100, channels = 2;
};
std::vector<std::string> referenceExportArgs(const ReferenceExport& r);

// Puts the main clip full frame and the picture in picture at kPipRect on vv, both from 0 to length.
void addMainAndPip(HVIRTUALVIDEO vv, const std::string& main, const std::string& pip, int64_t length);

using RunResult = vetest::FfmpegRun;
using vetest::runFfmpegTimed;

// The peak resident memory of this process so far, in kB.
long ownPeakKb();

} // namespace vebench
