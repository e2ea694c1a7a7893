// Converted pictures of a paused preview's source, each with the span of stream times its frame is
// shown for, so that scrubbing back and forth over a group of pictures already decoded costs
// neither decoding nor conversion. Bounded in bytes: an entry is evicted for a new one only when
// it lies farther from the play-head, so the pictures around the play-head stay.
#pragma once

#include "videoengine/decode/VideoSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ve {

class ScrubCache {
public:
    explicit ScrubCache(size_t budget) : m_budget(budget) {}

    size_t budget() const { return m_budget; }
    // Bytes the kept pictures hold (their storage, not only their pixels); never above budget().
    size_t bytes() const { return m_bytes; }
    size_t count() const;

    // The kept picture shown at stream time ts that fits (made with the same size and settings):
    // fits(picture) says so. Templates, so that asking allocates nothing.
    template <typename Fits> const VideoSource::Picture* find(int64_t ts, const Fits& fits) const {
        const Entry* e = entryAt(ts, fits);
        return e ? &e->picture : nullptr;
    }
    // The span of the kept picture that is shown at ts and fits; false when none.
    struct Span {
        int64_t start = 0, until = 0;
        bool keyFrame = false;
    };
    template <typename Fits> bool spanAt(int64_t ts, const Fits& fits, Span& span) const {
        const Entry* e = entryAt(ts, fits);
        if (e)
            span = {e->start, e->until, e->keyFrame};
        return e != nullptr;
    }
    // A picture starting at start that fits is kept already: its span grows to until. False when
    // none is kept.
    template <typename Fits> bool extend(int64_t start, int64_t until, const Fits& fits) {
        for (Entry& e : m_entries)
            if (e.used && e.start == start && fits(e.picture)) {
                e.until = std::max(e.until, until);
                return true;
            }
        return false;
    }
    // A picture to fill for a frame shown for [start, until), of `need` bytes: entries farther from
    // near than the new one are evicted, farthest first, until it fits. Null when it does not
    // fit. The caller fills it (pixels and blurred sized to need at most) and then calls commit
    // or, when the picture could not be made, drop.
    VideoSource::Picture* add(int64_t start, int64_t until, bool keyFrame, size_t need, int64_t near);
    void commit(VideoSource::Picture* picture);
    void drop(VideoSource::Picture* picture);
    void clear();

private:
    struct Entry {
        int64_t start = 0, until = 0;
        bool keyFrame = false;
        bool used = false;
        VideoSource::Picture picture;
    };
    static size_t storage(const VideoSource::Picture& p) {
        return p.pixels.capacity() + p.blurred.capacity();
    }
    static int64_t distance(const Entry& e, int64_t near);
    template <typename Fits> const Entry* entryAt(int64_t ts, const Fits& fits) const {
        for (const Entry& e : m_entries)
            if (e.used && ts >= e.start && ts < e.until && fits(e.picture))
                return &e;
        return nullptr;
    }
    void recount();

    size_t m_budget;
    size_t m_bytes = 0;
    std::vector<Entry> m_entries;
};

} // namespace ve
