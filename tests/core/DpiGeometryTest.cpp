/*
 * Fixes the rounding rules of DPI scaling and the edge cases of fitting, overlapping, ordering and
 * rotating rectangles. The two scaling helpers treat halves and factors below one differently, so
 * swapping one for the other can move a layout by a pixel or more. Slide rectangles hold fractions
 * of the picture and are compared with a tolerance, while the integer results must match exactly.
 */
#include "core/DpiScale.h"
#include "core/Geometry.h"

#include <gtest/gtest.h>

namespace DpiGeometryTest_cpp {

TEST(DpiScale, ScaleByDpiRoundsHalvesAwayFromZeroAndNeverShrinks) {
    struct Case {
        double dpi;
        int n;
        int expected;
    };
    // At 1.5, 5 gives 7.5 and becomes 8, and -5 becomes -8; at 0.8, 15 stays 15 instead of
    // dropping to 12.
    const Case cases[] = {{1.0, 15, 15}, {1.25, 15, 19}, {1.5, 5, 8},  {0.8, 15, 15},
                          {1.5, -5, -8}, {2.0, 7, 14},   {1.25, 2, 3}, {1.75, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ScaleByDpi(c.n, c.dpi), c.expected) << c.dpi << " x " << c.n;
}

TEST(DpiScale, SizeHelperRoundsHalvesToEven) {
    EXPECT_EQ(ScaleSize(5, 1.5), 8);   // 7.5 -> 8
    EXPECT_EQ(ScaleSize(3, 1.5), 4);   // 4.5 -> 4
    EXPECT_EQ(ScaleSize(2, 1.25), 2);  // 2.5 -> 2
    EXPECT_EQ(ScaleSize(15, 0.8), 12); // s(n) follows the factor both ways
    EXPECT_EQ(ScaleSize(-3, 1.5), -4);
}

TEST(DpiScale, GlobalFactorDrivesTheOneArgumentForms) {
    // The factor is global to the process, so it is put back at the end; otherwise later tests
    // would scale by 1.25. EXPECT checks continue after a failure, so the restore is still
    // reached.
    const double saved = g_fDPI;
    g_fDPI = 1.25;
    EXPECT_EQ(ScaleByDpi(15), 19);
    EXPECT_EQ(ScaleSize(2), 2);
    g_fDPI = saved;
}

TEST(DpiScale, HighDensityPicturesWhenEitherFactorIsAboveOne) {
    EXPECT_FALSE(UseHighDensityPictures(1.0, 1.0));
    EXPECT_FALSE(UseHighDensityPictures(0.8, 1.0));
    EXPECT_TRUE(UseHighDensityPictures(1.25, 1.0));
    EXPECT_TRUE(UseHighDensityPictures(1.0, 2.0));
}

TEST(Geometry, SizeFitting) {
    struct Case {
        bool noEnlarge;
        int boxW, boxH, w, h, expW, expH;
    };
    // In the width-limited case, filling the height of 100 would make 10x20 into 50x100; 50
    // exceeds the box width of 30, so the result is 30x60.
    const Case cases[] = {
        {false, 100, 100, 50, 25, 100, 50}, // enlarges to the box
        {true, 100, 100, 50, 25, 50, 25},   // already fits: kept
        {true, 40, 100, 200, 100, 40, 20},  // too wide: fits the width
        {false, 100, 50, 10, 10, 50, 50},   // fills the height
        {false, 30, 100, 10, 20, 30, 60},   // width limited after filling the height
        {true, 100, 10, 30, 20, 15, 10},    // shrinks to the box height
        {false, 100, 100, 0, 25, 0, 25},    // a zero size changes nothing
        {true, 100, 100, 50, 0, 50, 0},
    };
    for (const Case& c : cases) {
        // The fitting functions overwrite the size they are given, so copies keep the case's input
        // intact for the failure message.
        int w = c.w;
        int h = c.h;
        if (c.noEnlarge)
            FitSizeNoEnlarge(c.boxW, c.boxH, w, h);
        else
            ScaleSizeToFit(c.boxW, c.boxH, w, h);
        EXPECT_EQ(w, c.expW) << c.noEnlarge << " " << c.boxW << "x" << c.boxH << " " << c.w << "x" << c.h;
        EXPECT_EQ(h, c.expH) << c.noEnlarge << " " << c.boxW << "x" << c.boxH << " " << c.w << "x" << c.h;
    }
    float fw = 3;
    float fh = 2;
    // The float form takes the size first and the box last, the reverse of the integer forms.
    ScaleSizeToFitF(fw, fh, 100, 100);
    EXPECT_FLOAT_EQ(fw, 100);
    EXPECT_FLOAT_EQ(fh, 200.0f / 3);
}

TEST(Geometry, RectsOverlapOnlyWithSharedArea) {
    const TRect a{0, 0, 10, 10};
    // Right and bottom edges lie outside the rectangle, so neighbours that merely touch do not
    // overlap.
    EXPECT_FALSE(RectsOverlap(a, {10, 0, 20, 10})); // shares the right edge
    EXPECT_FALSE(RectsOverlap(a, {0, 10, 10, 20})); // shares the bottom edge
    EXPECT_TRUE(RectsOverlap(a, {9, 9, 20, 20}));
    EXPECT_TRUE(RectsOverlap(a, {2, 2, 4, 4})); // inside
    EXPECT_FALSE(RectsOverlap(a, {5, 11, 8, 15}));
}

TEST(Geometry, NormalizeRectOrdersEdges) {
    EXPECT_EQ(NormalizeRect({10, 20, 0, 5}), (TRect{0, 5, 10, 20}));
    EXPECT_EQ(NormalizeRect({1, 2, 3, 4}), (TRect{1, 2, 3, 4}));
}

namespace {
void expectRect(const SLIDE_RECT& r, float l, float t, float rr, float b) {
    // Rotation subtracts floats from 1, and 1 - 0.6f is not exactly 0.4f, hence the tolerance.
    EXPECT_NEAR(r.Left, l, 1e-6);
    EXPECT_NEAR(r.Top, t, 1e-6);
    EXPECT_NEAR(r.Right, rr, 1e-6);
    EXPECT_NEAR(r.Bottom, b, 1e-6);
}
} // namespace

TEST(Geometry, RotateSlideRectTurnsClockwise) {
    const SLIDE_RECT r{0.1f, 0.2f, 0.5f, 0.6f};
    // A quarter turn maps left, top, right, bottom to 1 - bottom, left, 1 - top, right: here 1 -
    // 0.6, 0.1, 1 - 0.2, 0.5.
    expectRect(RotateSlideRect(90, r), 0.4f, 0.1f, 0.8f, 0.5f);
    expectRect(RotateSlideRect(180, r), 0.5f, 0.4f, 0.9f, 0.8f);
    expectRect(RotateSlideRect(270, r), 0.2f, 0.5f, 0.6f, 0.9f);
    expectRect(RotateSlideRect(450, r), 0.4f, 0.1f, 0.8f, 0.5f); // modulo 360
    // -90 is not treated as 270: an angle whose remainder is not 90, 180 or 270 leaves the
    // rectangle as it was.
    expectRect(RotateSlideRect(-90, r), 0.1f, 0.2f, 0.5f, 0.6f); // the remainder keeps the sign
    expectRect(RotateSlideRect(45, r), 0.1f, 0.2f, 0.5f, 0.6f);
    // Four quarter turns must lead back to the start, which catches a swapped edge in the mapping.
    SLIDE_RECT turned = r;
    for (int i = 0; i < 4; ++i)
        turned = RotateSlideRect(90, turned);
    expectRect(turned, 0.1f, 0.2f, 0.5f, 0.6f);
}

TEST(Geometry, NormalizeSlideRectOrdersEdges) {
    // Left and right are swapped independently of top and bottom, so values never cross between
    // the axes.
    expectRect(NormalizeSlideRect({0.8f, 0.9f, 0.2f, 0.1f}), 0.2f, 0.1f, 0.8f, 0.9f);
}

} // namespace DpiGeometryTest_cpp
