#pragma once
// Dialogs that follow a change of the display scale while they are open: the screen's
// logical DPI changing, or the dialog moving to a screen of another DPI. The main window sets
// the new display factor from the same notices; the dialog's handler runs after it (queued),
// so it lays itself out at the new factor.
#include <functional>

class QWidget;

namespace md {
// Call once the dialog has a native window (from its show event); repeated calls do nothing.
void FollowScaleChanges(QWidget* dialog, std::function<void()> onScaleChanged);
} // namespace md
