#pragma once
// The storage of undo steps' cells, kept for the next step. A main-row edit of a long project
// records thousands of cells; given back to the system after each step and taken again for the
// next, their memory would be faulted in afresh every time (GUI thread only).
#include "timeline/UndoStore.h"

#include <vector>

namespace tl {

// An empty cell list, with the room of one given back before when there is one.
std::vector<TActionCell> spareCells();
// Frees the cells (and the items they own) and keeps the list's room for spareCells.
void recycleCells(std::vector<TActionCell>& cells);

} // namespace tl
