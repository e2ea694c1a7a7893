#pragma once
// Size fitting and rectangle rules shared by every window. Integer results
// truncate toward zero; a width or height of 0 leaves the sizes untouched.
#include "core/UIStructAndFunction.h"

// An integer rectangle with exclusive Right/Bottom, as the layout rules write them.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// Keeps the aspect ratio and may enlarge: fills the box height, or the box width
// when that is too wide.
void ScaleSizeToFit(int boxWidth, int boxHeight, int& width, int& height);
void ScaleSizeToFitF(float& width, float& height, float boxWidth, float boxHeight);

// Keeps the aspect ratio and never enlarges.
void FitSizeNoEnlarge(int boxWidth, int boxHeight, int& width, int& height);

// True when the two rectangles share area; rectangles that only touch do not overlap.
bool RectsOverlap(const TRect& a, const TRect& b);
TRect NormalizeRect(const TRect& r);

// Player rectangles (fractions 0..1).
SLIDE_RECT NormalizeSlideRect(const SLIDE_RECT& r);
// Turns r clockwise inside the unit frame by 90, 180 or 270 degrees (angle taken modulo
// 360, keeping its sign); any other angle leaves it unchanged.
SLIDE_RECT RotateSlideRect(int angle, const SLIDE_RECT& r);
