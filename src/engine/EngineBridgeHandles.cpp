/*
 * Keeps a table, keyed by item serial, of the engine handles built for timeline items. Lookups by
 * item go through find(), which adds no record; the setters go through entry(), which adds one
 * only when there is something to store, and finish with dropIfEmpty(), so an emptied record does
 * not linger. Forgetting a handle here does not delete its engine object: that is a separate step
 * for the caller.
 */
#include "engine/EngineBridgeHandles.h"

#include "timeline/ImageVideo.h"

#include <algorithm>

namespace eb {

bool ItemHandles::empty() const {
    // Null caption slots count as nothing, so a list that was grown and then cleared slot by slot
    // does not keep the record alive.
    return !hScene && !hMedia && !hMediaBK && zooms.isEmpty() &&
           std::all_of(captions.begin(), captions.end(), [](HCAPTION h) { return !h; });
}

const ItemHandles* EngineBridgeHandles::find(const TImageVideo* item) const {
    if (!item)
        return nullptr;
    const auto it = m_items.constFind(item->Serial());
    // The pointer leads into the hash itself, so it must not be kept across a call that adds or
    // removes records.
    return it == m_items.constEnd() ? nullptr : &*it;
}

ItemHandles* EngineBridgeHandles::entry(const TImageVideo* item, bool create) {
    if (!item)
        return nullptr;
    // operator[] inserts a default record, all handles null, when the serial is new.
    if (create)
        return &m_items[item->Serial()];
    const auto it = m_items.find(item->Serial());
    return it == m_items.end() ? nullptr : &*it;
}

void EngineBridgeHandles::dropIfEmpty(const TImageVideo* item) {
    if (const ItemHandles* h = find(item); h && h->empty())
        m_items.remove(item->Serial());
}

HSCENE EngineBridgeHandles::Scene(const TImageVideo* item) const {
    const ItemHandles* h = find(item);
    return h ? h->hScene : nullptr;
}

HMEDIA EngineBridgeHandles::Media(const TImageVideo* item) const {
    const ItemHandles* h = find(item);
    return h ? h->hMedia : nullptr;
}

HMEDIA EngineBridgeHandles::MediaBK(const TImageVideo* item) const {
    const ItemHandles* h = find(item);
    return h ? h->hMediaBK : nullptr;
}

HCAPTION EngineBridgeHandles::Caption(const TImageVideo* item, int nTextIndex) const {
    const ItemHandles* h = find(item);
    return h && nTextIndex >= 0 && nTextIndex < h->captions.size() ? h->captions.at(nTextIndex) : nullptr;
}

bool EngineBridgeHandles::HasCaptions(const TImageVideo* item) const {
    const ItemHandles* h = find(item);
    return h && std::any_of(h->captions.begin(), h->captions.end(), [](HCAPTION c) { return c; });
}

void EngineBridgeHandles::SetScene(const TImageVideo* item, HSCENE h) {
    // Setting null creates no record for an unknown item; it only clears a handle that is already
    // there.
    if (ItemHandles* e = entry(item, h != nullptr))
        e->hScene = h;
    dropIfEmpty(item);
}

void EngineBridgeHandles::SetMedia(const TImageVideo* item, HMEDIA h) {
    if (ItemHandles* e = entry(item, h != nullptr))
        e->hMedia = h;
    dropIfEmpty(item);
}

void EngineBridgeHandles::SetMediaBK(const TImageVideo* item, HMEDIA h) {
    if (ItemHandles* e = entry(item, h != nullptr))
        e->hMediaBK = h;
    dropIfEmpty(item);
}

void EngineBridgeHandles::SetCaption(const TImageVideo* item, int nTextIndex, HCAPTION h) {
    if (nTextIndex < 0)
        return;
    if (ItemHandles* e = entry(item, h != nullptr)) {
        // Slots skipped over are filled with null: index 2 on an empty list gives size 3, with 0
        // and 1 null.
        if (e->captions.size() <= nTextIndex)
            e->captions.resize(nTextIndex + 1);
        e->captions[nTextIndex] = h;
    }
    dropIfEmpty(item);
}

QVector<HCAPTION> EngineBridgeHandles::TakeCaptions(const TImageVideo* item) {
    ItemHandles* e = entry(item, false);
    if (!e)
        return {};
    QVector<HCAPTION> taken = std::move(e->captions);
    // A moved-from vector has no promised content, so it is cleared before the emptiness test
    // below.
    e->captions.clear();
    // The result holds real handles only, so positions in it no longer match text indexes.
    taken.removeAll(nullptr);
    dropIfEmpty(item);
    return taken;
}

void EngineBridgeHandles::DropScene(const TImageVideo* item) {
    if (ItemHandles* e = entry(item, false)) {
        e->hScene = e->hMedia = e->hMediaBK = nullptr;
        e->zooms.clear();
        // A record that still has captions survives this.
        dropIfEmpty(item);
    }
}

QVector<uint64_t> EngineBridgeHandles::ZoomsOf(const TImageVideo* clip) const {
    const ItemHandles* h = find(clip);
    return h ? h->zooms : QVector<uint64_t>();
}

void EngineBridgeHandles::SetZoomsOf(const TImageVideo* clip, QVector<uint64_t> zooms) {
    // Emptiness is read here, before the list is moved from in the next line.
    if (ItemHandles* e = entry(clip, !zooms.isEmpty()))
        e->zooms = std::move(zooms);
    dropIfEmpty(clip);
}

HSCENE EngineBridgeHandles::SceneBySerial(uint64_t serial) const {
    const auto it = m_items.constFind(serial);
    return it == m_items.constEnd() ? nullptr : it->hScene;
}

void EngineBridgeHandles::DropBySerial(uint64_t serial) {
    // The whole record goes, captions included.
    m_items.remove(serial);
}

} // namespace eb
