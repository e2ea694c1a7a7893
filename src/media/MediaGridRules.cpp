/*
 * Plain arithmetic on sizes, flags and rectangles, with no widget access and no state kept between
 * calls. LayoutGrid turns the list width into a GridColumns, which TilePosition and
 * GridContentHeight then take, so placement and scroll range have to be given the same grid and
 * tile height. The filter, count and selection functions each work from their arguments alone and
 * return indexes or totals in list order.
 */
#include "media/MediaGridRules.h"

#include "core/Geometry.h"

#include <QFileInfo>
#include <cstdlib>

namespace md {

GridColumns LayoutGrid(int listWidth, int tileWidth) {
    GridColumns g;
    const int a = std::max(0, listWidth - 18);
    g.columns = std::max(1, a / std::max(1, tileWidth + 20));
    g.columnWidth = a / g.columns;
    // Example: list width 288 and tile width 70 give a = 270 and three columns of 90; that is
    // under 94, so two columns of 135 remain.
    if (g.columnWidth < 94 && g.columns > 1) {
        --g.columns;
        g.columnWidth = a / g.columns;
    }
    return g;
}

// n counts shown tiles only, from 0. With three columns of 100 and tiles of 80 x 60, n = 4 lands
// in column 1, row 1: x = 100 + 10, y = 80 + 2 unscrolled.
QPoint TilePosition(int n, const GridColumns& grid, int tileWidth, int tileHeight, int scrollY) {
    const int c = grid.columnWidth;
    return QPoint(c * (n % grid.columns) + (c - tileWidth) / 2,
                  (n / grid.columns) * (tileHeight + 20) - scrollY + 2);
}

int GridContentHeight(int shown, const GridColumns& grid, int tileHeight) {
    if (shown <= 0)
        return 0;
    const int rows = (shown + grid.columns - 1) / grid.columns;
    return rows * (tileHeight + 20) + 2;
}

bool TileShownByFilter(int nType, const TAddVideoInfo& info, const QString& materialPath) {
    const bool gif = QFileInfo(materialPath).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0;
    switch (nType) {
    case 1:
        return !info.bImage && !info.bAudio && !info.bSubtitle && !gif;
    case 2:
        return info.bAudio != 0;
    case 3:
        return info.bImage || gif;
    case 4:
        return info.bSubtitle != 0;
    default:
        return true;
    }
}

MaterialCounts CountMaterials(const QList<TAddVideoInfo>& records) {
    MaterialCounts c;
    for (const TAddVideoInfo& r : records) {
        ++c.all;
        if (r.bImage)
            ++c.picture;
        else if (r.bAudio)
            ++c.audio;
        else if (r.bSubtitle)
            ++c.subtitle;
        else
            ++c.video;
    }
    return c;
}

QList<int> ShiftRange(int anchor, int clicked, const QList<bool>& shown) {
    QList<int> out;
    // The clamping lets an anchor of -1 start at the first tile; an empty list gives hi = -1 and
    // no indexes.
    const int lo = std::max(0, std::min(anchor, clicked));
    const int hi = std::min<int>(shown.size() - 1, std::max(anchor, clicked));
    for (int i = lo; i <= hi; ++i)
        if (shown.at(i))
            out.append(i);
    return out;
}

QList<int> TilesInBand(const QList<QRect>& tiles, const QList<bool>& shown, QPoint from, QPoint to) {
    const TRect band = NormalizeRect(TRect{from.x(), from.y(), to.x(), to.y()});
    QList<int> out;
    for (int i = 0; i < tiles.size(); ++i) {
        if (i < shown.size() && !shown.at(i))
            continue;
        const QRect& r = tiles.at(i);
        // QRect::right() is left + width - 1, so the far edges are computed from the size instead.
        if (RectsOverlap(band, TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}))
            out.append(i);
    }
    return out;
}

bool IsDragDistance(QPoint pressed, QPoint now) {
    return std::abs(now.x() - pressed.x()) >= 4 || std::abs(now.y() - pressed.y()) >= 4;
}

} // namespace md
