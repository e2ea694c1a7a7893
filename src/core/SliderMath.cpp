/*
 * Converts between a slider's value and its thumb's pixel position. The thumb's centre marks the
 * value, so all three functions shift by the same integer half of thumbWidth, which cancels out on
 * the way back.
 */
#include "core/SliderMath.h"

#include "core/DpiScale.h"

SliderPlacement SliderPlaceForPosition(int trackLeft, int trackWidth, int thumbWidth, int position,
                                       int minValue, int maxValue) {
    const long long product =
        static_cast<long long>(trackWidth) * (static_cast<long long>(position) - minValue);
    // Track at 10, 200 wide, thumb 12 wide, position 25 in 0..100: v is 50 and the thumb's left is
    // 54. SliderPositionForThumb turns 54 back into 25.
    int v = static_cast<int>(RoundHalfToEven(double(product) / (double(maxValue) - minValue)));
    if (v > trackWidth)
        v = trackWidth;
    return {trackLeft - thumbWidth / 2 + v, v};
}

int SliderPositionForThumb(int trackLeft, int trackWidth, int thumbLeft, int thumbWidth, int minValue,
                           int maxValue) {
    const int centre = thumbLeft + thumbWidth / 2 - trackLeft;
    const double span = double(maxValue) - minValue;
    const long long pos = static_cast<long long>(RoundHalfToEven(centre * span / trackWidth)) + minValue;
    return pos > maxValue ? maxValue : static_cast<int>(pos);
}

SliderPlacement SliderMoveThumb(int trackLeft, int trackWidth, int thumbLeft, int thumbWidth, int dx) {
    int left = thumbLeft + dx;
    // The thumb may overhang either track end by half its width, so both end values can be
    // reached.
    const int lowest = trackLeft - thumbWidth / 2;
    const int highest = trackLeft + trackWidth - thumbWidth / 2;
    if (left < lowest)
        left = lowest;
    if (left > highest)
        left = highest;
    return {left, thumbWidth / 2 + left - trackLeft};
}
