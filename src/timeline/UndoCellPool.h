#pragma once
// The storage of undo steps' cells, kept for the next step. A main-row edit of a long project
// records thousands of cells; given back to the system after each step and taken again for the
// next, their memory would be faulted in afresh every time (GUI thread only).
//
// A step that is kept on the undo stack keeps its cells' memory, so the next big step needs memory
// the process never touched: on some machines a fresh page costs tens of µs, hundreds of them a
// frame. The pool therefore keeps one room ready, touched while the editor is idle, that the next
// step fills; when idle again, each recorded step moves its cells into a list of their own size
// and the room comes back.
#include "timeline/UndoStore.h"

#include <cstddef>
#include <vector>

namespace tl {

// An empty cell list, with the largest room given back before when there is one.
std::vector<TActionCell> spareCells();
// Frees the cells (and the items they own) and keeps the list's room for spareCells.
void recycleCells(std::vector<TActionCell>& cells);
// Moves the cells into a list of their own size when they fill little of their room (a step of a
// few cells given the big spare list), and keeps that room for spareCells. Cells, their order and
// the items they own are unchanged.
void fitCells(std::vector<TActionCell>& cells);
// Makes sure the largest spare list has room for `cells` cells with its memory touched. Costs the
// page faults the next step would pay: for idle time.
void keepRoomReady(std::size_t cells);
// Frees every spare list: the project whose steps they were sized for has closed, and a pool
// sized for a long project would otherwise stay with the process for good.
void releaseSpareCells();
// The room of the largest spare list (tests).
std::size_t largestSpareRoom();

} // namespace tl
