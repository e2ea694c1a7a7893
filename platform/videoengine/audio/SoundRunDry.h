// How long the sound device had nothing to play before a write: the sound queued at the last
// write (its latency, µs) lasts that long after it; a write that comes later than that comes
// after a gap the listener heard. Plain arithmetic, so tests check it with numbers.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ve {

// A gap shorter than this is within the device's own slack (the latency a sound server reports
// includes its sink's buffer, which goes on playing while the stream's queue is empty).
constexpr int64_t kRunDryNoticeUs = 5000;

// µs of silence before a write at `nowUs`, given the latency read after the previous write at
// `stampUs`; 0 before the first write of a play (`stampUs` < 0) or when the queue lasted.
inline int64_t soundRanDryUs(int64_t latencyUs, int64_t stampUs, int64_t nowUs) {
    if (stampUs < 0)
        return 0;
    const int64_t gap = (nowUs - stampUs) - std::max<int64_t>(0, latencyUs);
    return gap >= kRunDryNoticeUs ? gap : 0;
}

} // namespace ve
