#include "timeline/TimeScale.h"

#include <gtest/gtest.h>

namespace TimeScaleTest_cpp {

using namespace tl;

TEST(TimeScale, PixelsPerSecondAtTheKnownLevels) {
    struct Case {
        int level;
        float p;
    } cases[] = {{0, 1.0f / 300}, {15, 0.05f},   {300, 1.0f},   {304, 1.0667f},
                 {363, 16.8f},    {675, 100.0f}, {1200, 240.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(GetTimeSpace(c.level), c.p, 1e-3) << c.level;
}

TEST(TimeScale, ScaleNeverDropsWhenTheLevelRises) {
    // Just above 300 the scale keeps growing instead of falling back towards 0.
    for (int level = 2; level <= kZoomMax; ++level)
        EXPECT_GE(GetTimeSpace(level), GetTimeSpace(level - 1)) << level;
    EXPECT_GT(GetTimeSpace(301), GetTimeSpace(300));
    EXPECT_LT(GetTimeSpace(303), GetTimeSpace(304));
}

TEST(TimeScale, TimeAndPixelRoundTripWithHalvesToEven) {
    const double ratio = 1000.0 / GetTimeSpace(363); // ~59.524 ms per pixel
    EXPECT_NEAR(ratio, 59.524, 1e-3);
    EXPECT_EQ(timeToX(8000000, ratio), 134); // 8 s at 16.8 px/s = 134.4
    EXPECT_NEAR(xToTime(134, ratio), 7976190, 1);
    for (int64_t x : {0, 1, 17, 500, 12345})
        EXPECT_EQ(timeToX(xToTime(x, ratio), ratio), x);
    // Halves go to the even neighbour: 2.5 px -> 2, 3.5 px -> 4.
    EXPECT_EQ(timeToX(2500, 1.0), 2);
    EXPECT_EQ(timeToX(3500, 1.0), 4);
    EXPECT_EQ(timeToX(-2500, 1.0), -2);
    // Long projects stay exact past 32 bits of microseconds.
    EXPECT_EQ(timeToX(int64_t(3) * 3600 * 1000000, 10.0), 1080000);
}

TEST(TimeScale, TimelineWidthRoundsTheLengthUpToWholeSeconds) {
    EXPECT_EQ(secondsUp(0), 0);
    EXPECT_EQ(secondsUp(1), 1);
    EXPECT_EQ(secondsUp(1000000), 1);
    EXPECT_EQ(secondsUp(1000001), 2);
    EXPECT_EQ(timelineWidth(800, kEmptyProjectLength, 16.8f), 800 + 1008);
    EXPECT_EQ(timelineWidth(800, 2500000, 100.0f), 800 + 300);
}

TEST(TimeScale, RulerStepsAndMinorTicks) {
    struct Case {
        int level;
        int step;
        int minor;
    } cases[] = {{363, 8, 10},   {675, 1, 10}, {1200, 1, 20}, {15, 2004, 10},
                 {300, 104, 10}, {450, 4, 10}, {600, 2, 10},  {400, 8, 10}};
    for (const Case& c : cases) {
        const RulerLayout r = layoutRuler(GetTimeSpace(c.level), 0, 800, 60, 26, 13);
        EXPECT_EQ(r.step, c.step) << c.level;
        EXPECT_EQ(r.minor, c.minor) << c.level;
    }
    EXPECT_NEAR(layoutRuler(16.8f, 0, 800, 60, 26, 13).spacing, 134.4, 1e-3);
}

TEST(TimeScale, RulerLabels) {
    // Level 363: every 8 s, short labels for a short project, the first one left aligned.
    RulerLayout r = layoutRuler(16.8f, 0, 800, 60, 26, 13);
    ASSERT_GE(r.labels.size(), 3);
    EXPECT_TRUE(r.shortLabels);
    EXPECT_EQ(r.labels[0].text, "00:00");
    EXPECT_TRUE(r.labels[0].leftAligned);
    EXPECT_EQ(r.labels[0].box.left(), 0);
    EXPECT_EQ(r.labels[1].text, "00:08");
    EXPECT_EQ(r.labels[1].box.left(), 134 - 67);
    EXPECT_EQ(r.marks[0].x, 0);
    EXPECT_TRUE(r.marks[0].major);
    EXPECT_EQ(r.marks[10].x, 134);
    EXPECT_FALSE(r.marks[1].major);

    // Level 1200: a label at every half second.
    r = layoutRuler(240.0f, 0, 800, 60, 26, 13);
    QStringList texts;
    for (const RulerLabel& l : r.labels)
        texts << l.text;
    EXPECT_TRUE(texts.contains("00:00.5"));
    EXPECT_TRUE(texts.contains("00:01.0"));
    EXPECT_TRUE(texts.contains("00:01.5"));

    // A project of an hour or more keeps the hours.
    r = layoutRuler(16.8f, 0, 800, 3600, 26, 13);
    EXPECT_FALSE(r.shortLabels);
    EXPECT_EQ(r.labels[1].text, "00:00:08");
    // So does a visible range reaching 3600 s.
    r = layoutRuler(16.8f, int64_t(3590 * 16.8), 800, 100, 26, 13);
    EXPECT_FALSE(r.shortLabels);
}

TEST(TimeScale, RulerCoversOnlyTheVisiblePart) {
    const RulerLayout r = layoutRuler(16.8f, 100000, 800, 10000, 26, 13);
    EXPECT_GT(r.firstTick, 700);
    EXPECT_LT(r.lastTick - r.firstTick, 12);
    for (const RulerMark& m : r.marks) {
        EXPECT_GT(m.x, -300);
        EXPECT_LT(m.x, 800 + 240 + 300);
    }
}

TEST(TimeScale, TimeFormats) {
    EXPECT_EQ(formatSecHMS(0), "00:00:00");
    EXPECT_EQ(formatSecHMS(-5), "00:00:00");
    EXPECT_EQ(formatSecHMS(3723), "01:02:03");
    EXPECT_EQ(formatSecHMS(360000), "100:00:00");
    EXPECT_EQ(formatMsHMSTenth(0), "00:00:00.0");
    EXPECT_EQ(formatMsHMSTenth(1500), "00:00:01.5");
    EXPECT_EQ(formatMsHMSTenth(3723456), "01:02:03.4");
}

TEST(TimeScale, FitToWindow) {
    EXPECT_FALSE(fitToWindowLevel(0, 1000).has_value());
    // 10 s into 1000 px: the largest level whose 10 s stay within 1000 px (100 px/s = 675).
    EXPECT_EQ(fitToWindowLevel(10000000, 1000), 675);
    // A part of a second counts as a whole one.
    EXPECT_EQ(fitToWindowLevel(9000001, 1000), 675);
    // Very long and very short projects stay within the track bar's range.
    EXPECT_EQ(fitToWindowLevel(int64_t(100) * 3600 * 1000000, 500), kZoomMin);
    EXPECT_EQ(fitToWindowLevel(1000000, 5000), kZoomMax);
    for (int64_t len : {int64_t(3000000), int64_t(47000000), int64_t(600000000)}) {
        const int level = *fitToWindowLevel(len, 900);
        EXPECT_LE(roundEven(GetTimeSpace(level) * secondsUp(len)), 900);
        if (level < kZoomMax) {
            EXPECT_GT(roundEven(GetTimeSpace(level + 1) * double(secondsUp(len))), 900);
        }
    }
}

TEST(TimeScale, ScrollWhenZooming) {
    EXPECT_EQ(scrollForZoom(200, 150, true, 999, 800), 0);       // play head left of the knob
    EXPECT_EQ(scrollForZoom(200, 1500, true, 0, 800), 1300);     // play head keeps its place
    EXPECT_EQ(scrollForZoom(200, 1500, false, 1000, 800), 1000); // visible: unchanged
    EXPECT_EQ(scrollForZoom(200, 5000, false, 1000, 800), 4600); // else to the middle
}

TEST(TimeScale, ZoomClicksAreDebounced) {
    Debounce d(500);
    EXPECT_TRUE(d.accept(10000));
    EXPECT_FALSE(d.accept(10300)); // 300 ms later: ignored
    EXPECT_TRUE(d.accept(10500));
    EXPECT_FALSE(d.accept(10999));
}

TEST(TimeScale, RulerDragActsInFivePixelSteps) {
    RulerDrag zoom;
    zoom.press(true, 363);
    EXPECT_FALSE(zoom.move(1, 0).has_value());
    EXPECT_FALSE(zoom.move(3, 0).has_value()); // 3 px: nothing
    EXPECT_FALSE(zoom.moved());
    EXPECT_EQ(zoom.move(5, 0), 358); // 5 px left zooms out by 5
    EXPECT_TRUE(zoom.moved());
    EXPECT_FALSE(zoom.move(6, 0).has_value()); // same step
    EXPECT_EQ(zoom.move(13, 0), 353);          // a fast move past 10 still lands on 10
    EXPECT_EQ(zoom.move(-7, 0), 368);          // to the right zooms in

    struct Case {
        int64_t range;
        int64_t expected;
    } cases[] = {{50000, 1000 + 5}, {100001, 1000 + 50}, {1000001, 1000 + 500}};
    for (const Case& c : cases) {
        RulerDrag scroll;
        scroll.press(false, 1000);
        EXPECT_EQ(scroll.move(5, c.range), c.expected) << c.range;
    }
}

TEST(TimeScale, PlayHeadClampsAndQuarterScroll) {
    // Knob 16 wide (w = 8), scrolled by 100, project end at x 900.
    EXPECT_EQ(clampKnobLeft(-500, 8, 100, 900), -108);
    EXPECT_EQ(clampKnobLeft(2000, 8, 100, 900), 892);
    EXPECT_EQ(clampKnobLeft(300, 8, 100, 900), 300);
    EXPECT_FALSE(scrollToShowPlayHead(500, 100, 800).has_value());
    EXPECT_EQ(scrollToShowPlayHead(2000, 100, 800), 2000 - 200);
    EXPECT_EQ(scrollToShowPlayHead(50, 100, 800), 50 - 200);
}

TEST(TimeScale, RulerHeightFollowsTheDisplayFactorUpTo150Percent) {
    EXPECT_EQ(rulerHeight(1.0), 26);
    EXPECT_EQ(rulerHeight(1.25), 32); // 32.5 -> 32
    EXPECT_EQ(rulerHeight(2.0), 39);
}

} // namespace TimeScaleTest_cpp
