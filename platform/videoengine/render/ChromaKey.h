// Keying one colour out of a picture: the matte by colour distance, its edge feathered inwards,
// and the key colour's spill taken off what stays.
#pragma once

#include "videoengine/model/Model.h"
#include "videoengine/render/Compositor.h"

#include <cstdint>
#include <vector>

namespace ve {

// The alpha a chroma key leaves a colour (straight 0 … 255) with: 0 transparent … 1 opaque.
double chromaKeyAlpha(const ChromaKey& key, int red, int green, int blue);

// The feather radius in pixels for a picture of the given size: wider edges for a larger edge
// treatment and a larger picture (3 pixels at 360 lines at the most), need not be whole; 0 in
// threshold mode.
double chromaKeyFeatherRadius(const ChromaKey& key, int width, int height);

// Keys a premultiplied BGRA picture in place. matte is reused between calls.
void applyChromaKey(ImageView picture, const ChromaKey& key, std::vector<uint8_t>& matte);

} // namespace ve
