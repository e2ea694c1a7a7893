#include "timeline/UndoCellPool.h"

#include <algorithm>

namespace tl {

namespace {

// A few lists are enough: an edit takes one, its undo one more for the inverse step.
constexpr size_t kSpareLists = 4;

std::vector<std::vector<TActionCell>>& spares() {
    static std::vector<std::vector<TActionCell>> lists;
    return lists;
}

void sortByRoom(std::vector<std::vector<TActionCell>>& s) {
    std::sort(s.begin(), s.end(), [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
}

} // namespace

std::vector<TActionCell> spareCells() {
    std::vector<std::vector<TActionCell>>& s = spares();
    if (s.empty())
        return {};
    std::vector<TActionCell> out = std::move(s.back());
    s.pop_back();
    return out;
}

void recycleCells(std::vector<TActionCell>& cells) {
    std::vector<TActionCell> gone = std::move(cells);
    cells.clear();
    gone.clear();
    if (gone.capacity() == 0)
        return;
    std::vector<std::vector<TActionCell>>& s = spares();
    if (s.size() < kSpareLists) {
        s.push_back(std::move(gone));
    } else {
        // The smallest room goes: the largest steps are the ones that fault memory in.
        auto smallest = std::min_element(
            s.begin(), s.end(), [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        if (smallest->capacity() < gone.capacity())
            *smallest = std::move(gone);
    }
    // The largest room is handed out first.
    sortByRoom(s);
}

void fitCells(std::vector<TActionCell>& cells) {
    // A quarter of slack is left alone: moving the cells costs fresh memory of their own size.
    const size_t slack = cells.capacity() - cells.size();
    if (slack <= 16 || slack <= cells.size() / 4)
        return;
    std::vector<TActionCell> own;
    own.reserve(cells.size());
    std::move(cells.begin(), cells.end(), std::back_inserter(own));
    std::swap(own, cells);
    recycleCells(own); // moved-from cells: they own no items any more
}

void keepRoomReady(std::size_t cells) {
    std::vector<TActionCell> room = spareCells();
    room.clear();
    room.reserve(cells);
    // Making and dropping the cells writes every page of the room: the system hands them to the
    // process now, not in the middle of the next edit. Pages touched before are only written.
    room.resize(room.capacity());
    room.clear();
    std::vector<std::vector<TActionCell>>& s = spares();
    s.push_back(std::move(room));
    sortByRoom(s);
    // Over the pool's size the smallest room goes.
    if (s.size() > kSpareLists)
        s.erase(s.begin());
}

void releaseSpareCells() {
    // Swapped out, not cleared: clear() would keep the lists' own room.
    std::vector<std::vector<TActionCell>>().swap(spares());
}

std::size_t largestSpareRoom() {
    const std::vector<std::vector<TActionCell>>& s = spares();
    return s.empty() ? 0 : s.back().capacity();
}

} // namespace tl
