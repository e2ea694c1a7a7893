// Reads back a file the engine wrote, with libavformat and libavcodec only: its streams, and the
// decoded picture and sound level at given times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vetest {

struct OutputInfo {
    bool opened = false;
    bool hasVideo = false, hasAudio = false;
    std::string videoCodec, audioCodec; // FFmpeg codec names ("h264", "aac", ...)
    std::string videoTag;               // the container's four-character code of the picture codec
    int width = 0, height = 0;
    double fps = 0;
    double duration = 0;      // seconds, the container's
    double videoDuration = 0; // seconds from the first picture to the end of the last
    int videoFrames = 0;      // decoded pictures
    double audioDuration = 0; // seconds of decoded sound
    int sampleRate = 0, channels = 0;
};

OutputInfo probeOutput(const std::string& path);

// The decoded picture shown at the given second, as BGRA of the file's size (empty when none).
std::vector<uint8_t> pictureAt(const std::string& path, double seconds, int& width, int& height);
// The first and the last decoded picture.
std::vector<uint8_t> firstPicture(const std::string& path, int& width, int& height);
std::vector<uint8_t> lastPicture(const std::string& path, int& width, int& height);

// The grey at one pixel of every decoded picture, in presentation order.
std::vector<double> greysOfPictures(const std::string& path, int x, int y);

// The frame index (readFrameIndex) shown by every decoded picture, in presentation order.
std::vector<int> frameIndicesOfPictures(const std::string& path);

// Every decoded picture's frame index with its time in seconds from the picture stream's start
// time (the time a player counts from), in presentation order.
struct TimedIndex {
    double seconds = 0;
    int index = -1;
};
std::vector<TimedIndex> timedFrameIndices(const std::string& path);

// Root mean square of the first channel's samples over [from, to) seconds (0 … 1).
double soundLevel(const std::string& path, double from, double to);
// The first channel's samples as floats (whole file).
std::vector<float> soundSamples(const std::string& path, int& sampleRate);

// Mean of blue, green and red at a pixel of a BGRA picture.
inline double greyAt(const std::vector<uint8_t>& bgra, int width, int x, int y) {
    const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
    return (p[0] + p[1] + p[2]) / 3.0;
}

} // namespace vetest
