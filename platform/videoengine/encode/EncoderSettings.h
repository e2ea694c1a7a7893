// The output settings of an export (the rdVESet... encoder calls) and the rules that turn them
// into FFmpeg choices: encoders by the names the format files use, the container by the file's
// extension, even frame sizes and clamped frame rates.
#pragma once

#include <cstdint>
#include <string>

struct AVCodec;
struct AVOutputFormat;

namespace ve {

struct Borders {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct EncoderSettings {
    std::string path;
    int width = 1920, height = 1080; // the rendered picture, borders not included
    Borders borders;
    std::string videoCodec; // empty: the container's default
    std::string profile;    // empty: the encoder's default
    double fps = 25.0;
    int videoKbps = 6000;
    // The picture stream is held to videoKbps over any stretch of this many seconds (a VBV cap,
    // constant rate for VP8/VP9), so that the file follows the chosen rate; 0 leaves the encoder's
    // own average over the whole file, which spends on detailed parts what still ones saved.
    double rateWindowSeconds = 0;
    std::string audioCodec; // empty: the container's default
    int audioKbps = 128;
    int sampleRate = 44100;
    int channels = 2;
    int threads = 0;  // encoder threads; 0: the encoder's own choice by the core count
    int rotation = 0; // clockwise display rotation written into the file (0, 90, 180, 270)
};

// The frame rate as the encoder uses it: 1 … 60 kept, above 60 → 30, below 1 → 25.
double clampFps(double fps);
// An odd size grows by one pixel (4:2:0 pictures need even sizes).
inline int makeEven(int v) {
    return v + (v & 1);
}

// The encoder for a codec name from a format file ("libx264", "h264", "mp3", "aac", "vp9", ...),
// null when FFmpeg has none of that kind (video or audio) under that name.
const AVCodec* findVideoEncoder(const std::string& name);
const AVCodec* findAudioEncoder(const std::string& name);

// The codec a path gets when none is set, from the codec table ("wmv2" and "wmav2" for .wmv);
// empty when the container's own default is meant.
std::string defaultVideoCodecFor(const std::string& path);
std::string defaultAudioCodecFor(const std::string& path);

// The container of an output path, from its extension; null when FFmpeg writes no such file.
const AVOutputFormat* outputFormatFor(const std::string& path);
// The lower-case extension of a path without the dot ("" when none).
std::string extensionOf(const std::string& path);
// Files that hold only sound (mp3, m4a, aac, wav, flac, ogg, opus, wma); they get no picture.
bool isAudioOnlyPath(const std::string& path);
// Animated GIF: a picture without sound, encoded with a palette made for the export.
bool isGifPath(const std::string& path);

} // namespace ve
