// Sizes in a material are relative to the frame it is drawn on. A material writes them as pixels
// of a reference frame 1080 pixels high; on a frame of height h they stand for h / 1080 as many
// pixels. So the player's small frame and the export's large one show the same picture, only
// sharper or softer:
// - libavfilter passes: the size options of the blurs, sharpeners, pixelizers and shifters
//   (gblur sigma, boxblur radii, unsharp matrices, …) are scaled when the pass's graph is built
//   for a frame size; other options (strengths, colours, expressions in w and h) are left alone;
// - shader passes: `resolution` is the frame's size in reference pixels (1080 high, as wide as
//   the frame's aspect makes it), so a shader that measures in pixels measures relative sizes.
#pragma once

#include <string>

namespace ve {

inline constexpr int kMaterialReferenceHeight = 1080;

// Pixels of the frame per reference pixel: frameHeight / 1080 (1 for an empty height).
double materialScale(int frameHeight);

// The libavfilter chain with its size options scaled: plain numbers are multiplied by scale
// (rounded, and held within what the option takes, for whole-pixel options); anything else is
// kept as written. The chain as given when scale is 1.
std::string scaleFilterChain(const std::string& chain, double scale);

} // namespace ve
