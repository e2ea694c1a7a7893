// How much sound a playback stream still holds before it is heard. A sound server's own figure
// can be too small: a fresh PulseAudio stream interpolates its read position from the moment the
// stream was made, not from its first sound, so until its first timing update (about a second
// into the first play of a player opened long before) its latency reads 0 and the clock that
// follows the sound ran ahead of it by the whole queue. Sound plays no faster than real time, and
// not before the stream's prebuffer is full: what was written since the queue was last empty, less
// the time since the write that filled the prebuffer, is still queued at least. Plain arithmetic,
// so tests check it with numbers.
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

// A stream's sound since it was made or flushed: the µs written, and when the server could start
// playing it (the write that brought it to the prebuffer). Counting from the first write instead
// took the time a busy mixer needed to fill the prebuffer as sound heard: the first picture of a
// play came 0.1–0.16 s before its sound.
class StreamQueue {
public:
    // prebufferUs: sound the server holds before it starts playing a stream; trustAfterUs: from
    // this long after that start the server's own figure is taken as it is (its timing has come
    // in, and over a long play a device a little faster than this machine's clock would make the
    // bound run ahead of the truth).
    StreamQueue(int64_t prebufferUs, int64_t trustAfterUs)
        : m_prebuffer(prebufferUs), m_trustAfter(trustAfterUs) {}
    // A write of us µs of sound ended at nowUs (µs of a steady clock).
    void wrote(int64_t us, int64_t nowUs) {
        m_written += us;
        if (m_startedAt < 0 && m_written >= m_prebuffer)
            m_startedAt = nowUs;
    }
    void flushed() {
        m_written = 0;
        m_startedAt = -1;
    }
    int64_t written() const { return m_written; }
    // µs still queued at nowUs, the server saying reportedUs.
    int64_t queued(int64_t reportedUs, int64_t nowUs) const {
        const int64_t playing = m_startedAt < 0 ? 0 : nowUs - m_startedAt;
        if (playing > m_trustAfter)
            return reportedUs;
        return queuedSoundUs(reportedUs, m_written, playing);
    }

private:
    int64_t m_prebuffer, m_trustAfter;
    int64_t m_written = 0;
    int64_t m_startedAt = -1; // -1: the prebuffer is not full yet, nothing plays
};

} // namespace ve
