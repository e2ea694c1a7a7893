#pragma once
// The local media list's grid, filter, counts and selection rules, without widgets.
#include "core/UIStructAndFunction.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace md {

// Columns of the grid for a list width: a = width − 18; columns = a ÷ (tile width + 20), at
// least one; column width = a ÷ columns, and one column fewer while that is below 94.
struct GridColumns {
    int columns = 1;
    int columnWidth = 0;
};
GridColumns LayoutGrid(int listWidth, int tileWidth);
// The place of the n-th shown tile.
QPoint TilePosition(int n, const GridColumns& grid, int tileWidth, int tileHeight, int scrollY);
// Height of the content that n shown tiles need (for the scroll range).
int GridContentHeight(int shown, const GridColumns& grid, int tileHeight);

// The type filter: 0 all, 1 video, 2 audio, 3 picture, 4 subtitle.
bool TileShownByFilter(int nType, const TAddVideoInfo& info, const QString& materialPath);

// The counts of the type labels: picture = image, audio = audio without image, subtitle =
// subtitle files, video = the rest. A subtitle is not a video: the video filter does not show
// it, so it is not counted there either.
struct MaterialCounts {
    int all = 0, video = 0, audio = 0, picture = 0, subtitle = 0;
};
MaterialCounts CountMaterials(const QList<TAddVideoInfo>& records);

// Shift-click: the indexes from the anchor to the clicked tile (both included, whatever their
// order) whose tile is shown.
QList<int> ShiftRange(int anchor, int clicked, const QList<bool>& shown);
// Rubber band: the indexes of the shown tiles whose rectangles overlap the band (corners in
// any order). Tiles that only touch the band do not count.
QList<int> TilesInBand(const QList<QRect>& tiles, const QList<bool>& shown, QPoint from, QPoint to);
// A drag begins once the pointer has moved 4 px or more on either axis.
bool IsDragDistance(QPoint pressed, QPoint now);

} // namespace md
