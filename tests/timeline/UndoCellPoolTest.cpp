#include "timeline/UndoCellPool.h"

#include <gtest/gtest.h>

namespace UndoCellPoolTest_cpp {

using namespace tl;

namespace {

std::vector<TActionCell> cellsInRoom(size_t n, size_t room) {
    std::vector<TActionCell> cells;
    cells.reserve(room);
    for (size_t i = 0; i < n; ++i) {
        TActionCell c;
        c.serial = 100 + i;
        c.nIndex = int32_t(i);
        c.VideoItem.nStartTimeLine = int64_t(i) * 1000;
        cells.push_back(std::move(c));
    }
    return cells;
}

} // namespace

// A step that fills little of its room moves into a list of its own size; its cells keep their
// order, records and the item each owns; the room goes back to the pool. One that fills most of
// it stays where it is (moving it would cost fresh memory of its own size).
TEST(UndoCellPool, FittingMovesOnlyStepsThatFillLittleOfTheirRoom) {
    struct Case {
        size_t cells, room;
        bool moved;
    } const cases[] = {{3, 4000, true}, {900, 1000, false}, {10, 20, false}, {0, 500, true}};
    for (const Case& c : cases) {
        std::vector<TActionCell> cells = cellsInRoom(c.cells, c.room);
        auto owned = std::make_unique<TImageVideo>();
        TImageVideo* item = owned.get();
        if (!cells.empty())
            cells.back().owned = std::move(owned);
        const TActionCell* before = cells.data();
        fitCells(cells);
        ASSERT_EQ(cells.size(), c.cells);
        EXPECT_EQ(cells.data() != before, c.moved) << c.cells << " in " << c.room;
        if (c.moved)
            EXPECT_EQ(cells.capacity(), c.cells);
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].serial, 100 + i);
            EXPECT_EQ(cells[i].nIndex, int32_t(i));
            EXPECT_EQ(cells[i].VideoItem.nStartTimeLine, int64_t(i) * 1000);
        }
        if (!cells.empty())
            EXPECT_EQ(cells.back().owned.get(), item);
        recycleCells(cells);
    }
}

// The room made ready is the one the next step gets, large enough for it.
TEST(UndoCellPool, TheRoomMadeReadyGoesToTheNextStep) {
    keepRoomReady(12345);
    EXPECT_GE(largestSpareRoom(), 12345u);
    std::vector<TActionCell> next = spareCells();
    EXPECT_TRUE(next.empty());
    EXPECT_GE(next.capacity(), 12345u);
    recycleCells(next);
    EXPECT_GE(largestSpareRoom(), 12345u);
}

} // namespace UndoCellPoolTest_cpp
