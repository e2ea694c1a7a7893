// The CPU compositor: drawing kernels on premultiplied BGRA pictures. The renderer decides what to
// draw; these only move pixels, so a GPU back end can replace them one by one.
#pragma once

#include "videoengine/model/PictureCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ve {

// A view of a premultiplied BGRA picture (rows of stride bytes).
struct ImageView {
    uint8_t* data = nullptr;
    int width = 0, height = 0, stride = 0;
};
struct ConstImageView {
    const uint8_t* data = nullptr;
    int width = 0, height = 0, stride = 0;
    ConstImageView() = default;
    ConstImageView(const uint8_t* d, int w, int h, int s) : data(d), width(w), height(h), stride(s) {}
    ConstImageView(const ImageView& v) : data(v.data), width(v.width), height(v.height), stride(v.stride) {}
};

// Fills the picture with a colour given as (B << 24) | (G << 16) | (R << 8) | A (straight alpha).
void fillColour(ImageView dst, uint32_t colour);

// Where a picture goes: the part of the source (pixels, may be fractional) drawn into a rectangle
// of the destination (pixels, before rotation), mirrored, turned clockwise by angle degrees about
// the rectangle's centre, with opacity and a blend mode.
struct Placement {
    double srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    Flip flip = Flip::None;
    double angle = 0;
    double opacity = 1;
    BlendMode blendMode = BlendMode::Normal;
};
// Placements within this many pixels of whole pixels count as whole: rectangles given as float
// fractions land a few 1e-5 pixels off, and below it the bilinear weights round to the same pixel.
constexpr double kWholePixelSnap = 1.0 / 512;
// An opacity 0 … 1 on the kernels' scale of 256.
inline int opacityOf(double opacity) {
    return static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
}

// Whole-pixel placements without turn or mirror are blended row by row; the others are sampled
// bilinearly (by per-row and per-column tables when not turned). Pixels whose samples are all
// transparent are skipped.
void drawPicture(ImageView dst, ConstImageView src, const Placement& placement);

// A picture sampled once onto a frame's pixel grid, for a picture drawn at the same place on many
// frames (a caption): the pixels drawPicture would leave on a transparent frame at full opacity,
// kept only for the rectangle they can cover, with each row's span of pixels that are not fully
// transparent. Drawing it costs its visible pixels, not its resampling.
struct PlacedPicture {
    int frameWidth = 0, frameHeight = 0;          // the frame it was sampled for
    int left = 0, top = 0, width = 0, height = 0; // frame pixels covered
    std::vector<uint8_t> pixels;                  // width × height premultiplied BGRA
    std::vector<int32_t> spans; // per row: first and end column (relative to left); first == end: empty
};
// Samples src as placed by p (its opacity and blend mode are not used) for a frame of the given size.
// Reuses out's storage.
void placePicture(PlacedPicture& out, int frameWidth, int frameHeight, ConstImageView src,
                  const Placement& p);
// Puts a placed picture onto dst (of the size it was placed for) with opacity and a blend mode: the
// same pixels drawPicture gives for the original placement with them.
void drawPlaced(ImageView dst, const PlacedPicture& placed, double opacity, BlendMode mode);

// dst = a × (1 − p) + b × p; dst may be a.
void crossfade(ImageView dst, ConstImageView a, ConstImageView b, double p);
// The grey-image wipe: per pixel the weight of b is clamp((p × (1 + s) − l) / s, 0, 1), l being the
// luminance map (width × height bytes, 0 … 255). dst may be a.
void greyWipe(ImageView dst, ConstImageView a, ConstImageView b, const uint8_t* luminance, double p,
              double softness);

// Box blur, `passes` times (three passes come close to a Gaussian). The box reaches radius + 0.5
// pixels each side of a pixel's centre: floor(radius) pixels each side in full and the next by the
// fraction left. A caller that wants the same share of the picture blurred at every size gives
// (share × size) − 0.5; nothing is blurred at 0 and below.
void boxBlur(ImageView image, double radius, int passes);

// Colour adjustments in place: contrast and saturation −100 … 100, brightness −255 … 255.
void adjustColours(ImageView image, int contrast, int saturation, int bright);

// Straight alpha to premultiplied, in place.
void premultiply(ImageView image);
// True when every pixel is opaque.
bool isOpaque(ConstImageView image);

} // namespace ve
