/*
 * Places the picker's loupe and read-out around the pointer from sizes alone. The read-out's
 * position depends on the loupe's rectangle, so the loupe has to be placed first.
 */
#include "core/PickColorPlacement.h"

QRect PickSourceSquare(QPoint pt, int loupeWidth, int s10) {
    // A loupe 120 wide with s10 = 10 shows 12 source pixels across; a non-positive s10 falls back
    // to one pixel and avoids dividing by zero.
    const int n = s10 > 0 ? loupeWidth / s10 : 1;
    return QRect(pt.x() - n / 2, pt.y() - n / 2, n, n);
}

QPoint PickLoupePos(QPoint pt, QSize loupe, int s10, int s20) {
    int x = pt.x() - loupe.width() - s20;
    if (x < 0)
        x = pt.x() + s10;
    int y = pt.y() - loupe.height() - s20;
    if (y < 0)
        y = pt.y() + s10;
    return {x, y};
}

QPoint PickReadoutPos(QPoint pt, QSize workArea, QSize readout, QRect loupe, int s10, int s20) {
    const int w = readout.width(), h = readout.height();
    int vx = pt.x() + s10;
    int vy = pt.y() + s10;
    if (vx > workArea.width() - w)
        vx = pt.x() - s20 - w;
    if (vy > workArea.height() - h)
        vy = pt.y() - s20 - h;
    const int x = loupe.x(), y = loupe.y();
    // On overlap or touching, the read-out moves directly below the loupe, or directly above it
    // when there is no room below.
    if (y - h < vy && vy <= y + loupe.height() && x - w < vx && vx <= x + loupe.width()) {
        vy = y + loupe.height();
        if (vy > workArea.height() - h)
            vy = y - h;
    }
    return {vx, vy};
}
