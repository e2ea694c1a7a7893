/*
 * Checks the rules behind a number edit and a slider as plain functions, with no widget involved.
 * The edit side sorts typed text into number, partial or refused, and steps a value within its
 * limits. The slider side converts between a position in a range and pixels on a track, in both
 * directions.
 */
#include "core/SliderMath.h"
#include "core/SpinEditRules.h"

#include <gtest/gtest.h>

namespace SpinSliderRulesTest_cpp {

TEST(SpinEditRules, ClassifiesTypedTexts) {
    EXPECT_EQ(ClassifySpinText("12"), SpinText::Number);
    EXPECT_EQ(ClassifySpinText("-3"), SpinText::Number);
    EXPECT_EQ(ClassifySpinText(""), SpinText::Partial);
    EXPECT_EQ(ClassifySpinText("-"), SpinText::Partial);
    // The last text is all digits but does not fit in 32 bits, so it is refused like a non-number.
    for (const char* refused : {"1.5", ".", "--1", "1-", "abc", "99999999999"})
        EXPECT_EQ(ClassifySpinText(refused), SpinText::Refused) << refused;
}

TEST(SpinEditRules, ClampKeepsTheLimits) {
    EXPECT_EQ(ClampSpinValue(200, 1, 150), 150);
    EXPECT_EQ(ClampSpinValue(-5, 1, 150), 1);
    EXPECT_EQ(ClampSpinValue(8, 1, 150), 8);
}

TEST(SpinEditRules, StepUpAndDownStopAtTheLimits) {
    // The last argument selects the direction: 1 steps up, 2 steps down, and another code such as
    // 3 gives no value. The limits apply after the step, so "300" stepped down becomes 299 and
    // then 150.
    EXPECT_EQ(SpinStepValue("150", 1, 150, 1), 150);
    EXPECT_EQ(SpinStepValue(" 7 ", 1, 150, 1), 8);
    EXPECT_EQ(SpinStepValue("1", 1, 150, 2), 1);
    EXPECT_EQ(SpinStepValue("300", 1, 150, 2), 150);
    EXPECT_EQ(SpinStepValue("-40", 0, 20, 1), 0);
    EXPECT_FALSE(SpinStepValue("7", 1, 150, 3));
    EXPECT_FALSE(SpinStepValue("", 1, 150, 1));
    EXPECT_FALSE(SpinStepValue("x", 1, 150, 2));
}

TEST(SliderMath, PositionPlacesThumbCentreOnTrack) {
    // Position 0 is halfway through -100..100, so the fill is half of 200 pixels. The thumb starts
    // half its width, 7, left of that point.
    const SliderPlacement p = SliderPlaceForPosition(50, 200, 14, 0, -100, 100);
    EXPECT_EQ(p.thumbLeft, 50 + 100 - 7);
    EXPECT_EQ(p.fillWidth, 100);
    // 101 * 1 / 2 = 50.5 rounds to the even 50.
    EXPECT_EQ(SliderPlaceForPosition(0, 101, 10, 1, 0, 2).fillWidth, 50);
    // Position 150 lies beyond the maximum of 100 and is treated as 100, which fills the whole
    // track.
    EXPECT_EQ(SliderPlaceForPosition(0, 200, 10, 150, 0, 100).fillWidth, 200);
}

TEST(SliderMath, ThumbPositionRoundTripsThroughTheTrackBar) {
    for (int pos : {-100, -37, 0, 1, 99, 100}) {
        // 200 pixels for 200 steps give each position its own pixel, so the way back can be exact.
        // The odd thumb width of 15 checks that both directions halve it alike.
        const SliderPlacement p = SliderPlaceForPosition(30, 200, 15, pos, -100, 100);
        EXPECT_EQ(SliderPositionForThumb(30, 200, p.thumbLeft, 15, -100, 100), pos) << pos;
    }
}

TEST(SliderMath, MovingTheThumbKeepsItsCentreOnTheTrack) {
    // The drag is limited by the thumb's centre, not its edge: the centre stops at the track start
    // 10, so the left edge ends at 10 - 5 = 5.
    SliderPlacement p = SliderMoveThumb(10, 100, 50, 10, -500);
    EXPECT_EQ(p.thumbLeft, 5);
    EXPECT_EQ(p.fillWidth, 0);
    p = SliderMoveThumb(10, 100, 50, 10, 500);
    EXPECT_EQ(p.thumbLeft, 105);
    EXPECT_EQ(p.fillWidth, 100);
    p = SliderMoveThumb(10, 100, 50, 10, 7);
    // 50 + 7 = 57 puts the centre at 62, which is 52 pixels into a track starting at 10.
    EXPECT_EQ(p.thumbLeft, 57);
    EXPECT_EQ(p.fillWidth, 52);
}

} // namespace SpinSliderRulesTest_cpp
