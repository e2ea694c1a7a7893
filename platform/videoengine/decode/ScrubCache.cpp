#include "videoengine/decode/ScrubCache.h"

#include <algorithm>

namespace ve {

size_t ScrubCache::count() const {
    size_t n = 0;
    for (const Entry& e : m_entries)
        n += e.used ? 1 : 0;
    return n;
}

int64_t ScrubCache::distance(const Entry& e, int64_t near) {
    if (near < e.start)
        return e.start - near;
    if (near >= e.until)
        return near - e.until + 1;
    return 0;
}

VideoSource::Picture* ScrubCache::add(int64_t start, int64_t until, bool keyFrame, size_t need,
                                      int64_t near) {
    if (need == 0 || need > m_budget || until <= start)
        return nullptr;
    Entry probe;
    probe.start = start;
    probe.until = until;
    const int64_t own = distance(probe, near);
    // An evicted picture of about the new one's size lends it its storage: a drag over a full
    // cache keeps a picture for each frame it decodes, and fresh storage for each (a 718 x 403
    // picture: 1.2 MB of new pages, zeroed by the kernel and again when it is sized) took most of
    // the render thread's time on busy cores. Others are freed: the bound counts storage.
    Entry* reused = nullptr;
    const auto fitsStorage = [need](const Entry& e) {
        const size_t bytes = storage(e.picture);
        return e.picture.pixels.capacity() >= need && bytes <= need + need / 8;
    };
    // The storage held counts the lent one's, which the new picture takes instead of need.
    while ((reused ? m_bytes : m_bytes + need) > m_budget) {
        Entry* farthest = nullptr;
        for (Entry& e : m_entries)
            if (e.used && distance(e, near) > own &&
                (!farthest || distance(e, near) > distance(*farthest, near)))
                farthest = &e;
        if (!farthest) {
            if (reused) {
                std::vector<uint8_t>().swap(reused->picture.pixels);
                std::vector<uint8_t>().swap(reused->picture.blurred);
                recount();
            }
            return nullptr; // everything kept lies nearer the play-head than this frame
        }
        farthest->used = false;
        if (!reused && fitsStorage(*farthest)) {
            reused = farthest;
            continue;
        }
        std::vector<uint8_t>().swap(farthest->picture.pixels);
        std::vector<uint8_t>().swap(farthest->picture.blurred);
        recount();
    }
    Entry* slot = reused;
    for (Entry& e : m_entries)
        if (!slot && !e.used && storage(e.picture) == 0) {
            slot = &e;
            break;
        }
    if (!slot)
        slot = &m_entries.emplace_back();
    slot->start = start;
    slot->until = until;
    slot->keyFrame = keyFrame;
    slot->picture.valid = false;
    return &slot->picture;
}

void ScrubCache::commit(VideoSource::Picture* picture) {
    for (Entry& e : m_entries)
        if (&e.picture == picture) {
            e.used = picture->valid;
            if (!e.used) {
                std::vector<uint8_t>().swap(e.picture.pixels);
                std::vector<uint8_t>().swap(e.picture.blurred);
            }
            recount();
            if (m_bytes > m_budget) // filled beyond what it asked for: not kept
                drop(picture);
            return;
        }
}

void ScrubCache::drop(VideoSource::Picture* picture) {
    picture->valid = false;
    commit(picture);
}

void ScrubCache::clear() {
    m_entries.clear();
    m_bytes = 0;
}

void ScrubCache::recount() {
    m_bytes = 0;
    for (const Entry& e : m_entries)
        m_bytes += storage(e.picture);
}

} // namespace ve
