#include "timeline/ZoomSlider.h"
#include "timeline/TimeScale.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace ZoomSliderTest_cpp {

using namespace tl;

// Track at left 30, 100 px wide, thumb 12 px wide.
TEST(ZoomSlider, ThumbAndFillForALevel) {
    struct Case {
        int level, thumbLeft, fillWidth;
    };
    const Case cases[] = {
        {kZoomMin, 24, 0},         // the thumb's centre on the track's left end
        {kZoomMax, 124, 100},      // ... and on its right end
        {kZoomNewProject, 53, 29}, // 100 * 348 / 1185 = 29.4
        {607, 74, 50},             // 100 * 592 / 1185 = 49.96
        {0, 24, 0},                // out of range levels are held to the track bar's range
        {5000, 124, 100},
    };
    for (const Case& c : cases) {
        const ZoomSliderPlace p = zoomSliderPlace(30, 100, 12, c.level);
        EXPECT_EQ(p.thumbLeft, c.thumbLeft) << c.level;
        EXPECT_EQ(p.fillWidth, c.fillWidth) << c.level;
    }
}

TEST(ZoomSlider, PressOnTheTrackJumpsTheThumbThere) {
    struct Case {
        int x, fillWidth, thumbLeft, level;
    };
    const Case cases[] = {
        {0, 0, 24, kZoomMin}, {100, 100, 124, kZoomMax},
        {50, 50, 74, 607}, // 50 * 11.85 = 592.5, halves to even: 592
        {25, 25, 49, 311}, // 296.25
        {1, 1, 25, 27},    // 11.85
    };
    for (const Case& c : cases) {
        const ZoomTrackPress p = zoomTrackPress(30, 100, 12, c.x);
        EXPECT_EQ(p.fillWidth, c.fillWidth) << c.x;
        EXPECT_EQ(p.thumbLeft, c.thumbLeft) << c.x;
        EXPECT_EQ(p.level, c.level) << c.x;
    }
}

TEST(ZoomSlider, LevelSurvivesTheRoundTripThroughTheThumbWithinOnePixel) {
    // One pixel of a 100 px track is 11.85 levels, so a level comes back within 6.
    for (int level = kZoomMin; level <= kZoomMax; ++level) {
        const ZoomSliderPlace p = zoomSliderPlace(30, 100, 12, level);
        EXPECT_LE(std::abs(zoomLevelForThumb(30, 100, p.thumbLeft, 12) - level), 6) << level;
    }
    EXPECT_EQ(zoomLevelForThumb(30, 0, 24, 12), kZoomMin) << "a track without width";
}

TEST(ZoomSlider, PanelPressReachesTheTrackOnlyWithinIt) {
    struct Case {
        int x;
        std::optional<int> onTrack;
    };
    const Case cases[] = {{29, std::nullopt},  {30, 0},           {80, 50}, {130, 100},
                          {131, std::nullopt}, {-5, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(zoomPanelPressOnTrack(c.x, 30, 100), c.onTrack) << c.x;
}

TEST(ZoomSlider, ThumbMovesTakeTheLevelOnlyAfterMoreThanNineMilliseconds) {
    ThumbMoveThrottle t;
    EXPECT_TRUE(t.move(1000)); // the first move after a press
    EXPECT_FALSE(t.move(1005));
    EXPECT_FALSE(t.move(1014)); // 9 ms after the previous move, taken or not
    EXPECT_TRUE(t.move(1024));
    t.reset();
    EXPECT_TRUE(t.move(1025));
}

} // namespace ZoomSliderTest_cpp
