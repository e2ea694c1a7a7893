#include "core/FrameSnap.h"

#include "core/OutputGlobals.h"

#include <algorithm>
#include <cmath>

int64_t SnapToFrame(int64_t t, double fps, int64_t total) {
    if (!(fps > 0))
        return t;
    const int64_t frame = std::llround(double(t) * fps / 1e6);
    int64_t snapped = std::llround(double(frame) * 1e6 / fps);
    // The last frame that starts within the project.
    if (total >= 0 && snapped > total)
        snapped = std::llround(std::floor(double(total) * fps / 1e6) * 1e6 / fps);
    return std::max<int64_t>(0, snapped);
}

int64_t SnapToProjectFrame(int64_t t, int64_t total) {
    return SnapToFrame(t, g_VideoParam.fFps, total);
}
