/*
 * Turns timeline positions, crop fractions and play-bar pixels into the times, ratios and
 * rectangles used for material changes. The functions keep no state and leave the item unchanged,
 * so they can be called in any order. Missing sizes, empty bars and a play-head outside the clip
 * get a fallback result instead of an error.
 */
#include "clipedit/MaterialChangeRules.h"

#include "timeline/ImageVideo.h"

#include <algorithm>
#include <cmath>

namespace ce {

// At speed 2 with a cut of 1 s to 10 s, offset 2 s gives 1 + 4 = 5 s; played backwards in a 12 s
// file, that is 12 - 5 = 7 s.
int64_t SourceTimeAt(const TImageVideo& item, int64_t offset) {
    const TVideoItem& v = item.VideoItemInfo();
    const TVideoEditInfo* e = item.VideoEditInfo();
    const double speed = e && e->fSpeed > 0 ? e->fSpeed : 1.0;
    const int64_t into = std::llround(double(std::max<int64_t>(0, offset)) * speed);
    if (item.MaterialType() == Material_TYPE_ANIMATION && v.nTotalTime > 0)
        return into % v.nTotalTime;
    const int64_t cutStart = v.nStartCutTime;
    // An end cut not after the start counts as unset, and the file's total stands in. The max
    // keeps the upper bound from falling below cutStart, which std::clamp requires.
    const int64_t cutEnd = v.nEndCutTime > cutStart ? v.nEndCutTime : std::max(cutStart, v.nTotalTime);
    const int64_t t = std::clamp(cutStart + into, cutStart, cutEnd);
    // A clip played backwards keeps its cut in its reversed copy (turning reverse play on mirrors
    // it): the forward file's picture of a reversed time r is at total - r.
    if (e && e->bReversePlay && v.nTotalTime > 0)
        return std::clamp<int64_t>(v.nTotalTime - t, 0, v.nTotalTime);
    return t;
}

bool ZoomSpanAt(const TImageVideo& item, int64_t seek, int64_t& start, int64_t& length) {
    const TVideoItem& v = item.VideoItemInfo();
    // The end is exclusive, so the length below is at least 1.
    if (seek < v.nStartTimeLine || seek >= v.nEndTimeLine)
        return false;
    start = seek - v.nStartTimeLine;
    length = std::min(kZoomLength, v.nEndTimeLine - seek);
    return length > 0;
}

float KeepAspectRatioOf(const TImageVideo& item) {
    const int w = item.OriginVideoWidth(), h = item.OriginVideoHeight();
    return w > 0 && h > 0 ? float(w) / float(h) : -1.0f;
}

SLIDE_RECT CropWithRatio(const SLIDE_RECT& r, double width, double height, double ratio) {
    // Written as negated comparisons so that NaN is turned away too.
    if (!(ratio > 0) || !(width > 0) || !(height > 0) || !(r.Right > r.Left) || !(r.Bottom > r.Top))
        return r;
    const double w = (double(r.Right) - r.Left) * width, h = (double(r.Bottom) - r.Top) * height;
    SLIDE_RECT out = r;
    if (std::abs(w - h * ratio) <= 1e-6 * w)
        return r;
    // Full 1920 × 1080 picture at ratio 1: half = 1080 / 1920 / 2 = 0.28125, so Left is 0.21875
    // and Right 0.78125.
    if (w > h * ratio) {
        const double half = h * ratio / width / 2, centre = (double(r.Left) + r.Right) / 2;
        out.Left = float(centre - half);
        out.Right = float(centre + half);
    } else {
        const double half = w / ratio / height / 2, centre = (double(r.Top) + r.Bottom) / 2;
        out.Top = float(centre - half);
        out.Bottom = float(centre + half);
    }
    // Within the picture also after the float rounding of the centre.
    out.Left = std::max(out.Left, 0.0f), out.Top = std::max(out.Top, 0.0f);
    out.Right = std::min(out.Right, 1.0f), out.Bottom = std::min(out.Bottom, 1.0f);
    return out;
}

int DraggedThumbLeft(int thumbLeft, int dx, int barLeft, int barWidth, int thumbWidth) {
    // Bar at 100, 200 wide, thumb 10 wide: left stays within 95 to 295.
    return std::clamp(thumbLeft + dx, barLeft - thumbWidth / 2, barLeft + barWidth - thumbWidth / 2);
}

int64_t PlayBarTime(int fillWidth, int barWidth, int64_t total) {
    if (barWidth <= 0 || total <= 0)
        return 0;
    return std::llround(double(std::clamp(fillWidth, 0, barWidth)) / double(barWidth) * double(total));
}

} // namespace ce
