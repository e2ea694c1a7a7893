// The placement of a picture between its key frames. One routine for the engine's drawing and for
// the editor's overlay on the player, so that both show the same place at the same time.
#pragma once

#include "videoengine/VideoEngine.h"

#include <cstddef>
#include <cstdint>

namespace ve {

struct KeyFramePose {
    SLIDE_RECT rect{0, 0, 0, 0};
    double angle = 0;
    double alpha = 1;
};

// The values at `local` (µs from the item's start), linear between the neighbouring key frames;
// before the first and after the last their values hold. The keys need not be sorted; count 0
// gives the default pose.
KeyFramePose keyFrameAt(const VIDEO_KEY_FRAME_PARAM* keys, size_t count, int64_t local);

} // namespace ve
