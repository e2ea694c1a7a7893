/*
 * Collects the change bits of items under their serials while a request runs, then turns the
 * serials back into live items and empties the store for the next request.
 */
#include "timeline/EditAnnouncement.h"

#include "timeline/ImageVideo.h"

#include <QHash>

namespace tl {

namespace {

// Items by serial, so that one destroyed within the request is never handed out.
struct Notes {
    std::vector<std::pair<uint64_t, unsigned>> order;
    QHash<uint64_t, size_t> at;
};

Notes& notes() {
    static Notes n;
    return n;
}

} // namespace

void noteChange(TImageVideo* item, unsigned what) {
    if (!item || !what)
        return;
    Notes& n = notes();
    const uint64_t serial = item->Serial();
    if (const auto it = n.at.constFind(serial); it != n.at.cend()) {
        n.order[*it].second |= what;
        return;
    }
    // The index must be read before emplace_back: with two items noted, the third is filed at 2,
    // the slot it then fills.
    n.at.insert(serial, n.order.size());
    n.order.emplace_back(serial, what);
}

std::vector<ItemChanges> takeNotedChanges() {
    Notes& n = notes();
    std::vector<ItemChanges> out;
    out.reserve(n.order.size());
    for (const auto& [serial, what] : n.order)
        if (TImageVideo* item = TImageVideo::FindBySerial(serial))
            out.push_back({item, what});
    n.order.clear();
    n.at.clear();
    return out;
}

} // namespace tl
