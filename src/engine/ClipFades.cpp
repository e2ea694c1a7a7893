/*
 * Clamps negative fades to zero before measuring the pair against the length.
 */
#include "engine/ClipFades.h"

#include <algorithm>

namespace eb {

void FitFadesToLength(int64_t& fadeIn, int64_t& fadeOut, int64_t length) {
    fadeIn = std::max<int64_t>(0, fadeIn);
    fadeOut = std::max<int64_t>(0, fadeOut);
    if (length <= 0 || fadeIn + fadeOut <= length)
        return;
    const int64_t sum = fadeIn + fadeOut;
    fadeIn = int64_t(double(fadeIn) * double(length) / double(sum));
    // The remainder absorbs truncation: 2 and 1 in 2 become 1 and 1.
    fadeOut = length - fadeIn;
}

} // namespace eb
