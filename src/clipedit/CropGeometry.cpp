/*
 * Converts sizes and fractional rectangles between the source picture, its crop and the player,
 * with no stored state. Equal fractions of the player's width and height are different pixel
 * lengths unless it is square, so the functions that fit, turn or scale go to pixels with W and H
 * and divide them out again. TurnedBaseSize builds on CroppedDisplaySize and yields the kind of
 * base size that ScaledAboutCentre and ScalePercentOf take.
 */
#include "clipedit/CropGeometry.h"

#include "core/Geometry.h"
#include "engine/SceneRules.h"

#include <cmath>
#include <utility>

namespace ce {

bool IsCropSet(const SLIDE_RECT& crop) {
    // Left and Top are not looked at, so a zeroed rectangle reads as no crop.
    return crop.Right != 0 && crop.Bottom != 0;
}

void CroppedDisplaySize(float displayWidth, float displayHeight, const SLIDE_RECT& crop, float& width,
                        float& height) {
    width = displayWidth;
    height = displayHeight;
    if (IsCropSet(crop)) {
        width = displayWidth * (crop.Right - crop.Left);
        height = displayHeight * (crop.Bottom - crop.Top);
    }
}

void TurnedBaseSize(float displayWidth, float displayHeight, const SLIDE_RECT& crop, int angle, float& width,
                    float& height) {
    CroppedDisplaySize(displayWidth, displayHeight, crop, width, height);
    // The % operator keeps the sign, so 360 is added: -90 becomes 270 and still swaps the sides.
    const int a = ((angle % 360) + 360) % 360;
    if (a == 90 || a == 270)
        std::swap(width, height);
}

SLIDE_RECT FitCentredInPlayer(float width, float height, float W, float H) {
    // The negated tests also catch NaN, which a plain <= 0 check would let through.
    if (!(width > 0) || !(height > 0) || !(W > 0) || !(H > 0))
        return {0, 0, 1, 1};
    float w = width, h = height;
    ScaleSizeToFitF(w, h, W, H);
    return {(W / 2 - w / 2) / W, (H / 2 - h / 2) / H, (W / 2 + w / 2) / W, (H / 2 + h / 2) / H};
}

SLIDE_RECT QuarterTurnedRect(const SLIDE_RECT& r, int angle, float W, float H) {
    const int a = ((angle % 360) + 360) % 360;
    if ((a != 90 && a != 270) || !(W > 0) || !(H > 0))
        return r;
    const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // In a 1600 x 900 player a 0.5 x 0.5 rectangle is 800 x 450 pixels; it becomes about 0.281 x
    // 0.889, which is 450 x 800.
    const float w = (r.Bottom - r.Top) * H / W, h = (r.Right - r.Left) * W / H;
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

SLIDE_RECT TurnedBounds(const SLIDE_RECT& r, int angle, float W, float H) {
    const int a = ((angle % 360) + 360) % 360;
    if (a % 90 == 0 || !(W > 0) || !(H > 0))
        return QuarterTurnedRect(r, a, W, H); // exact, without the sine's rounding
    // Absolute values let one formula serve every quadrant; a 100 x 100 pixel square at 45 degrees
    // needs a box about 141 pixels on each side.
    const double t = a * M_PI / 180.0, c = std::abs(std::cos(t)), s = std::abs(std::sin(t));
    const double w = double(r.Right - r.Left) * W, h = double(r.Bottom - r.Top) * H;
    const double bw = (w * c + h * s) / W, bh = (w * s + h * c) / H;
    const double cx = (double(r.Left) + r.Right) / 2, cy = (double(r.Top) + r.Bottom) / 2;
    return {float(cx - bw / 2), float(cy - bh / 2), float(cx + bw / 2), float(cy + bh / 2)};
}

SLIDE_RECT CroppedToCrop(const SLIDE_RECT& r, const SLIDE_RECT& crop) {
    if (!IsCropSet(crop))
        return r;
    const float cw = crop.Right - crop.Left, ch = crop.Bottom - crop.Top;
    return {crop.Left + r.Left * cw, crop.Top + r.Top * ch, crop.Left + r.Right * cw,
            crop.Top + r.Bottom * ch};
}

SLIDE_RECT CropToCropped(const SLIDE_RECT& r, const SLIDE_RECT& crop) {
    if (!IsCropSet(crop))
        return r;
    return eb::mapRectToCrop(r, crop);
}

SLIDE_RECT ScaledAboutCentre(const SLIDE_RECT& cur, float baseWidth, float baseHeight, float W, float H,
                             int percent100) {
    if (!(W > 0) || !(H > 0))
        return cur;
    float w = baseWidth, h = baseHeight;
    if (!(w > 0) || !(h > 0))
        w = W, h = H; // no known size: the player's own
    ScaleSizeToFitF(w, h, W, H);
    // A percent100 of 5000 halves the fitted size: a base that fills a 1280 pixel wide player ends
    // up 640 wide, a fraction of 0.5.
    w *= percent100 / 10000.0f;
    h *= percent100 / 10000.0f;
    const float cx = cur.Left + (cur.Right - cur.Left) / 2, cy = cur.Top + (cur.Bottom - cur.Top) / 2;
    return {cx - w / 2 / W, cy - h / 2 / H, cx + w / 2 / W, cy + h / 2 / H};
}

double ScalePercentOf(const SLIDE_RECT& rect, float baseWidth, float baseHeight, float W, float H) {
    float w = baseWidth, h = baseHeight;
    if (!(w > 0) || !(h > 0) || !(W > 0) || !(H > 0))
        return 100;
    ScaleSizeToFitF(w, h, W, H);
    if (!(w > 0))
        return 100;
    // Only the width is measured, so a rectangle stretched in height alone reports the same
    // percent.
    const double percent = double(rect.Right - rect.Left) * W * 100.0 / w;
    return percent > 99.8 && percent < 100.2 ? 100.0 : percent;
}

SLIDE_RECT CentredInPlayer(const SLIDE_RECT& r) {
    const float w = r.Right - r.Left, h = r.Bottom - r.Top;
    return {0.5f - w / 2, 0.5f - h / 2, 0.5f - w / 2 + w, 0.5f - h / 2 + h};
}

} // namespace ce
