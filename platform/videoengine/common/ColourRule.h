// The one colour rule of the engine, for every path that reads samples as colours (player,
// thumbnails, export) or writes colours as samples (the export's conversion and its tags).
#pragma once

namespace ve {

// The matrix of a conversion between YUV samples and colours.
enum class YuvMatrix { Bt601, Bt709 };

// Pictures of 720 lines and more are BT.709, smaller ones BT.601: what players assume of a file
// that does not say, and what the export writes and tags. A source is judged by the height it is
// stored at: cropping it, turning it or showing it small does not change how its samples were made.
inline YuvMatrix yuvMatrixForHeight(int lines) {
    return lines >= 720 ? YuvMatrix::Bt709 : YuvMatrix::Bt601;
}

} // namespace ve
