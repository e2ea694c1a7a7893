#pragma once
// The chroma-key palette: its 48 colours and where their squares go.
#include <QRect>
#include <QSize>
#include <QtGlobal>

constexpr int kPaletteColorCount = 48;
constexpr int kPaletteColumns = 8;

// Colour i (row × 8 + column) as 0x00BBGGRR.
quint32 PaletteColor(int index);

// Square i with the scaled step between squares, outer margin and square size.
QRect PaletteSquareRect(int index, int step, int margin, int size);

// The palette window: margin right of and below the last square, plus the
// height of the more-colours button.
QSize PaletteWindowSize(int step, int margin, int size, int buttonHeight);
