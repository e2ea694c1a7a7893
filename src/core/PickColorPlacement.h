#pragma once
// Where the colour picker's loupe and read-out go around the pointer, and which
// source square the loupe magnifies. Sizes are already scaled for the display.
#include <QPoint>
#include <QRect>
#include <QSize>

// The n-by-n source square (n = loupe width / s10) centred on the pointer.
QRect PickSourceSquare(QPoint pt, int loupeWidth, int s10);

// The loupe sits above-left of the pointer, or below/right when it would leave
// the screen's top or left edge.
QPoint PickLoupePos(QPoint pt, QSize loupe, int s10, int s20);

// The read-out sits below-right of the pointer, flips left or up at the
// work area's far edges and steps out of the loupe's way.
QPoint PickReadoutPos(QPoint pt, QSize workArea, QSize readout, QRect loupe, int s10, int s20);
