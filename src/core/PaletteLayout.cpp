/*
 * Holds the palette's colours row by row and lays out their squares on a grid. The window size is
 * derived from the last square's rectangle, so squares and window stay in step when the scaled
 * measures change.
 */
#include "core/PaletteLayout.h"

namespace {
const quint32 kColors[kPaletteColorCount] = {
    0xF2D7BB, 0xF2BBC8, 0xF2BBF1, 0xC9BBF2, 0xBBD6F2, 0xBBF2E5, 0xBBF2BB, 0xE4F2BB, //
    0xE2AC6A, 0xE26A82, 0xE26ADC, 0x8E6AE2, 0x6AA0E2, 0x6AE2CA, 0x6AE270, 0xBEE26A, //
    0xBC7D44, 0xBC4465, 0xB844BC, 0x5F44BC, 0x4483BC, 0x44BC9B, 0x47BC44, 0xA1BC44, //
    0x914714, 0x91143E, 0x851491, 0x281491, 0x145E91, 0x149166, 0x209114, 0x7D9114, //
    0x542711, 0x54112D, 0x481154, 0x161154, 0x113E54, 0x115438, 0x1D5411, 0x4F5411, //
    0x000000, 0x292929, 0x4C4C4C, 0x707070, 0x949494, 0xB8B8B8, 0xDBDBDB, 0xFFFFFF,
};
}

// An index outside the table gives 0, which is also the black at index 40.
quint32 PaletteColor(int index) {
    return index >= 0 && index < kPaletteColorCount ? kColors[index] : 0;
}

// Index 13 is column 5, row 1; with step 30 and margin 10 its corner is at (160, 40).
QRect PaletteSquareRect(int index, int step, int margin, int size) {
    return QRect(step * (index % kPaletteColumns) + margin, step * (index / kPaletteColumns) + margin, size,
                 size);
}

QSize PaletteWindowSize(int step, int margin, int size, int buttonHeight) {
    // The last index is both the rightmost column and the lowest row, so its far edges bound the
    // whole grid. This holds only while the colour count fills complete rows.
    const QRect last = PaletteSquareRect(kPaletteColorCount - 1, step, margin, size);
    return QSize(margin + last.x() + last.width(), margin + last.y() + last.height() + buttonHeight);
}
