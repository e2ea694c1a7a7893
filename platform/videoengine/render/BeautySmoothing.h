// Skin smoothing of the beauty settings: an edge-keeping blur. Each pixel moves towards its blurred
// neighbourhood in proportion to how little it differs from it, so flat areas and fine skin
// texture soften while outlines, eyes and hair keep their edges.
#pragma once

#include "videoengine/render/Compositor.h"

#include <cstdint>
#include <vector>

namespace ve {

// intensity 0 … 100 on a premultiplied BGRA picture; 0 leaves it untouched. scratch is reused.
void applyBeautySmoothing(ImageView picture, int intensity, std::vector<uint8_t>& scratch);

} // namespace ve
