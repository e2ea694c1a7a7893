#include "videoengine/render/BeautySmoothing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ve {

void applyBeautySmoothing(ImageView p, int intensity, std::vector<uint8_t>& scratch) {
    intensity = std::clamp(intensity, 0, 100);
    if (intensity == 0 || p.width <= 0 || p.height <= 0)
        return;
    const size_t rowBytes = static_cast<size_t>(p.width) * 4;
    scratch.resize(rowBytes * p.height);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&scratch[y * rowBytes], p.data + static_cast<size_t>(y) * p.stride, rowBytes);
    ImageView soft{scratch.data(), p.width, p.height, static_cast<int>(rowBytes)};
    // The neighbourhood grows with the picture (about 1/200 of its width) and with the intensity.
    // Not rounded to whole pixels: the same share of the picture at every size.
    boxBlur(soft, p.width * (50 + intensity) / 30000.0 - 0.5, 2);
    // Weights in 1/256: at most 0.9 of the way to the blurred colour; pixels that differ from their
    // neighbourhood by the threshold or more (an edge) keep their own colour.
    const int strength = 230 * intensity / 100;
    const int threshold = 10 + intensity / 3;
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = p.data + static_cast<size_t>(y) * p.stride;
        const uint8_t* s = &scratch[y * rowBytes];
        for (int x = 0; x < p.width; ++x) {
            uint8_t* px = row + x * 4;
            const uint8_t* q = s + x * 4;
            const int d = std::max({std::abs(px[0] - q[0]), std::abs(px[1] - q[1]), std::abs(px[2] - q[2])});
            if (d >= threshold)
                continue;
            const int w = strength * (threshold - d) / threshold;
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<uint8_t>(std::min<int>(px[3], px[c] + ((q[c] - px[c]) * w + 128) / 256));
        }
    }
}

} // namespace ve
