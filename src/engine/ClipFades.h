#pragma once
// Fades of a clip's sound: together they never take more than the clip's length.
#include <cstdint>

namespace eb {

// Shortens fade-in and fade-out (µs) in proportion when together they exceed length; a length
// of 0 or less leaves them alone (the engine then has no span to fit them to yet).
void FitFadesToLength(int64_t& fadeIn, int64_t& fadeOut, int64_t length);

} // namespace eb
