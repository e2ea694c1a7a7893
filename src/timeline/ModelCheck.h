#pragma once
// Consistency of the timeline model, checked after every edit in tests: no two items of
// a row overlap, the main row is packed from 0 in list order, every item knows its row,
// transitions and scale items hang on clips that exist and have a length, no transition shows
// after the last main clip, rows of one type stand together
// in the fixed order of types, and no item is on the timeline twice.
#include "timeline/TimelineRow.h"

#include <QStringList>

namespace tl {
// Every fault found, as a readable line; empty when the model is consistent.
QStringList CheckTimelineModel(const QList<PTimeLineItem>* rows);
} // namespace tl
