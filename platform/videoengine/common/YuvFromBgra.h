// BGRA → planar 4:2:0 YUV (limited range, BT.601 or BT.709) for the encoders: what the general scaler does
// for this pair at the same size, at a fraction of its cost (it filters every row and column as if it were
// scaling). Each output chroma sample is the mean of its 2 × 2 pixels.
#pragma once

#include "videoengine/common/ColourRule.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace ve {

// Converts the rows [rowFrom, rowTo) of a width × height picture (alpha is ignored: the frames
// given are opaque). rowFrom is even, so bands of rows can go to different threads; an odd width
// or height repeats the last column or row for its chroma.
void bgraToYuv420(const uint8_t* bgra, int stride, int width, int height, uint8_t* const planes[3],
                  const int strides[3], int rowFrom, int rowTo, YuvMatrix matrix = YuvMatrix::Bt601);

// Puts a premultiplied BGRA picture of width × height, standing at (left, top) inside a frame of
// frameWidth × frameHeight, over the frame's 4:2:0 planes with normal blending at opacity (of 256):
// spans, when given, holds per row the first and end column of its pixels that are not transparent.
// Samples the picture does not touch stay as they are; pixels it covers opaquely (at full opacity)
// and chroma blocks it covers whole come out as bgraToYuv420 makes them; translucent ones are mixed
// with the frame's samples by their alpha. A picture reaching outside the frame draws nothing.
void blendOntoYuv420(const uint8_t* bgra, int stride, int left, int top, int width, int height,
                     const int32_t* spans, int opacity, uint8_t* const planes[3], const int strides[3],
                     int frameWidth, int frameHeight, YuvMatrix matrix = YuvMatrix::Bt601);

// The same conversion of whole pictures in bands of rows: the calling thread converts the first band
// and threads of its own the others at the same time, so a 1080p picture costs the encoder's thread
// a fraction of a full pass. The result is the same bytes as one bgraToYuv420 call over all rows.
// One caller at a time.
class YuvBandConverter {
public:
    // bands: how many bands a picture is cut into (1: no threads of its own). When the system
    // refuses a thread, the bands that have one are all there is.
    explicit YuvBandConverter(int bands);
    ~YuvBandConverter();
    YuvBandConverter(const YuvBandConverter&) = delete;
    YuvBandConverter& operator=(const YuvBandConverter&) = delete;

    int bands() const { return int(m_helpers.size()) + 1; }

    void convert(const uint8_t* bgra, int stride, int width, int height, uint8_t* const planes[3],
                 const int strides[3], YuvMatrix matrix = YuvMatrix::Bt601);

private:
    struct Job {
        const uint8_t* bgra = nullptr;
        int stride = 0, width = 0, height = 0;
        uint8_t* planes[3] = {};
        int strides[3] = {};
        YuvMatrix matrix = YuvMatrix::Bt601;
    };
    void helperLoop(int band);
    void runBand(const Job& job, int band, int bands) const;

    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    Job m_job;
    uint64_t m_generation = 0; // counts pictures handed to the helpers
    int m_pending = 0;         // helpers still converting the current picture
    bool m_quit = false;
};

} // namespace ve
