#pragma once
// The blend and mask lists of the clip property panel as plain data: which tiles the lists under
// the skin folder give (a blend tile's code is its entry's position in [Data], entries without a
// picture counted), the "none" mask, the tile grid, and the media-animation duration's slider and
// box values.
#include <QList>
#include <QPoint>
#include <QString>
#include <cstdint>

namespace ce {

struct MediaTileEntry {
    int index = 0;   // blends: the blend code (the entry's position); masks: the entry's position
    QString base;    // the entry's value: caption key and file base name
    QString picture; // the tile picture
    QString mask;    // masks: the mask picture (detail/<base>.png); empty for blends
};

// LoadMediaBlendList's entries from <folder>Setting.ini: a tile for each entry whose value is set
// and whose "<base>.png" exists.
QList<MediaTileEntry> MediaBlendEntries(const QString& folder);
// LoadMediaMaskList's: a tile only when both "<base>.png" and "detail/<base>.png" exist.
QList<MediaTileEntry> MediaMaskEntries(const QString& folder);

// The mask file that stands for no mask: named "none.png", without regard to case.
bool IsNoneMaskFile(const QString& path);

// Places of count tiles of tileW × tileH in a scroll box boxWidth wide scrolled by scroll:
// columns of pitch c fill the width less 18, one column fewer when c is below 94; at least one
// column always (no division by zero for a narrow box or a wide tile).
QList<QPoint> MediaTilePlaces(int boxWidth, int tileW, int tileH, int count, int scroll);

// The duration slider (0 … 500 of the item's length) for a duration, round half away from zero;
// 0 without a length.
int MediaAnimationDurationPos(int64_t duration, int64_t itemLength);
// A typed duration: every "s" removed, seconds → µs (round half away from zero); 1 s for text
// that is not a number; a negative one becomes 1 s; above the item's length, the length.
int64_t MediaAnimationDurationFromText(const QString& text, int64_t itemLength);

// The duration an animation tile brings when it becomes the selected one. Tiles of the
// whole-length category ("57") last the item's length; leaving that category for another gives
// 1 s; between two other categories the duration in force stays. Without a previous tile: the
// item's length for "57", else 1 s.
int64_t MediaAnimationDurationOnSelect(bool hadPrevious, const QString& previousCategory,
                                       const QString& category, int64_t current, int64_t itemLength);
// Where the preview goes to show an animation of d µs: an entrance from the item's start, an exit
// (category "55") from d before the item's end, never before its start.
int64_t MediaAnimationSeekTime(bool exit, int64_t itemStart, int64_t itemEnd, int64_t d);
// A step button: the box's seconds (1 s when it holds no number) moved by delta µs, kept within
// 0 … the item's length.
int64_t MediaAnimationDurationStep(const QString& text, int64_t delta, int64_t itemLength);

} // namespace ce
