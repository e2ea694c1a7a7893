#pragma once
// Dragging library materials onto the timeline, as rules without widgets: the drag's data
// format, which rows take which tile, what a drop does, where a clip dropped on the main
// row is inserted, which clip a transition lands on, and the auto-scroll step.
//
// Drag data: MIME type "application/x-vantelo-material", UTF-8 JSON, a list with one object
// per tile, in the order the tiles were selected:
//   [{"path": "/abs/clip.mp4", "type": 0}, ...]
// "path" (the material file) and "type" (the material kind code: 0 video, picture, audio or
// subtitle file; 1 text; 2 filter; 3 overlay; 4 music; 5 recording; 7 transition;
// 10 animation; 24 effect) are required. Optional keys, probed from the file when absent:
// "duration" (µs), "width", "height", "image", "audio", "hasAudio", "subtitle" (booleans),
// "name" (the tile's text), "cover" (its picture), "materialType" ("shader" or "image" for
// transitions).
#include "timeline/TimelineEditor.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QVector>

class QMimeData;

namespace tl {

inline constexpr char kMaterialMimeType[] = "application/x-vantelo-material";

QByteArray encodeMaterialDrag(const QList<MaterialTile>& tiles);
// The tiles of a drag; files that cannot be read are left out.
QList<MaterialTile> decodeMaterialDrag(const QByteArray& data);
QList<MaterialTile> materialsFromMime(const QMimeData* mime);

// What the rules need to know of the dragged tile(s).
struct DropTile {
    int kind = Material_TYPE_VIDEO;
    bool audio = false;
    bool image = false;
    bool subtitle = false;
    bool titleClip = false;      // an opening or closing title
    int count = 1;               // tiles in the drag
    bool multiWithVideo = false; // several tiles, videos or pictures among them
};
DropTile dropTileOf(const QList<MaterialTile>& tiles);
// Clip-like: goes into the main row (not audio, not a subtitle; kind 0, 10 or a title).
bool isClipLike(const DropTile& t);

// Whether a row of the type takes the tile while it is dragged over it.
bool rowAcceptsTile(int rowType, const DropTile& t);

// What a drop does (the first matching rule of the drop table).
enum class DropAction {
    Nothing,
    AddSeveral,         // several kind-0 tiles from the drop time on the row
    SubtitleImport,     // the subtitle import window with the drop time
    ItemOnRow,          // an item on the row
    ItemOnNewRowOfRow,  // a new row of the drop row's type, the item on it
    ItemOnNewRowOfKind, // a new row of the tile's kind, the item on it
    Transition,         // onto the clip under the drop point
    SeveralOnNewRow,    // a new row, several tiles on it
    SubtitleOnNewRow,   // a new subtitle row, then the import
};
DropAction dropRule(bool betweenLineShown, const DropTile& t, int rowType);

// The index at which a clip dropped at pointer x goes into the main row: over a clip, its
// index in the clip's left half and the next in its right half; else past every clip whose
// middle lies left of x. lefts and widths in the same coordinates as x.
int mainInsertIndex(const QVector<int>& lefts, const QVector<int>& widths, int x);

// The new index of a clip dragged along the main row (or onto it) and released with its left
// edge at x: the first other clip whose span holds x or the dragged clip's right end gives
// its index; at or past the last clip's right edge the count; else the old index. lefts and
// widths are the row's clips in list order; self is the dragged clip's index there (-1 when
// it comes from another row).
int mainReorderIndex(const QVector<int>& lefts, const QVector<int>& widths, int self, int x, int width,
                     int oldIndex);

// The clip a transition dragged at x lands on (its transition stands on the clip's right end):
// of the non-text clip whose span holds x (both ends included), the cut nearest x, its left end
// being the clip before's right end; the last clip's right end is no cut. -1 when none.
int transTargetIndex(const QVector<int>& lefts, const QVector<int>& widths, const QVector<bool>& isText,
                     int x);

// Auto-scroll while dragging near the edges of the visible area (the first rule that
// matches): (dx, dy) in pixels.
QPoint autoScrollStep(const QSize& client, const QPoint& pos);

} // namespace tl
