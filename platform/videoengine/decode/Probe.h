// Light media information: what the import, the media list and the model need of a file.
#pragma once

#include <cstdint>
#include <string>

namespace ve {

struct MediaInfo {
    int64_t duration = 0; // µs; a still picture reports the length of one frame
    bool hasVideo = false;
    bool hasAudio = false;
    bool stillPicture = false; // one picture (PNG, JPEG, BMP, WebP, ...), not an animation
    std::string videoCodec, videoCodecLong;
    int width = 0, height = 0; // displayed size, after rotation
    int rotation = 0;          // clockwise degrees
    double frameRate = 0;
    double aspect = 0; // display aspect
    int64_t videoBitrate = 0;
    int64_t videoDuration = 0;
    int videoStreams = 0;
    std::string audioCodec, audioCodecLong;
    int channels = 0;
    int sampleRate = 0;
    int64_t audioBitrate = 0;
    int64_t audioDuration = 0;
    int audioStreams = 0;
};

// Returns VE_RESULT_OK or a VE_ERROR_* code.
int probeMedia(const std::string& path, MediaInfo& info);

// A model build on the calling thread (nested calls count): while it lasts, a file whose probe
// was checked once in it is taken as unchanged, so the thousands of media of a big project that
// share a few files cost no further look at the disk. The build's end forgets what it checked.
void beginProbeBatch();
void endProbeBatch();

} // namespace ve
