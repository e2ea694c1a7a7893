#pragma once
// The full-frame pictures of texts an export needs and the project does not hold: a subtitle
// file's cues come with the player's picture only (drawing each at the monitor's size cost more
// than all the rest of an import), so the export draws those at its own frame size, on its own
// thread, just before it builds. The player's picture stays the fallback of a text that cannot be
// drawn.
#include "export/ExportPlan.h"

#include <QSize>
#include <QString>
#include <atomic>

namespace ex {

// Draws every marked text of plan at frame into folder and points its caption there; returns how
// many were drawn. Stops early when cancel is set.
int DrawTextsAtFrame(ExportPlan& plan, QSize frame, const QString& folder,
                     const std::atomic<bool>* cancel = nullptr);

} // namespace ex
