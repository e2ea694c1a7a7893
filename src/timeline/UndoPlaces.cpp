/*
 * Finds items in their rows' lists and restores the recorded order after an undo step. The lookup
 * checks guesses against the live list before falling back on an index of the whole row. The
 * reordering first narrows the work to rows holding an item that stayed, then tests those, and
 * rearranges only the ones found wrong.
 */
#include "timeline/UndoPlaces.h"

#include "timeline/TrackRows.h"

namespace tl {

int RowPlaces::find(const TImageVideo* item, int guess) {
    PTimeLineItem row = item->TimeLineItem();
    if (!row || !row->lstItem)
        return -1;
    const TOwnedImageVideoList& list = *row->lstItem;
    auto standsAt = [&](int k) { return k >= 0 && k < list.size() && list.at(k) == item; };
    if (guess >= 0) {
        const auto shift = m_shift.find(row);
        if (shift != m_shift.end() && standsAt(guess + shift->second))
            return guess + shift->second;
        for (int k : {guess, guess - 1, guess + 1})
            if (standsAt(k)) {
                // If guess 11 is found at 10, the shift is -1, and the next item with guess 12 is
                // tried at 11 straight away.
                m_shift[row] = k - guess;
                return k;
            }
    }
    // A row is read once per RowPlaces and not read again, so these indices hold only while its
    // list stays unchanged.
    auto [read, fresh] = m_read.try_emplace(row);
    if (fresh)
        for (int k = 0; k < list.size(); ++k)
            read->second.insert(list.at(k), k);
    const int k = read->second.value(item, -1);
    if (k >= 0 && guess >= 0)
        m_shift[row] = k - guess;
    return k;
}

void putInRecordedOrder(const TimelineRows& rows, const std::vector<TActionCell>& cells,
                        const std::vector<TImageVideo*>& items, const std::vector<char>& inPlace) {
    // Each row an item is back on, with the line index it has now (rows come and go in a step).
    std::map<PTimeLineItem, int> lineOf;
    auto backOnItsRow = [&](size_t i) {
        PTimeLineItem row = items[i] ? items[i]->TimeLineItem() : nullptr;
        if (!row || !row->lstItem || !cells[i].bOnTimeLine || cells[i].nLineType != row->nType)
            return false;
        auto [at, fresh] = lineOf.try_emplace(row, 0);
        if (fresh)
            at->second = rows.FindTimeLineIndex(row);
        return cells[i].nLineIndex == at->second;
    };
    // Items put back were inserted in index order, so only a row holding one that stayed can be out
    // of order; all items on it are checked.
    std::map<PTimeLineItem, bool> misplaced;
    // The vectors run in parallel, and an entry marked inPlace must have an item, since it is used
    // here without a null check.
    for (size_t i = 0; i < cells.size(); ++i)
        if (inPlace[i])
            misplaced.try_emplace(items[i]->TimeLineItem(), false);
    if (misplaced.empty())
        return;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!items[i] || !misplaced.count(items[i]->TimeLineItem()) || !backOnItsRow(i))
            continue;
        PTimeLineItem row = items[i]->TimeLineItem();
        const int at = cells[i].nIndex;
        // The range test must come before at(): the recorded index may lie beyond the present
        // list.
        if (at < 0 || at >= row->lstItem->size() || row->lstItem->at(at) != items[i])
            misplaced[row] = true;
    }
    for (const auto& [row, wrong] : misplaced) {
        if (!wrong)
            continue;
        std::vector<std::pair<int, const TImageVideo*>> wanted;
        // All items back on the row are collected, not just the misplaced ones, so that arrange
        // gets every recorded index known for it.
        for (size_t i = 0; i < cells.size(); ++i)
            if (items[i] && items[i]->TimeLineItem() == row && backOnItsRow(i))
                wanted.emplace_back(cells[i].nIndex, items[i]);
        row->lstItem->arrange(wanted);
    }
}

} // namespace tl
