#pragma once
// Rules of the zoom slider in the timeline's tool strip: the track bar holds the zoom
// level (15..1200), the thumb's centre on the track picture stands for it, a press on
// the track jumps the thumb there. Plain numbers so tests reach them without a window.
#include <cstdint>
#include <optional>

namespace tl {

// Where the thumb sits and how wide the fill is for a zoom level.
struct ZoomSliderPlace {
    int thumbLeft = 0;
    int fillWidth = 0;
};
ZoomSliderPlace zoomSliderPlace(int trackLeft, int trackWidth, int thumbWidth, int level);

// The zoom level under the thumb's centre (trackWidth > 0).
int zoomLevelForThumb(int trackLeft, int trackWidth, int thumbLeft, int thumbWidth);

// A press at x on the track (or on the fill, which starts at the track's left): the fill
// reaches x, the thumb is centred on it, the level follows the thumb.
struct ZoomTrackPress {
    int fillWidth = 0;
    int thumbLeft = 0;
    int level = 0;
};
ZoomTrackPress zoomTrackPress(int trackLeft, int trackWidth, int thumbWidth, int x);

// A press on the zoom panel at x reaches the track when x lies within the track picture
// (its left to its left + width); the result is x on the track.
std::optional<int> zoomPanelPressOnTrack(int x, int trackLeft, int trackWidth);

// Thumb drags update the level only when more than 9 ms passed since the previous move
// event; every move counts as the previous one, taken or not.
class ThumbMoveThrottle {
public:
    void reset() { m_last.reset(); }
    bool move(int64_t nowMs);

private:
    std::optional<int64_t> m_last;
};

} // namespace tl
