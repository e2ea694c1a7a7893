#include "shell/MainLayoutRules.h"

#include <gtest/gtest.h>

namespace MainLayoutRulesTest_cpp {

TEST(MainLayoutRules, MinimumSizeByWorkArea) {
    struct Case {
        QSize area;
        double dpi;
        int minW, minH, formW, formH;
    } cases[] = {
        {{1920, 1040}, 1.0, 1200, 680, 1280, 720},
        {{1366, 728}, 1.0, 1200, 680, 1280, 720},
        {{800, 600}, 1.0, 780, 460, 800, 600},
        {{1100, 1040}, 1.0, 962, 680, 1100, 720},
    };
    for (const Case& c : cases) {
        const TMinFormSize r = MinFormSizeFor(c.area, QSize(1280, 720), c.dpi);
        EXPECT_EQ(r.nMinWidth, c.minW) << c.area.width();
        EXPECT_EQ(r.nMinHeight, c.minH) << c.area.width();
        EXPECT_EQ(r.nFormWidth, c.formW) << c.area.width();
        EXPECT_EQ(r.nFormHeight, c.formH) << c.area.width();
    }
}

// An edge drag stops at 1280 x 720 unscaled, or at the window's own minimum where that is larger
// (high display scales); neither may exceed the work area.
TEST(MainLayoutRules, EdgeResizeMinimum) {
    struct Case {
        QSize area, formMinimum, edge, window;
    } cases[] = {
        {{1920, 1040}, {1200, 680}, {1280, 720}, {1200, 680}},
        {{2880, 1560}, {1800, 1020}, {1800, 1020}, {1800, 1020}},
        {{1100, 700}, {962, 680}, {1100, 700}, {962, 680}},
        {{800, 600}, {780, 460}, {800, 600}, {780, 460}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EdgeResizeMinimum(c.area, c.formMinimum), c.edge) << c.area.width();
        EXPECT_EQ(WindowMinimum(c.area, c.formMinimum), c.window) << c.area.width();
    }
}

TEST(MainLayoutRules, LibraryColumnWidth) {
    const int tab = 64;
    // 1920 wide at 96 DPI: four tile columns + tab strip + 28.
    TLibraryColumn r = LibraryColumnFor(1920, 1.0, tab, 500, 0, 1920);
    EXPECT_EQ(r.nLibraryWidth, 4 * 124 + tab + 28);
    EXPECT_EQ(r.nPlayerWidth, -1);
    // 1366: three tile columns.
    r = LibraryColumnFor(1366, 1.0, tab, 500, 0, 1280);
    EXPECT_EQ(r.nLibraryWidth, 3 * 124 + tab + 28);
    // 150 % on 1920: not above 2850, but three columns of 186 (tab strip scaled too).
    r = LibraryColumnFor(1920, 1.5, 96, 500, 0, 1920);
    EXPECT_EQ(r.nLibraryWidth, 3 * 186 + 96 + 18 + 15);
    EXPECT_EQ(r.nPlayerWidth, -1);
    // 800: the library starts at half the width, the player keeps 440 at the right edge.
    r = LibraryColumnFor(800, 1.0, tab, 400, 0, 800);
    EXPECT_EQ(r.nPlayerWidth, 440);
    EXPECT_EQ(r.nPlayerLeft, 800 - 440 - 1);
    EXPECT_EQ(r.nLibraryWidth, r.nPlayerLeft - 2);
}

} // namespace MainLayoutRulesTest_cpp
