#pragma once
// A value snapshot of the project for one export, taken on the GUI thread before the export
// thread starts: the worker builds its own virtual video from it and never reads or writes the
// live timeline items.
//
// The snapshot follows the preview: a hidden row is left out, a muted row (or a muted item) is
// silent. Text and subtitle items come as their texts' pictures at the output frame size; a text
// whose picture was not produced is left out.
#include "timeline/TimelineGlobals.h"
#include "videoengine/VideoEngine.h"

#include <QList>
#include <QSize>
#include <QString>
#include <functional>

namespace ex {

struct PlanZoom {
    int64_t nStart = 0, nDuration = 0; // µs
    SLIDE_RECT rc{0, 0, 1, 1};
};

struct PlanText {
    QString strPicture; // the text's picture at the output frame size
    SLIDE_RECT rcPos{0, 0, 1, 1};
    int64_t nStart = 0, nEnd = 0; // µs on the timeline
    int64_t nFadeIn = 0, nFadeOut = 0;
    int32_t nAnimation = 0;
    int64_t nMotionTime = 0;
};

struct PlanItem {
    int32_t nRowType = 0;
    int32_t nKind = 0;
    QString strMaterial;                // the file the engine opens (the reversed copy when reversed)
    int64_t nStart = 0, nEnd = 0;       // µs on the timeline
    int64_t nCutStart = 0, nCutEnd = 0; // µs in the source
    SLIDE_RECT rc{0, 0, 1, 1};
    bool bMute = false;
    int32_t nPipLevel = -1;
    // Main-track transition into this clip: its file, its kind ("shader" or "image") and length.
    QString strTransFile, strTransType;
    int64_t nTransDuration = 0;
    QList<PlanZoom> zooms;
    QList<PlanText> texts;
};

struct ExportPlan {
    QList<PlanItem> items;  // in the order they are built: rows from the last to the first
    int64_t nTotalTime = 0; // the project length the snapshot spans, µs
};

// Renders text i of a text item at the output size; the picture's path, empty when none.
using TextPictureFn = std::function<QString(const TImageVideo* item, int textIndex, QSize frame)>;
// The picture the text subsystem keeps for the text (its full-frame one, else the player one).
QString StoredTextPicture(const TImageVideo* item, int textIndex, QSize frame);

// The time a caption is shown, the same for the preview and the export: from the item's start plus
// the text's delay to the item's end, or to the end of the text's own duration when it has one.
void CaptionTimes(int64_t itemStart, int64_t itemEnd, double dbDelayTime, double dbDuration, int64_t& start,
                  int64_t& end);

// The whole project.
ExportPlan SnapshotProject(const QList<PTimeLineItem>* rows, int32_t nAspectRatio, QSize frame,
                           const TextPictureFn& textPicture = StoredTextPicture);
// The selected clips of the main and picture-in-video rows (an export of parts), in row order.
QList<PlanItem> SnapshotParts(const QList<PTimeLineItem>* rows);
// True when some main or picture-in-video row has a selected item of file type 0.
bool IsHasExportPart(const QList<PTimeLineItem>* rows);

} // namespace ex
