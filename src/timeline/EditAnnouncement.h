#pragma once
// What one finished request of the timeline editor (a verb, an undo, a redo) changed, told once at
// its end to the engine bridge, which brings the preview in line with it: the engine's timing
// re-laid for the row (or every row), and the paused picture shown again at the play-head.
struct TTimeLineItem;

namespace tl {

struct EditAnnouncement {
    // The row whose items moved, were added or removed, or changed length; null: every row.
    TTimeLineItem* row = nullptr;
};

} // namespace tl
