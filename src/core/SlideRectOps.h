#pragma once
// Keyframe scaling and moving of player rectangles.
#include "core/UIStructAndFunction.h"

// src scaled about its centre by factor into dst (dst may be src).
void ScaleSlideRect(const SLIDE_RECT& src, SLIDE_RECT& dst, double factor);

// src moved by dx (Left, Right) and dy (Top, Bottom) into dst (dst may be src).
void OffsetSlideRect(const SLIDE_RECT& src, SLIDE_RECT& dst, double dx, double dy);
