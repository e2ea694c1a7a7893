#pragma once
// Geometry of the property slider (track picture, fill picture, thumb and the
// hidden track bar holding the value), on plain numbers.

struct SliderPlacement {
    int thumbLeft;
    int fillWidth;
};

// Thumb and fill for a track-bar position; needs maxValue > minValue.
SliderPlacement SliderPlaceForPosition(int trackLeft, int trackWidth, int thumbWidth, int position,
                                       int minValue, int maxValue);

// Track-bar position under the thumb's centre; needs trackWidth > 0.
int SliderPositionForThumb(int trackLeft, int trackWidth, int thumbLeft, int thumbWidth, int minValue,
                           int maxValue);

// Thumb moved by dx with its centre kept on the track, and the fill up to it.
SliderPlacement SliderMoveThumb(int trackLeft, int trackWidth, int thumbLeft, int thumbWidth, int dx);
