#pragma once
// A value snapshot of the project for one export, taken on the GUI thread before the export
// thread starts: the composition the preview builds from too (engine/Composition.h), so every
// clip's edit settings, key frames, equalizer, background, zooms, transitions, captions and sound
// settings reach the file exactly as the player shows them. The worker builds its own virtual
// video from it and never reads or writes the live timeline items.
//
// The snapshot follows the preview: a hidden row is left out, a muted row (or a muted item) is
// silent. Text and subtitle items come as their texts' pictures; a text whose picture was not
// produced is left out.
#include "engine/Composition.h"
#include "timeline/TimelineGlobals.h"

#include <QList>
#include <QSize>
#include <QString>

namespace ex {

using PlanZoom = eb::CompZoom;
using PlanText = eb::CompCaption;
using PlanItem = eb::CompItem;
using ExportPlan = eb::Composition;
using TextPictureFn = eb::TextPictureFn;

// The picture the text subsystem keeps for the text (its full-frame one, else the player one).
QString StoredTextPicture(const TImageVideo* item, int textIndex, QSize frame);

// The whole project.
// fps: the output's frame rate (a subtitle shorter than one of its frames is left out; 0: none is).
ExportPlan SnapshotProject(const QList<PTimeLineItem>* rows, int32_t nAspectRatio, QSize frame,
                           const TextPictureFn& textPicture = StoredTextPicture, double fps = 0);
// The selected clips of the main and picture-in-video rows (an export of parts), in row order:
// each alone on a main track from 0, with its own edit settings, key frames, equalizer and zooms.
QList<PlanItem> SnapshotParts(const QList<PTimeLineItem>* rows);
// True when some main or picture-in-video row has a selected item of file type 0.
bool IsHasExportPart(const QList<PTimeLineItem>* rows);

} // namespace ex
