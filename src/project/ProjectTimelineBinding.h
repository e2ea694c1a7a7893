#pragma once
// The one place where project files meet the timeline model: a snapshot of the rows
// for saving, and rows and items built from a loaded snapshot. GUI thread only.
#include "project/ProjectModel.h"

#include <QList>

struct TTimeLineItem;
class TimelineRows;

namespace pj {

// Reads the rows (top to bottom) and their items into a snapshot with the given settings.
ProjectDocument SnapshotTimeline(const QList<TTimeLineItem*>* rows, const ProjectSettings& settings);

// Adds the snapshot's rows and items to rows (an emptied timeline). Returns the number
// of items made.
int BuildTimeline(const ProjectDocument& doc, TimelineRows& rows);

} // namespace pj
