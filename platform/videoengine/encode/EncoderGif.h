// The palette of an animated GIF, made for the export: a first pass collects the colours of every
// picture (palettegen), the second maps each picture onto that palette with dithering (paletteuse).
#pragma once

#include <cstdint>
#include <memory>

struct AVFrame;

namespace ve {

class EncoderGifPrivate;

class EncoderGif {
public:
    EncoderGif(int width, int height, int fpsNum, int fpsDen);
    ~EncoderGif();
    EncoderGif(const EncoderGif&) = delete;
    EncoderGif& operator=(const EncoderGif&) = delete;

    // First pass: BGRA pictures of width × height. Returns an FFmpeg error code (0 on success).
    int addStatistics(const uint8_t* bgra, int stride);
    int endStatistics();
    // Second pass: pictures go in with mapPush (mapEnd after the last) and come out as PAL8 frames
    // with mapPull, which gives AVERROR(EAGAIN) while none is ready and AVERROR_EOF at the end.
    int mapPush(const uint8_t* bgra, int stride);
    int mapEnd();
    int mapPull(AVFrame* out);

private:
    std::unique_ptr<EncoderGifPrivate> d;
};

} // namespace ve
