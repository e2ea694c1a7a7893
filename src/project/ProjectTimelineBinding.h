#pragma once
// The one place where project files meet the timeline model: a snapshot of the rows
// for saving, and rows and items built from a loaded snapshot. GUI thread only.
#include "project/ProjectModel.h"

#include <QList>

struct TTimeLineItem;
namespace tl {
class TimelineEditor;
}

namespace pj {

// Reads the rows (top to bottom) and their items into a snapshot with the given settings.
ProjectDocument SnapshotTimeline(const QList<TTimeLineItem*>* rows, const ProjectSettings& settings);

// Builds the snapshot's items and hands them with their rows to the editor's rows (an emptied
// timeline) through TimelineEditor::LoadRows, each row's lock, show and mute states shown as
// ApplyTrackStates does. Returns the number of items made.
int BuildTimeline(const ProjectDocument& doc, tl::TimelineEditor& editor);

// A loaded row's states in its header: a locked row gets its cancel-lock hint and the lock
// overlay, a muted row its cancel-mute hint, a hidden row its show hint (its items are marked
// unused by the editor). The header pictures follow the flags when painted. States equal to a
// new row's change nothing.
void ApplyTrackStates(TTimeLineItem* row);

} // namespace pj
