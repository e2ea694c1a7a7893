#pragma once
// Where a keyframe's mark stands on its timeline item.
#include "timeline/TimeScale.h"

#include <cstdint>

namespace tl {

// GetLeftToKeyFrame: the x of a keyframe's mark on its item for the keyframe's time (µs from the
// item's start) at the timeline's scale (ms per pixel), rounded as every x of the timeline is.
inline int GetLeftToKeyFrame(int64_t time, double timeRatio) {
    return int(timeToX(time, timeRatio));
}

} // namespace tl
