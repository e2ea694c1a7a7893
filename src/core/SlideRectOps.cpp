/*
 * Computes scaled and shifted copies of a rectangle in float coordinates.
 */
#include "core/SlideRectOps.h"

void ScaleSlideRect(const SLIDE_RECT& src, SLIDE_RECT& dst, double factor) {
    const float w = float((src.Right - src.Left) * factor);
    const float h = float((src.Bottom - src.Top) * factor);
    // The centre stays put: Left 0 and Right 100 at factor 0.5 give 25 and 75. dst is written last
    // because it may be src.
    const float cx = src.Left + (src.Right - src.Left) / 2;
    const float cy = src.Top + (src.Bottom - src.Top) / 2;
    const float left = cx - w / 2;
    const float top = cy - h / 2;
    dst = {left, top, left + w, top + h};
}

void OffsetSlideRect(const SLIDE_RECT& src, SLIDE_RECT& dst, double dx, double dy) {
    dst = {float(src.Left + dx), float(src.Top + dy), float(src.Right + dx), float(src.Bottom + dy)};
}
