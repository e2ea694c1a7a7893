/*
 * Fits sizes into a box by trying the height first and falling back to the width, and compares,
 * orders and turns rectangles by their edges. It keeps no state; sizes are changed in place
 * through references.
 */
#include "core/Geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Products of pixel sizes can exceed 32 bits for large boxes.
int mulDiv(long long a, long long b, long long c) {
    // Callers rule out a zero divisor first.
    return static_cast<int>(a * b / c);
}
} // namespace

void ScaleSizeToFit(int boxWidth, int boxHeight, int& width, int& height) {
    if (width == 0 || height == 0)
        return;
    int newHeight = boxHeight;
    // A 200x50 size in a 100x100 box gets width 400, too wide, so width becomes 100 and height 25.
    int newWidth = mulDiv(boxHeight, width, height);
    if (newWidth > boxWidth) {
        newWidth = boxWidth;
        newHeight = mulDiv(boxWidth, height, width);
    }
    width = newWidth;
    height = newHeight;
}

void ScaleSizeToFitF(float& width, float& height, float boxWidth, float boxHeight) {
    if (width == 0 || height == 0)
        return;
    float newHeight = boxHeight;
    float newWidth = boxHeight * width / height;
    if (newWidth > boxWidth) {
        newWidth = boxWidth;
        newHeight = boxWidth * height / width;
    }
    width = newWidth;
    height = newHeight;
}

void FitSizeNoEnlarge(int boxWidth, int boxHeight, int& width, int& height) {
    if (width == 0 || height == 0)
        return;
    // Capping the height at its present value is what prevents enlarging: 50x20 in a 100x100 box
    // stays 50x20.
    int newHeight = std::min(boxHeight, height);
    int newWidth = mulDiv(newHeight, width, height);
    if (newWidth > boxWidth) {
        newWidth = boxWidth;
        newHeight = mulDiv(boxWidth, height, width);
    }
    width = newWidth;
    height = newHeight;
}

bool RectsOverlap(const TRect& a, const TRect& b) {
    // Compares twice the distance between centres with the summed widths, avoiding halves; 64-bit
    // sums cannot overflow. Spans 0..10 and 10..20 give 20 against 20, so no overlap.
    const long long dx = std::llabs(static_cast<long long>(a.Left) + a.Right - b.Left - b.Right);
    const long long dy = std::llabs(static_cast<long long>(a.Top) + a.Bottom - b.Top - b.Bottom);
    return dx < static_cast<long long>(a.Right) - a.Left + b.Right - b.Left &&
           dy < static_cast<long long>(a.Bottom) - a.Top + b.Bottom - b.Top;
}

// Puts swapped edges in order; RectsOverlap would count them as a negative width.
TRect NormalizeRect(const TRect& r) {
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

SLIDE_RECT NormalizeSlideRect(const SLIDE_RECT& r) {
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

SLIDE_RECT RotateSlideRect(int angle, const SLIDE_RECT& r) {
    // The remainder keeps its sign, so 450 turns as 90 but -90 reaches the default.
    switch (angle % 360) {
    case 90:
        // A point (x, y) moves to (1 - y, x), so the old bottom edge becomes the left one.
        return {1 - r.Bottom, r.Left, 1 - r.Top, r.Right};
    case 180:
        return {1 - r.Right, 1 - r.Bottom, 1 - r.Left, 1 - r.Top};
    case 270:
        return {r.Top, 1 - r.Right, r.Bottom, 1 - r.Left};
    default:
        return r;
    }
}
