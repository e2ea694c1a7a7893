/*
 * Rounds microsecond times to a whole frame number and back to that frame's start, reading the
 * shared project rate on each call.
 */
#include "core/FrameSnap.h"

#include <algorithm>
#include <cmath>

float g_fProjectFps = 25;

int64_t SnapToFrame(int64_t t, double fps, int64_t total) {
    // Written negated so that a NaN rate also returns early.
    if (!(fps > 0))
        return t;
    const int64_t frame = std::llround(double(t) * fps / 1e6);
    // At 25 fps with total 50000, 70000 rounds to frame 2 (80000), past the end; flooring gives
    // frame 1, 40000.
    int64_t snapped = std::llround(double(frame) * 1e6 / fps);
    // The last frame that starts within the project.
    if (total >= 0 && snapped > total)
        snapped = std::llround(std::floor(double(total) * fps / 1e6) * 1e6 / fps);
    return std::max<int64_t>(0, snapped);
}

int64_t SnapToProjectFrame(int64_t t, int64_t total) {
    return SnapToFrame(t, g_fProjectFps, total);
}

int64_t ProjectFramesLength(int64_t length) {
    if (!(g_fProjectFps > 0))
        return length;
    const int64_t frames = std::max<int64_t>(1, std::llround(double(length) * g_fProjectFps / 1e6));
    return std::llround(double(frames) * 1e6 / g_fProjectFps);
}
