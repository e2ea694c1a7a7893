// Rules of the borderless frame: edge zones, edge resize, maximise and restore,
// drag-to-restore, the splitters and the minimum size.
#include "shell/FrameRules.h"
#include "shell/MainLayoutRules.h"

#include <gtest/gtest.h>

namespace FrameRulesTest_cpp {

using namespace frame;

TEST(FrameRules, EdgeZonesAndHitCodes) {
    const int W = 1280, H = 720;
    const struct {
        int x, y, code;
    } cases[] = {
        {0, 0, kHitTopLeft},
        {7, 7, kHitTopLeft},
        {8, 0, kHitTop},
        {8, 2, kHitTop},
        {8, 3, kHitClient},
        {W - 9, 2, kHitTop},
        {W - 8, 0, kHitTopRight},
        {W - 1, 7, kHitTopRight},
        {W - 1, 8, kHitRight},
        {W - 8, H - 9, kHitRight},
        {W - 8, H - 8, kHitBottomRight},
        {W - 1, H - 1, kHitBottomRight},
        {0, H - 8, kHitBottomLeft},
        {7, H - 1, kHitBottomLeft},
        {0, 8, kHitLeft},
        {7, H - 9, kHitLeft},
        {8, H - 8, kHitBottom},
        {W - 9, H - 1, kHitBottom},
        {8, 8, kHitClient},
        {640, 100, kHitClient},
        {W - 9, H - 9, kHitClient},
        // Outside the window (the pointer beyond its right or bottom edge) is no zone.
        {W, 100, kHitClient},
        {100, H, kHitClient},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitCodeAt(c.x, c.y, W, H), c.code) << c.x << "," << c.y;
}

TEST(FrameRules, HitCodesGiveEdgesAndCursors) {
    EXPECT_EQ(EdgesOf(kHitTopLeft), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(EdgesOf(kHitBottomRight), Qt::BottomEdge | Qt::RightEdge);
    EXPECT_EQ(EdgesOf(kHitTop), Qt::TopEdge);
    EXPECT_EQ(EdgesOf(kHitClient), Qt::Edges());
    EXPECT_EQ(CursorOf(kHitTopLeft), Qt::SizeFDiagCursor);
    EXPECT_EQ(CursorOf(kHitBottomRight), Qt::SizeFDiagCursor);
    EXPECT_EQ(CursorOf(kHitTopRight), Qt::SizeBDiagCursor);
    EXPECT_EQ(CursorOf(kHitBottomLeft), Qt::SizeBDiagCursor);
    EXPECT_EQ(CursorOf(kHitTop), Qt::SizeVerCursor);
    EXPECT_EQ(CursorOf(kHitBottom), Qt::SizeVerCursor);
    EXPECT_EQ(CursorOf(kHitLeft), Qt::SizeHorCursor);
    EXPECT_EQ(CursorOf(kHitClient), Qt::ArrowCursor);
}

TEST(FrameRules, EdgeResizeStopsAtTheWindowsMinimumSize) {
    const QRect old(100, 50, 1300, 800);
    const QSize minSize(962, 460); // a small screen's minimum, below 1280 x 720
    // Dragging the top edge upward moves only the top edge.
    EXPECT_EQ(ScaledWindowRect(old, kHitTop, {0, -30}, minSize), QRect(100, 20, 1300, 830));
    // Far inward the edges stop at the minimum, the opposite edges stay.
    EXPECT_EQ(ScaledWindowRect(old, kHitLeft, {1000, 0}, minSize), QRect(1400 - 962, 50, 962, 800));
    EXPECT_EQ(ScaledWindowRect(old, kHitTopLeft, {1000, 1000}, minSize),
              QRect(1400 - 962, 850 - 460, 962, 460));
    EXPECT_EQ(ScaledWindowRect(old, kHitBottomRight, {-1000, -1000}, minSize), QRect(100, 50, 962, 460));
    EXPECT_EQ(ScaledWindowRect(old, kHitRight, {40, 99}, minSize), QRect(100, 50, 1340, 800));
    EXPECT_EQ(ScaledWindowRect(old, kHitBottom, {99, 40}, minSize), QRect(100, 50, 1300, 840));
    // Not an edge: nothing changes.
    EXPECT_EQ(ScaledWindowRect(old, kHitClient, {40, 40}, minSize), old);
}

TEST(FrameRules, RestoreRectangleSevenEighthsRule) {
    const QRect area(0, 0, 1920, 1040);
    // Within 10 px of the work area in both directions: 7/8, centred.
    EXPECT_EQ(RestoreRect(QRect(0, 0, 1920, 1040), area), QRect(120, 65, 1680, 910));
    EXPECT_EQ(RestoreRect(QRect(5, 5, 1910, 1030), area),
              QRect((1920 - 1671) / 2, (1040 - 901) / 2, 1671, 901));
    // 11 px away in one direction: kept as it is.
    EXPECT_EQ(RestoreRect(QRect(0, 0, 1909, 1040), area), QRect(0, 0, 1909, 1040));
    EXPECT_EQ(RestoreRect(QRect(300, 200, 1280, 720), area), QRect(300, 200, 1280, 720));
    // A work area that does not start at the origin centres in it.
    const QRect side(1920, 30, 1280, 994);
    EXPECT_EQ(RestoreRect(side, side), QRect(1920 + 80, 30 + 62, 1120, 869));
}

TEST(FrameRules, RestoreRectangleTakenOnMaximise) {
    const QRect area(0, 0, 1920, 1040);
    EXPECT_EQ(RestoreRectOnMaximise(QRect(100, 80, 1280, 720), area, false), QRect(100, 80, 1280, 720));
    // Hidden behind the start page: its size centred in the work area.
    EXPECT_EQ(RestoreRectOnMaximise(QRect(0, 0, 1280, 720), area, true), QRect(320, 160, 1280, 720));
    // Beyond the work area's right edge: its left and right edges; beyond the bottom: top and bottom.
    EXPECT_EQ(RestoreRectOnMaximise(QRect(800, 80, 1280, 720), area, false), QRect(0, 80, 1920, 720));
    EXPECT_EQ(RestoreRectOnMaximise(QRect(100, 500, 1280, 720), area, false), QRect(100, 0, 1280, 1040));
}

TEST(FrameRules, DragToRestoreStartsAfterMoreThanFourPixels) {
    const QPoint press(500, 12);
    EXPECT_FALSE(DragRestoreStarts(press, press + QPoint(4, 0), 12, 36));
    EXPECT_FALSE(DragRestoreStarts(press, press + QPoint(-4, 4), 12, 36));
    EXPECT_TRUE(DragRestoreStarts(press, press + QPoint(5, 0), 12, 36));
    EXPECT_TRUE(DragRestoreStarts(press, press + QPoint(0, -5), 12, 36));
    // A press below the title bar never restores.
    EXPECT_FALSE(DragRestoreStarts(QPoint(500, 300), QPoint(560, 360), 300, 36));
    EXPECT_TRUE(DragRestoreStarts(QPoint(500, 36), QPoint(560, 36), 36, 36));
    // The restored window's top keeps the press point's distance from the pointer.
    EXPECT_EQ(DragRestoreRect(QRect(200, 100, 1280, 720), 40, 12), QRect(200, 28, 1280, 720));
}

TEST(FrameRules, TimelineSplitterClamps) {
    // Client 1920 x 1040, the scroll box 40 px below the timeline's top.
    const int H = 1040, sb = 40;
    TimelineSplit s = DragTimelineSplit(600, H, sb, H, 1.0);
    EXPECT_EQ(s.height, H - 600 - 2);
    EXPECT_EQ(s.top, 600);
    // Far down: the timeline stays s(240) high.
    s = DragTimelineSplit(H - 5, H, sb, H, 1.0);
    EXPECT_EQ(s.height, 240);
    EXPECT_EQ(s.top, H - 240 - 2);
    // Far up: the scroll box is at most window height - s(400).
    s = DragTimelineSplit(10, H, sb, H, 1.0);
    EXPECT_EQ(s.height - 2 - sb, H - 400);
    EXPECT_EQ(s.top, H - s.height - 2);
    // At 150 %: s(240) = 360.
    s = DragTimelineSplit(H, H, sb, H, 1.5);
    EXPECT_EQ(s.height, 360);
}

TEST(FrameRules, DisplayChangeSplit) {
    TimelineSplit s = DisplayChangeSplit(1040, 1.0);
    EXPECT_EQ(s.top, 693);
    EXPECT_EQ(s.height, 1040 - 693 - 2);
    // A low client raises the timeline to ScaleByDpi(280).
    s = DisplayChangeSplit(720, 1.0);
    EXPECT_EQ(s.height, 280);
    EXPECT_EQ(s.top, 720 - 280 - 2);
    s = DisplayChangeSplit(1000, 1.5);
    EXPECT_EQ(s.height, 420);
}

TEST(FrameRules, ColumnSplitterClamps) {
    const int W = 1920, edit = 500;
    // Library/player: far left gives a library of s(420).
    Columns c = DragColumnSplit(1, 30, W, 600, 800, 604, edit, 1.0);
    EXPECT_EQ(c.material, 420);
    EXPECT_EQ(c.player, W - 420 - edit - 8);
    // Far right: the player keeps s(440), the property panel its width.
    c = DragColumnSplit(1, 1800, W, 600, 800, 604, edit, 1.0);
    EXPECT_EQ(c.player, 440);
    EXPECT_EQ(c.material, W - 440 - edit - 8);
    EXPECT_EQ(c.material + c.player + edit + 8, W);
    // Player/property panel: far right keeps the property panel s(420) wide.
    c = DragColumnSplit(2, 1900, W, 600, 800, 604, edit, 1.0);
    EXPECT_EQ(c.material, 600);
    EXPECT_EQ(c.player, W - 4 - 604 - 420);
    EXPECT_EQ(W - (604 + c.player + 2) - 2, 420) << "the property panel's width after the column layout";
    // Far left: the player keeps s(440).
    c = DragColumnSplit(2, 700, W, 600, 800, 604, edit, 1.0);
    EXPECT_EQ(c.player, 440);
    // In between: the pointer sets the player's right edge.
    c = DragColumnSplit(2, 1300, W, 600, 800, 604, edit, 1.0);
    EXPECT_EQ(c.player, 1300 - 4 - 600);
    // No splitter: the widths as they are.
    c = DragColumnSplit(0, 1300, W, 600, 800, 604, edit, 1.0);
    EXPECT_EQ(c.material, 600);
    EXPECT_EQ(c.player, 800);
    // 200 %: the minima double.
    c = DragColumnSplit(1, 0, 3840, 1000, 1600, 1004, 1000, 2.0);
    EXPECT_EQ(c.material, 840);
}

TEST(FrameRules, PlayerWidthOnMaximise) {
    EXPECT_EQ(PlayerWidthOnMaximise(1920, 600, 1.0), 1920 - 4 - 600 - 610);
    EXPECT_EQ(PlayerWidthOnMaximise(1280, 600, 1.0), 440);
}

TEST(FrameRules, MinimumSizeOfASmallWorkArea) {
    // 1100 x 650 at 100 %: 1100 x 7 / 8 = 962 wide, 650 / 2 = 325 raised to 460.
    const TMinFormSize r = MinFormSizeFor(QSize(1100, 650), QSize(1280, 720), 1.0);
    EXPECT_EQ(r.nMinWidth, 962);
    EXPECT_EQ(r.nMinHeight, 460);
}

} // namespace FrameRulesTest_cpp
