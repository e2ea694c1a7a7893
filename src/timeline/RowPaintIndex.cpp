/*
 * Finds the items a paint of some canvas columns must visit, using an array per row sorted by left
 * edge. A lookup compares the list's address and the two stamps with the cached ones, rebuilds the
 * array when any differs, cuts a range out of it by binary search and puts the hits back into list
 * order. The cache is keyed by row pointer, so keepOnly has to drop the rows that are gone.
 */
#include "timeline/RowPaintIndex.h"

#include <QSet>
#include <algorithm>
#include <climits>

namespace tl {

void RowPaintIndex::itemsIn(PTimeLineItem row, int left, int right, std::vector<TImageVideo*>& out) {
    out.clear();
    if (!row || !row->lstItem || row->lstItem->isEmpty())
        return;
    const TOwnedImageVideoList& list = *row->lstItem;
    Row& r = m_rows[row];
    if (r.list != &list || r.listStamp != list.stamp() || r.boundsStamp != row->nBoundsStamp) {
        r.list = &list;
        r.listStamp = list.stamp();
        r.boundsStamp = row->nBoundsStamp;
        r.byLeft.clear();
        r.byLeft.reserve(size_t(list.size()));
        r.widest = 0;
        for (int i = 0; i < list.size(); ++i) {
            const TImageVideo* item = list.at(i);
            r.byLeft.emplace_back(item->Left(), i);
            r.widest = std::max(r.widest, item->Width());
        }
        std::sort(r.byLeft.begin(), r.byLeft.end());
    }
    // An item meets the columns when it starts at most at right and ends at left or later; none
    // is wider than the widest, so none starting before left - widest does.
    const auto from =
        std::lower_bound(r.byLeft.begin(), r.byLeft.end(), std::pair<int, int>(left - r.widest, -1));
    const auto to = std::upper_bound(r.byLeft.begin(), r.byLeft.end(), std::pair<int, int>(right, INT_MAX));
    std::vector<int> shown;
    // With left 100, right 300 and a widest item of 50, the candidates start at 50 to 300. The
    // loop tests less-than because to can lie before from when right is below left - widest.
    for (auto it = from; it < to; ++it) {
        const TImageVideo* item = list.at(it->second);
        if (item->Left() + item->Width() >= left)
            shown.push_back(it->second);
    }
    std::sort(shown.begin(), shown.end());
    out.reserve(shown.size());
    for (int i : shown)
        out.push_back(list.at(i));
}

void RowPaintIndex::keepOnly(const QList<PTimeLineItem>& rows) {
    const QSet<PTimeLineItem> live(rows.begin(), rows.end());
    for (auto it = m_rows.begin(); it != m_rows.end();)
        it = live.contains(it->first) ? std::next(it) : m_rows.erase(it);
}

} // namespace tl
