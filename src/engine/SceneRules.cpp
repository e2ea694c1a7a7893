/*
 * Turns item times, row order, sizes and crop rectangles into the plain numbers the engine takes.
 * The functions keep no state, so the same input gives the same result wherever they are called.
 * Rectangles are fractions of the frame, times are whole microseconds, and unusable sizes or rows
 * give a fixed fallback instead of an error.
 */
#include "engine/SceneRules.h"

#include "core/Geometry.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <algorithm>
#include <cmath>

namespace eb {

void colorBytes(int32_t color, int& r, int& g, int& b) {
    const uint32_t c = static_cast<uint32_t>(color);
    r = int(c & 0xFF);
    g = int((c >> 8) & 0xFF);
    b = int((c >> 16) & 0xFF);
}

uint32_t packBkColor(int32_t color) {
    int r, g, b;
    colorBytes(color, r, g, b);
    // Each byte is widened to unsigned before its shift, since a blue of 128 or more would reach
    // the sign bit of an int. For example 0x112233 has red 0x33, green 0x22 and blue 0x11, and
    // gives 0x112233FF.
    return (uint32_t(b) << 24) | (uint32_t(g) << 16) | (uint32_t(r) << 8) | 0xFFu;
}

int flipMode(bool bHFlip, bool bVFlip) {
    return (bHFlip ? 1 : 0) | (bVFlip ? 2 : 0);
}

int64_t secondsToMicros(double seconds) {
    return static_cast<int64_t>(std::nearbyint(seconds * 1000000.0)); // the default mode: halves to even
}

CaptionSpan captionSpan(int64_t itemStart, int64_t itemDuration, double dbDelayTime, double dbDuration) {
    // A negative duration counts as 0, which keeps itemEnd at or after itemStart as std::clamp
    // requires. An item from 10 s to 15 s with a delay of 2 s and a duration of 10 s gives 12 s to
    // 15 s.
    const int64_t itemEnd = itemStart + std::max<int64_t>(itemDuration, 0);
    CaptionSpan s;
    s.start = std::clamp(itemStart + secondsToMicros(dbDelayTime), itemStart, itemEnd);
    s.end = dbDuration != 0 ? std::clamp(s.start + secondsToMicros(dbDuration), s.start, itemEnd) : itemEnd;
    return s;
}

int pipLevel(const QList<TTimeLineItem*>& rows, const TTimeLineItem* row) {
    if (!row)
        return -1;
    int count = 0, index = -1, pipRows = 0;
    for (const TTimeLineItem* r : rows) {
        if (r->nType == Material_TYPE_PICTUREINVIDEO)
            ++pipRows;
        if (r->nType != row->nType)
            continue;
        if (r == row)
            index = count;
        ++count;
    }
    if (index < 0)
        return -1;
    // The list runs from the top row down, so the first of three rows of a type gets 3 - 0 - 1 = 2
    // and the last gets 0. With two picture-in-picture rows, the lowest animation row then starts
    // at 2.
    int level = count - index - 1;
    if (row->nType == Material_TYPE_ANIMATION)
        level += pipRows;
    return level;
}

SLIDE_RECT pipDefaultRect(int W, int H, int w, int h) {
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return {0, 0, 1, 1};
    FitSizeNoEnlarge(W / 2, H / 2, w, h);
    SLIDE_RECT rc;
    rc.Left = float((W - w) / 2) / float(W);
    // Right and Bottom below are built from Left and Top, so a pixel lost in halving an odd gap
    // shifts the picture but does not change its size.
    rc.Top = float((H - h) / 2) / float(H);
    rc.Right = float(w) / float(W) + rc.Left;
    rc.Bottom = float(h) / float(H) + rc.Top;
    return rc;
}

SLIDE_RECT mainTrackRect(int W, int H, int mediaWidth, int mediaHeight) {
    if (W <= 0 || H <= 0)
        return {0, 0, 1, 1};
    return mainTrackRectForRatio(double(W) / double(H), mediaWidth, mediaHeight);
}

SLIDE_RECT mainTrackRectForRatio(double frameRatio, int mediaWidth, int mediaHeight) {
    // Written as a negated comparison so that a NaN ratio also falls back to the whole frame.
    if (!(frameRatio > 0) || mediaWidth <= 0 || mediaHeight <= 0)
        return {0, 0, 1, 1};
    const double mediaRatio = double(mediaWidth) / double(mediaHeight);
    // The share of the frame's width and height the fitted picture covers. A gap narrower than
    // one of the picture's own pixels is the rounding of its size (an anamorphic clip's shown
    // size is whole pixels), not a shape: the picture fills that side.
    double w = 1, h = 1;
    if (mediaRatio > frameRatio)
        h = frameRatio / mediaRatio;
    else
        w = mediaRatio / frameRatio;
    // The gap is measured in the picture's own pixels. In a 16:9 frame, 853x480 leaves about 0.33
    // pixel and is widened to fill; 1440x1080 covers 0.75, leaves 480 pixels and keeps its bars,
    // from 0.125 to 0.875.
    if ((1 - w) / w * mediaWidth < 1)
        w = 1;
    if ((1 - h) / h * mediaHeight < 1)
        h = 1;
    return {float((1 - w) / 2), float((1 - h) / 2), float((1 + w) / 2), float((1 + h) / 2)};
}

SLIDE_RECT rotateCropRect(int angle, const SLIDE_RECT& crop) {
    // Brings negative and large angles into 0 to 359: -90 becomes 270, and 450 becomes 90.
    const int a = ((angle % 360) + 360) % 360;
    if (a % 90 == 0)
        return RotateSlideRect(a, crop); // exact for quarter turns
    const double t = a * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
    const double xs[2] = {crop.Left, crop.Right}, ys[2] = {crop.Top, crop.Bottom};
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (double x : xs)
        for (double y : ys) {
            // Clockwise on the screen (y grows downwards), about the centre of the frame.
            const double nx = 0.5 + (x - 0.5) * c - (y - 0.5) * s;
            const double ny = 0.5 + (x - 0.5) * s + (y - 0.5) * c;
            minX = std::min(minX, nx), maxX = std::max(maxX, nx);
            minY = std::min(minY, ny), maxY = std::max(maxY, ny);
        }
    // The box is not cut to the frame: the whole frame turned by 45 degrees runs from about -0.207
    // to 1.207.
    return {float(minX), float(minY), float(maxX), float(maxY)};
}

SLIDE_RECT mapRectToCrop(const SLIDE_RECT& rc, const SLIDE_RECT& crop) {
    const float cw = crop.Right - crop.Left, ch = crop.Bottom - crop.Top;
    if (IsSlideRectEmpty(crop) || cw <= 0 || ch <= 0)
        return rc;
    const float l = std::max(rc.Left, crop.Left), t = std::max(rc.Top, crop.Top);
    const float r = std::min(rc.Right, crop.Right), b = std::min(rc.Bottom, crop.Bottom);
    // Rectangles that merely touch the crop's edge count as outside. Within a crop from 0.25 to
    // 0.75, a side from 0.5 to 1 is cut to 0.75 and becomes 0.5 to 1.
    if (r <= l || b <= t)
        return {0, 0, 0, 0};
    return {(l - crop.Left) / cw, (t - crop.Top) / ch, (r - crop.Left) / cw, (b - crop.Top) / ch};
}

} // namespace eb
