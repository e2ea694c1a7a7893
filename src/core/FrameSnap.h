#pragma once
// The frame grid of the project: a play head put by a click or a keyframe's mark stands on the
// frame its time belongs to, so that the player, the next keyframe and the export agree on it.
#include <cstdint>

// The frame rate the project is made at (the information panel's): the player plays on its frame
// grid, the play head stands on it, and a fresh export starts from it. Main thread only.
extern float g_fProjectFps;

// The start of the frame a time belongs to on a grid of fps frames a second: the nearest frame
// (a time half-way goes to the later one), never past total. The time itself without a rate.
int64_t SnapToFrame(int64_t t, double fps, int64_t total);
// The same on the grid of the project's frame rate (g_fProjectFps).
int64_t SnapToProjectFrame(int64_t t, int64_t total);
// A length as whole frames of the project's grid, at least one (a step of the play head).
int64_t ProjectFramesLength(int64_t length);
// A step of the play head by one frame at whatever rate the project has: ProjectFramesLength
// takes it, as any length under half a frame, to exactly one frame.
inline constexpr int64_t kOneFrameStep = 1;
