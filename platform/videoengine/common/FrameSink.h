// The surface a preview player draws into: the player widget implements it and hands itself to
// rdVESetPreviewWindowsHwnd. Frames arrive on an engine thread; the sink copies or queues them.
#pragma once

#include <stdint.h>

namespace ve {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The size in device pixels at which the sink wants frames.
    virtual void preferredSize(int32_t& width, int32_t& height) const = 0;
    // One finished frame in premultiplied BGRA; the buffer is valid only during the call.
    virtual void presentFrame(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride,
                              int64_t timeUs) = 0;
};

} // namespace ve
