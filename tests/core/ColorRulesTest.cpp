/*
 * Pins colour conversion, palette layout and the placement of the colour picker's loupe and
 * read-out to exact integer results. The functions are called with plain numbers, points and
 * sizes, so no window or screen is needed. In the placement tests the position from PickLoupePos
 * becomes the rectangle that PickReadoutPos must avoid.
 */
#include "core/ColorConvert.h"
#include "core/PaletteLayout.h"
#include "core/PickColorPlacement.h"

#include <gtest/gtest.h>

namespace ColorRulesTest_cpp {

TEST(ColorConvert, RgbToHslOfKnownColours) {
    struct Case {
        int r, g, b, h, s, l;
    } cases[] = {
        {255, 0, 0, 0, 100, 50},   {128, 128, 128, 0, 0, 50},   {0, 255, 0, 120, 100, 50},
        {0, 0, 255, 240, 100, 50}, {255, 0, 255, 300, 100, 50}, {255, 255, 255, 0, 0, 100},
        {0, 0, 0, 0, 0, 0},        {64, 128, 192, 210, 50, 50},
    };
    // For 64,128,192 the lightness is 256/510 and the saturation 128/254, both rounded to 50; blue
    // is largest, so the hue is 240 - 30 = 210.
    for (const Case& c : cases) {
        const HslValue v = RgbToHsl(c.r, c.g, c.b);
        EXPECT_EQ(v.hue, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(v.saturation, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(v.lightness, c.l) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ColorConvert, ScreenPixelBecomesStoredColour) {
    // Stored colours keep red in the lowest byte, so red and blue change places and the alpha byte
    // is dropped.
    EXPECT_EQ(ArgbToColorRef(0xFF112233u), 0x332211u);
    EXPECT_EQ(QColorToColorRef(ColorRefToQColor(0xF2D7BB)), 0xF2D7BBu);
    EXPECT_EQ(ColorRefToQColor(0x0000FF), QColor(255, 0, 0));
}

TEST(PaletteLayout, GeometryAt150Percent) {
    // Squares run in rows of eight: index 47 is column 7, row 5, giving x = 6 + 7*23 = 167 and y =
    // 6 + 5*23 = 121.
    const QRect last = PaletteSquareRect(47, 23, 6, 20);
    EXPECT_EQ(last.topLeft(), QPoint(167, 121));
    // The width is 167 + 20 + 6; the height is 121 + 20 + 6 plus the extra 18.
    EXPECT_EQ(PaletteWindowSize(23, 6, 20, 18), QSize(193, 165));
    EXPECT_EQ(PaletteSquareRect(9, 15, 4, 13), QRect(19, 19, 13, 13));
    EXPECT_EQ(PaletteColor(0), 0xF2D7BBu);
    EXPECT_EQ(PaletteColor(47), 0xFFFFFFu);
    EXPECT_EQ(PaletteColor(24), 0x914714u);
}

TEST(PickColorPlacement, LoupeFlipsNearTheTopLeftCorner) {
    // The axes flip separately: above-left is 500 - 110 - 20 = 370, but 50 - 130 would be
    // negative, so y becomes 50 + 10.
    EXPECT_EQ(PickLoupePos({5, 5}, {110, 110}, 10, 20), QPoint(15, 15));
    EXPECT_EQ(PickLoupePos({500, 400}, {110, 110}, 10, 20), QPoint(370, 270));
    EXPECT_EQ(PickLoupePos({500, 50}, {110, 110}, 10, 20), QPoint(370, 60));
}

TEST(PickColorPlacement, SourceSquareIsElevenPixelsAroundThePointer) {
    EXPECT_EQ(PickSourceSquare({100, 80}, 110, 10), QRect(95, 75, 11, 11));
    EXPECT_EQ(PickSourceSquare({100, 80}, 165, 15), QRect(95, 75, 11, 11));
}

TEST(PickColorPlacement, ReadoutAvoidsScreenEdgesAndTheLoupe) {
    const QSize work(1920, 1040), readout(98, 38);
    // Away from the edges: below-right of the pointer, clear of the loupe above-left.
    QPoint pt(500, 400);
    QRect loupe(PickLoupePos(pt, {110, 110}, 10, 20), QSize(110, 110));
    EXPECT_EQ(PickReadoutPos(pt, work, readout, loupe, 10, 20), QPoint(510, 410));
    // Right edge: flips left of the pointer, still below the loupe.
    pt = QPoint(1900, 400);
    loupe = QRect(PickLoupePos(pt, {110, 110}, 10, 20), QSize(110, 110));
    EXPECT_EQ(PickReadoutPos(pt, work, readout, loupe, 10, 20), QPoint(1782, 410));
    // Top-left corner: the loupe moved below-right onto the read-out's place, so it steps below the loupe.
    pt = QPoint(5, 5);
    loupe = QRect(PickLoupePos(pt, {110, 110}, 10, 20), QSize(110, 110));
    EXPECT_EQ(PickReadoutPos(pt, work, readout, loupe, 10, 20), QPoint(15, 125));
    // Bottom right corner: below the loupe does not fit, so above it.
    pt = QPoint(1900, 1030);
    loupe = QRect(PickLoupePos(pt, {110, 110}, 10, 20), QSize(110, 110));
    // The loupe spans y 900 to 1010, and 1010 + 38 exceeds the work height of 1040.
    EXPECT_EQ(PickReadoutPos(pt, work, readout, loupe, 10, 20), QPoint(1782, 900 - 38));
}

} // namespace ColorRulesTest_cpp
