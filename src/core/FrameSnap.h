#pragma once
// The frame grid of the project: a play head put by a click or a keyframe's mark stands on the
// frame its time belongs to, so that the player, the next keyframe and the export agree on it.
#include <cstdint>

// The start of the frame a time belongs to on a grid of fps frames a second: the nearest frame
// (a time half-way goes to the later one), never past total. The time itself without a rate.
int64_t SnapToFrame(int64_t t, double fps, int64_t total);
// The same on the grid of the project's output rate (g_VideoParam).
int64_t SnapToProjectFrame(int64_t t, int64_t total);
