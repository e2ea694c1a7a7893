// Coded picture values of the call interface as the engine's own types. The calls take and check
// the plain ints; these conversions are the one place where an int becomes a mode.
#pragma once

#include <cstdint>

namespace ve {

// How a picture is put onto what lies below it. The values are the interface's codes 0 … 12.
enum class BlendMode : int32_t {
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Darken = 4,
    Lighten = 5,
    ColourDodge = 6,
    ColourBurn = 7,
    HardLight = 8,
    SoftLight = 9,
    Difference = 10,
    Exclusion = 11,
    Add = 12,
};

// An interface code (0 … 63 are accepted) as a blend mode: codes without a mode of their own draw as
// normal.
inline BlendMode blendModeFromCode(int32_t code) {
    return code >= 0 && code <= static_cast<int32_t>(BlendMode::Add) ? static_cast<BlendMode>(code)
                                                                     : BlendMode::Normal;
}

// Mirroring of a picture; the interface's codes 0 … 3 are these bits.
enum class Flip : int32_t {
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Both = 3,
};

inline Flip flipFromCode(int32_t code) {
    return static_cast<Flip>(code & 3);
}
inline bool flipsHorizontally(Flip flip) {
    return (static_cast<int32_t>(flip) & 1) != 0;
}
inline bool flipsVertically(Flip flip) {
    return (static_cast<int32_t>(flip) & 2) != 0;
}

} // namespace ve
