// Thin face and big eye: smooth local warps of a picture around the faces found in it. Each output
// pixel takes its colour from a source point near it (bilinear); outside the faces' neighbourhoods
// the picture stays as it is, and at intensity 0 nothing moves.
#pragma once

#include "videoengine/render/Compositor.h"

#include <cstdint>
#include <vector>

namespace ve {

// One face in picture pixels: its box and the centres of its eyes with the radius each eye's
// magnifier reaches.
struct FaceRegion {
    struct Eye {
        double x = 0, y = 0, radius = 0;
    };
    double left = 0, top = 0, width = 0, height = 0;
    std::vector<Eye> eyes;

    // The eyes where a face's eyes usually are, for a face whose eyes were not found.
    static std::vector<Eye> estimatedEyes(double left, double top, double width, double height);
    // The same face in a picture scaled by sx, sy.
    FaceRegion scaled(double sx, double sy) const;
};

struct WarpPoint {
    double x = 0, y = 0;
};

// Where the pixel at (x, y) of the warped picture takes its colour from. thinFace and bigEye run
// from -100 to 100: a positive thin face draws the lower cheeks towards the face's middle line (a
// negative one widens them), a positive big eye magnifies around each eye (a negative one shrinks).
WarpPoint faceWarpSource(double x, double y, const std::vector<FaceRegion>& faces, int thinFace, int bigEye);

// Warps a premultiplied BGRA picture in place; only the faces' neighbourhoods are touched.
// scratch is reused between calls.
void applyFaceWarp(ImageView picture, const std::vector<FaceRegion>& faces, int thinFace, int bigEye,
                   std::vector<uint8_t>& scratch);

} // namespace ve
