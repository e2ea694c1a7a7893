#pragma once
// Pure rules of the engine bridge: the numbers it sends to the engine, without the engine. The
// preview (EngineBridge), the clip settings routines and the export share them, so preview and
// output agree.
#include "core/UIStructAndFunction.h"
#include "timeline/TimelineGlobals.h"

#include <QList>
#include <cstdint>

struct TTimeLineItem;

namespace eb {

// The whole frame as a show rectangle.
inline constexpr SLIDE_RECT kWholeFrame{0, 0, 1, 1};

// Rows whose items lie over the main video as pictures of their own: picture in picture and
// animations.
inline bool isPipRow(int rowType) {
    return rowType == Material_TYPE_PICTUREINVIDEO || rowType == Material_TYPE_ANIMATION;
}

// A background colour for rdVESetMediaBkColor: (B << 24) | (G << 16) | (R << 8) | 255, packed
// unsigned; R, G, B are the low, middle and high bytes of a TColor.
uint32_t packBkColor(int32_t color);
// The three bytes of a TColor: red low, green middle, blue high.
void colorBytes(int32_t color, int& r, int& g, int& b);
// rdVESetMediaFlip's mode: 0 none, 1 horizontal, 2 vertical, 3 both.
int flipMode(bool bHFlip, bool bVFlip);
// Seconds to whole µs, halves to even.
int64_t secondsToMicros(double seconds);

// Where a text's caption shows inside its item: from item start + delay to item start + delay +
// duration (a duration of 0: to the item's end), both kept inside the item. Preview and export
// use this one rule.
struct CaptionSpan {
    int64_t start = 0;
    int64_t end = 0;
};
CaptionSpan captionSpan(int64_t itemStart, int64_t itemDuration, double dbDelayTime, double dbDuration);

// The picture-in-picture level of a row: rows of the same type count from the bottom (the
// topmost row lies above), and every animation row lies above every picture-in-picture row.
// -1 when the row is not in the list.
int pipLevel(const QList<TTimeLineItem*>& rows, const TTimeLineItem* row);

// The default show rectangle of a picture-in-picture item: its size fitted without enlarging into
// half the player, centred. Whole frame when a size is unknown.
SLIDE_RECT pipDefaultRect(int playerWidth, int playerHeight, int mediaWidth, int mediaHeight);
// The default show rectangle of a main-track item: its size scaled to fit the player, centred.
SLIDE_RECT mainTrackRect(int playerWidth, int playerHeight, int mediaWidth, int mediaHeight);
// The same fit into a frame of the given width:height. The project's exact ratio is used rather
// than the player's pixel size, whose rounding would leave thin bars beside a clip of the
// project's own shape (two pixels a side at 1080p).
SLIDE_RECT mainTrackRectForRatio(double frameRatio, int mediaWidth, int mediaHeight);

// The crop rectangle turned clockwise by angle degrees about the frame's centre: the bounding
// box of the turned rectangle. Quarter turns give RotateSlideRect's result; other angles turn too.
SLIDE_RECT rotateCropRect(int angle, const SLIDE_RECT& crop);
// A rectangle in crop coordinates: unchanged with an unset crop; otherwise clipped to the crop
// (wholly outside: all 0) and expressed in fractions of it.
SLIDE_RECT mapRectToCrop(const SLIDE_RECT& rc, const SLIDE_RECT& crop);

} // namespace eb
