#pragma once
// Rules of the subtitle list and panel without widgets: row order, where an imported cue's row
// goes, when a row click seeks, the set-time dialog's change, the position fields.
#include "core/UIStructAndFunction.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <cstdint>

class TImageVideo;

namespace sub {

// Default length of an inserted subtitle (µs) and the colour of a subtitle track made for one.
inline constexpr int64_t kDefaultSubtitleLength = 5000000;
inline constexpr uint32_t kSubtitleTrackColor = 0x0F0D0A;
// The style file of every subtitle, in the program's data folder.
QString SubtitleStyleFile();

// Items in start order; equal starts keep their order (stable, n log n).
void SortByStart(QList<TImageVideo*>& items);

// Row position for a cue starting at t among rows starting at starts (in list order): -1 appends.
int FindSubtitleIndexByTime(const QList<int64_t>& starts, int64_t t);

// A click on a row seeks to its item when the play head is before the item or later than
// 500 ms before its end.
bool RowClickSeeks(int64_t seek, int64_t start, int64_t end);

// The set-time dialog's values (ms) on an item's record: false when both are unchanged.
// The record then starts at start, lasts length and its cut end follows the cut start.
bool ApplySetTime(TVideoItem& v, int64_t startMs, int64_t lengthMs);

// A position field's text as a whole number; a text that is not one gives the last accepted
// value (the hint), and 0 when that is not one either.
int PositionFieldValue(const QString& text, const QString& hint);
// Keys a position field takes: digits and one minus sign.
bool PositionFieldAccepts(const QString& current, QChar typed);

// The rectangle with its size kept, centred on (x, y) (fractions of the frame).
SLIDE_RECT CentreOn(const SLIDE_RECT& rc, double x, double y);
// The rectangle with its size kept, at the bottom centre of the frame.
SLIDE_RECT BottomCentre(const SLIDE_RECT& rc);
// The centre of a rectangle in player pixels (ties to even); (0, 0) for an empty player.
QPoint CentreInPixels(const SLIDE_RECT& rc, int width, int height);
// Player pixels to a fraction; 0 when the player has no size.
double PixelsToFraction(int value, int size);

// Progress (percent) after the item at position of count items.
double ApplyProgress(int position, int count);

} // namespace sub
