#pragma once
// Deleting many timeline items behind the waiting window. The deletion itself is the
// editor's one undoable step on the GUI thread; the window only tells the user that the
// program is busy. It is shown and painted once before the work and closed after it,
// and no events are pumped in between, so no click, key or timer reaches the timeline
// while its rows are being changed.
#include <QList>

class QWidget;
class TImageVideo;

namespace tl {

class TimelineEditor;

// More items than this show the waiting window.
inline constexpr int kDeleteProgressItemCount = 10;

// TimelineEditor::DeleteItems, with the waiting window over owner when more than
// kDeleteProgressItemCount items are deleted (owner null: no window).
bool DeleteItemsWithProgress(TimelineEditor& editor, const QList<TImageVideo*>& items, QWidget* owner);

} // namespace tl
