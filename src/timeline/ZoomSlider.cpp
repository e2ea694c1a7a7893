/*
 * Translates between zoom levels and track pixels: the shared slider arithmetic does the sums,
 * while the zoom limits, the clamping and the answer for a track without width are added here.
 */
#include "timeline/ZoomSlider.h"

#include "core/SliderMath.h"
#include "timeline/TimeScale.h"

#include <algorithm>

namespace tl {

ZoomSliderPlace zoomSliderPlace(int trackLeft, int trackWidth, int thumbWidth, int level) {
    const SliderPlacement p =
        SliderPlaceForPosition(trackLeft, trackWidth, thumbWidth, clampZoom(level), kZoomMin, kZoomMax);
    return {p.thumbLeft, p.fillWidth};
}

int zoomLevelForThumb(int trackLeft, int trackWidth, int thumbLeft, int thumbWidth) {
    if (trackWidth <= 0)
        return kZoomMin;
    return clampZoom(
        SliderPositionForThumb(trackLeft, trackWidth, thumbLeft, thumbWidth, kZoomMin, kZoomMax));
}

ZoomTrackPress zoomTrackPress(int trackLeft, int trackWidth, int thumbWidth, int x) {
    ZoomTrackPress r;
    r.fillWidth = x;
    // With the track at 30, a thumb 12 wide and x = 50, the thumb's left is 30 + 50 - 6 = 74 and
    // its centre 80.
    r.thumbLeft = trackLeft + r.fillWidth - thumbWidth / 2;
    r.level = zoomLevelForThumb(trackLeft, trackWidth, r.thumbLeft, thumbWidth);
    return r;
}

std::optional<int> zoomPanelPressOnTrack(int x, int trackLeft, int trackWidth) {
    if (x < trackLeft || x > trackLeft + trackWidth)
        return std::nullopt;
    return x - trackLeft;
}

bool ThumbMoveThrottle::move(int64_t nowMs) {
    // Moves at 0, 8 and 16 ms: only the first is taken.
    const bool take = !m_last || nowMs - *m_last > 9;
    m_last = nowMs;
    return take;
}

} // namespace tl
