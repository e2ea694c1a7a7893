// BGRA → planar 4:2:0 YUV (BT.601, limited range) for the encoders: what the general scaler does for
// this pair at the same size, at a fraction of its cost (it filters every row and column as if it
// were scaling). Each output chroma sample is the mean of its 2 × 2 pixels.
#pragma once

#include <cstdint>

namespace ve {

// Converts the rows [rowFrom, rowTo) of a width × height picture (alpha is ignored: the frames
// given are opaque). rowFrom is even, so bands of rows can go to different threads; an odd width
// or height repeats the last column or row for its chroma.
void bgraToYuv420(const uint8_t* bgra, int stride, int width, int height, uint8_t* const planes[3],
                  const int strides[3], int rowFrom, int rowTo);

} // namespace ve
