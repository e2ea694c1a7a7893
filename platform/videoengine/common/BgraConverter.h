// Turns decoded frames into BGRA pictures of a requested size, honouring the display rotation.
#pragma once

#include "videoengine/common/ColourRule.h"

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace ve {

class BgraConverter {
public:
    BgraConverter() = default;
    ~BgraConverter();
    BgraConverter(const BgraConverter&) = delete;
    BgraConverter& operator=(const BgraConverter&) = delete;

    // Writes width × height BGRA pixels (stride width × 4) into out; the frame is stretched to that
    // size after turning it clockwise by rotation degrees. Returns false when scaling fails.
    bool convert(const AVFrame* frame, int rotation, int width, int height, uint8_t* out);

    // Exact colours, for a file written from the pictures: the scaler's fast path reads saturated
    // colours up to 3 levels short of what the samples hold (a pure yellow's green 251 where 253.5
    // is meant), and where a picture's BGRA goes on to the encoder that loss is added to the other
    // conversion's; accurate rounding with chroma for every pixel reads them within a level, at
    // 3-6 times the fast path's cost. Off by default (a preview's pictures). Takes effect for the
    // next picture.
    void setExact(bool on) { m_exact = on; }

private:
    // Made here for one pair of sizes and formats, not through sws_getCachedContext: that makes a
    // fresh context, which has forgotten the colour, whenever its own fields differ from the asked
    // ones, and for a strong downscale (a large clip in a small player) they always do.
    SwsContext* m_sws = nullptr;
    int m_made[5] = {-1, -1, -1, -1, -1}; // source width, height, format; scaled width, height
    int m_colourspace = -1;
    bool m_exact = false;
    bool m_madeExact = false;
    bool m_fullRange = false;
    std::vector<uint8_t> m_scratch;
};

// The swscale constant (SWS_CS_*) of a matrix.
int swsMatrix(YuvMatrix matrix);
// The matrix (an SWS_CS_* value) a decoded YUV frame's samples were made with: the frame's own
// when it says, else the colour rule for the frame's stored height.
int sourceMatrix(const AVFrame* frame);
// Whether a decoded frame's samples use the full range (JPEG pixel formats, or tagged so).
bool sourceFullRange(const AVFrame* frame);
// Tells a converter from frame's pixel format to RGB which matrix and range its samples use
// (nothing for RGB frames). Returns false when the scaler refuses them.
bool setSourceColour(SwsContext* sws, const AVFrame* frame);

// Turns a BGRA picture clockwise by 90, 180 or 270 degrees into out (the caller sizes it).
void rotateBgra(const uint8_t* src, int width, int height, int rotation, uint8_t* out);

} // namespace ve
