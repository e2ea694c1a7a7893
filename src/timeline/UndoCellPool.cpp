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
    std::sort(s.begin(), s.end(), [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
}

} // namespace tl
