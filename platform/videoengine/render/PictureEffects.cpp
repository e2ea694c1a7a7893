/*
 * Holds the effect values of one layer and draws them into a premultiplied BGRA picture in place.
 * The steps run in a fixed order, each on the pixels the previous one left: face warp, colours,
 * chroma key, mosaics and logo removal, smoothing, sharpening, vignette, mask. Several steps share
 * the caller's scratch buffer, so its contents mean nothing from one step to the next. The colour
 * steps written out here keep each colour at or below its alpha, as premultiplied pixels require.
 */
#include "videoengine/render/PictureEffects.h"

#include "videoengine/decode/PictureCache.h"
#include "videoengine/render/AreaEffects.h"
#include "videoengine/render/BeautySmoothing.h"
#include "videoengine/render/ChromaKey.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ve {
namespace {

// The order counts: the same rectangles listed differently are not the same, which matters because
// areas are applied in list order. Only the rectangles are compared.
bool sameAreas(const std::vector<MediaArea>& a, const std::vector<MediaArea>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const SLIDE_RECT& x = a[i].rect;
        const SLIDE_RECT& y = b[i].rect;
        if (x.Left != y.Left || x.Top != y.Top || x.Right != y.Right || x.Bottom != y.Bottom)
            return false;
    }
    return true;
}

} // namespace

LayerEffects LayerEffects::from(const PictureEffects& e) {
    LayerEffects out;
    out.assign(e);
    return out;
}

// The fields copied here are the same ones that none and sameAs test; an effect added to one of
// the three has to be added to the others, or it is lost or goes unnoticed.
void LayerEffects::assign(const PictureEffects& e) {
    contrast = e.contrast;
    saturation = e.saturation;
    bright = e.bright;
    whiteBalance = e.whiteBalance;
    sharp = e.sharp;
    vignette = e.vignette;
    beautyBlur = e.beautyBlur;
    beautyBright = e.beautyBright;
    beautyTone = e.beautyTone;
    bigEye = e.bigEye;
    thinFace = e.thinFace;
    chromaKey = e.chromaKey;
    mosaics = e.mosaics;
    delogos = e.delogos;
    maskPath = e.maskPath;
}

// A chroma key counts by its enabled flag alone, so a colour set on a disabled key still leaves
// the layer without effects.
bool LayerEffects::none() const {
    return contrast == 0 && saturation == 0 && bright == 0 && whiteBalance == 0 && sharp == 0 &&
           vignette == 0 && beautyBlur == 0 && beautyBright == 0 && beautyTone == 0 && bigEye == 0 &&
           thinFace == 0 && !chromaKey.enabled && mosaics.empty() && delogos.empty() && maskPath.empty();
}

// The chroma key is compared field by field even when both are disabled, so two layers that would
// look alike can be reported as different.
bool LayerEffects::sameAs(const LayerEffects& o) const {
    const ChromaKey& a = chromaKey;
    const ChromaKey& b = o.chromaKey;
    return contrast == o.contrast && saturation == o.saturation && bright == o.bright &&
           whiteBalance == o.whiteBalance && sharp == o.sharp && vignette == o.vignette &&
           beautyBlur == o.beautyBlur && beautyBright == o.beautyBright && beautyTone == o.beautyTone &&
           bigEye == o.bigEye && thinFace == o.thinFace && a.enabled == b.enabled && a.red == b.red &&
           a.green == b.green && a.blue == b.blue && a.alphaLower == b.alphaLower &&
           a.alphaUpper == b.alphaUpper && a.edgeSize == b.edgeSize && sameAreas(mosaics, o.mosaics) &&
           sameAreas(delogos, o.delogos) && maskPath == o.maskPath;
}

// Changes p in place. The region bounds are in pixels of p and serve the mask alone. Without a
// face tracker the face warp is skipped.
void applyPictureEffects(ImageView p, const LayerEffects& e, double regionLeft, double regionTop,
                         double regionRight, double regionBottom, std::vector<uint8_t>& scratch,
                         FaceTracker* faces, int64_t frameTime) {
    // Faces are found in the picture as it came, and warped before anything is drawn over them.
    if (faces && (e.thinFace != 0 || e.bigEye != 0))
        applyFaceWarp(p, faces->facesFor(p, frameTime), e.thinFace, e.bigEye, scratch);
    // Colour next: brightness (and the beauty brightening), contrast, saturation.
    adjustColours(p, e.contrast, e.saturation, e.bright + e.beautyBright * 40 / 100);
    if (e.whiteBalance != 0 || e.beautyTone != 0) {
        // Warmer above 0, cooler below; the beauty tone warms a little towards rose.
        const double warm = e.whiteBalance / 400.0;
        const double rose = e.beautyTone / 1000.0;
        // A white balance of 100 gives warm = 0.25: blue is multiplied by 0.75 and red by 1.25. A
        // beauty tone of 100 takes a tenth off green and adds a tenth to red.
        const double gains[3] = {1 - warm, 1 - rose, 1 + warm + rose}; // B, G, R
        // The upper bound is the pixel's alpha and not 255, since a premultiplied colour may not
        // exceed it; this also keeps a raised red within a byte.
        for (int y = 0; y < p.height; ++y) {
            uint8_t* row = p.data + static_cast<size_t>(y) * p.stride;
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 4 + c] =
                        static_cast<uint8_t>(std::min<double>(row[x * 4 + 3], row[x * 4 + c] * gains[c]));
        }
    }
    // Runs after the colour steps, so the key colour is compared with the corrected picture and
    // not with the one that came in.
    applyChromaKey(p, e.chromaKey, scratch);
    // Forty cells across the picture at any size: the player's small picture and the export's
    // large one show the same grid.
    const double block = p.width / 40.0;
    // A picture 1920 wide gets blocks of 48 pixels and one 640 wide blocks of 16. Where areas
    // overlap, a later one works on the result of the earlier.
    for (const MediaArea& area : e.mosaics)
        applyMosaic(p, area.rect, block);
    for (const MediaArea& area : e.delogos)
        applyLogoRemoval(p, area.rect);
    applyBeautySmoothing(p, e.beautyBlur, scratch);
    if (e.sharp != 0) {
        // Unsharp mask: above 0 sharpens, below 0 softens.
        scratch.resize(static_cast<size_t>(p.width) * p.height * 4);
        // The rows are copied one by one because the picture's stride may be wider than its
        // pixels, while the copy in scratch is packed tightly.
        for (int y = 0; y < p.height; ++y)
            std::memcpy(&scratch[static_cast<size_t>(y) * p.width * 4],
                        p.data + static_cast<size_t>(y) * p.stride, static_cast<size_t>(p.width) * 4);
        ImageView blurred{scratch.data(), p.width, p.height, p.width * 4};
        // A box reaching 1/300 of the picture's width each side, at every size.
        boxBlur(blurred, p.width / 300.0 - 0.5, 2);
        // With sharp at 50 the amount is 0.5: a value of 120 over a blurred 100 becomes 130. At
        // -50 it becomes 110, halfway to the blur.
        const double amount = e.sharp / 100.0;
        for (int y = 0; y < p.height; ++y) {
            uint8_t* row = p.data + static_cast<size_t>(y) * p.stride;
            const uint8_t* soft = &scratch[static_cast<size_t>(y) * p.width * 4];
            for (int x = 0; x < p.width; ++x) {
                const int a = row[x * 4 + 3];
                for (int c = 0; c < 3; ++c) {
                    const double v = row[x * 4 + c] + amount * (row[x * 4 + c] - soft[x * 4 + c]);
                    // Held between 0 and the alpha, so overshoot at an edge neither wraps in the
                    // byte nor breaks the premultiplied form.
                    row[x * 4 + c] = static_cast<uint8_t>(std::clamp(v, 0.0, static_cast<double>(a)));
                }
            }
        }
    }
    // Values below 0 do nothing here.
    if (e.vignette > 0) {
        const double strength = e.vignette / 100.0;
        const double cx = p.width / 2.0, cy = p.height / 2.0;
        for (int y = 0; y < p.height; ++y) {
            uint8_t* row = p.data + static_cast<size_t>(y) * p.stride;
            // Measured from the pixel's centre and divided by the half-height, so it runs from
            // just above -1 to just below 1 whatever the size.
            const double dy = (y + 0.5 - cy) / cy;
            for (int x = 0; x < p.width; ++x) {
                const double dx = (x + 0.5 - cx) / cx;
                // The squared distances add up to nearly 2 in the corners and 1 at the middle of
                // an edge. With a vignette of 50 the factor is about 0.5 in a corner, 0.75 at an
                // edge and 1 in the centre. Alpha is left alone.
                const double f = 1 - strength * std::min(1.0, (dx * dx + dy * dy) / 2);
                for (int c = 0; c < 3; ++c)
                    row[x * 4 + c] = static_cast<uint8_t>(row[x * 4 + c] * f);
            }
        }
    }
    if (!e.maskPath.empty()) {
        // The mask is stretched over the shown part: its luminance times its alpha scales the pixels.
        std::shared_ptr<const Picture> mask = loadPicture(e.maskPath);
        // The region is widened to whole pixels and cut to the picture. Each far bound is clamped
        // from the near one, so a region lying outside comes out empty rather than negative.
        const int rx0 = std::clamp(static_cast<int>(std::floor(regionLeft)), 0, p.width);
        const int ry0 = std::clamp(static_cast<int>(std::floor(regionTop)), 0, p.height);
        const int rx1 = std::clamp(static_cast<int>(std::ceil(regionRight)), rx0, p.width);
        const int ry1 = std::clamp(static_cast<int>(std::ceil(regionBottom)), ry0, p.height);
        // An unreadable mask or an empty region leaves the picture unmasked. Pixels outside the
        // region are not touched either.
        if (mask && mask->width > 0 && mask->height > 0 && rx1 > rx0 && ry1 > ry0) {
            for (int y = ry0; y < ry1; ++y) {
                uint8_t* row = p.data + static_cast<size_t>(y) * p.stride;
                const int my = std::min(mask->height - 1, (y - ry0) * mask->height / (ry1 - ry0));
                for (int x = rx0; x < rx1; ++x) {
                    // Takes the nearest mask pixel: with a mask 100 wide over 200 pixels, offset
                    // 150 reads column 75.
                    const int mx = std::min(mask->width - 1, (x - rx0) * mask->width / (rx1 - rx0));
                    // Bytes are in B, G, R order, and the weights 29, 150 and 77 add up to 256, so
                    // opaque white gives exactly 255.
                    const uint8_t* m = &mask->bgra[(static_cast<size_t>(my) * mask->width + mx) * 4];
                    // Premultiplied: the luminance of the colour already carries the alpha.
                    const int weight = (29 * m[0] + 150 * m[1] + 77 * m[2] + 128) >> 8;
                    // Alpha is scaled with the colours to keep the pixel premultiplied. Adding 127
                    // rounds the division, and a weight of 255 returns each value unchanged.
                    for (int c = 0; c < 4; ++c)
                        row[x * 4 + c] = static_cast<uint8_t>((row[x * 4 + c] * weight + 127) / 255);
                }
            }
        }
    }
}

} // namespace ve
