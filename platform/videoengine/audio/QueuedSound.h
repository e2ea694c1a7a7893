// How much sound a playback stream still holds before it is heard. A sound server's own figure
// can be too small: a fresh PulseAudio stream interpolates its read position from the moment the
// stream was made, not from its first sound, so until its first timing update (about a second
// into the first play of a player opened long before) its latency reads 0 and the clock that
// follows the sound ran ahead of it by the whole queue. Sound plays no faster than real time, so
// what was written since the queue was last empty, less the time since its first write, is still
// queued at least. Plain arithmetic, so tests check it with numbers.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ve {

// µs still queued: reportedUs the server's figure, writtenUs the sound written since the stream
// was made or flushed, sinceFirstWriteUs the time since the first of those writes began.
inline int64_t queuedSoundUs(int64_t reportedUs, int64_t writtenUs, int64_t sinceFirstWriteUs) {
    const int64_t unplayable = writtenUs - std::max<int64_t>(0, sinceFirstWriteUs);
    return std::max<int64_t>({0, reportedUs, unplayable});
}

} // namespace ve
