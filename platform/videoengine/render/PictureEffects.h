// Per-media picture effects on a converted source picture (premultiplied BGRA), applied before
// the picture is placed: face warps, colour, chroma key, mosaic and logo areas, sharpness, vignette, mask.
#pragma once

#include "videoengine/model/Model.h"
#include "videoengine/render/ChromaKey.h"
#include "videoengine/render/Compositor.h"
#include "videoengine/render/FaceTracker.h"

#include <string>
#include <vector>

namespace ve {

// The effects of one media as the renderer needs them (copied from ve::PictureEffects).
struct LayerEffects {
    int32_t contrast = 0, saturation = 0, bright = 0, whiteBalance = 0, sharp = 0, vignette = 0;
    int32_t beautyBlur = 0, beautyBright = 0, beautyTone = 0, bigEye = 0, thinFace = 0;
    ChromaKey chromaKey;
    std::vector<MediaArea> mosaics, delogos;
    std::string maskPath;

    static LayerEffects from(const PictureEffects& effects);
    // The same copy into this object: its lists and mask path keep their storage.
    void assign(const PictureEffects& effects);
    bool none() const;
    bool sameAs(const LayerEffects& other) const;
};

// Applies the effects to the whole picture; the mask covers the region (pixels) of it that is
// shown. scratch is reused between calls. Thin face and big eye need the media's face tracker and
// the time the picture is shown at (µs); without a tracker they are left out.
void applyPictureEffects(ImageView picture, const LayerEffects& effects, double regionLeft, double regionTop,
                         double regionRight, double regionBottom, std::vector<uint8_t>& scratch,
                         FaceTracker* faces = nullptr, int64_t frameTime = 0);

} // namespace ve
