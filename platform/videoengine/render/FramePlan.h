// What one frame needs of the model, copied under the virtual video's lock so that decoding and
// drawing run without it: every layer in drawing order with its source time and geometry.
#pragma once

#include "videoengine/model/Model.h"
#include "videoengine/render/MaterialRenderer.h"
#include "videoengine/render/PictureEffects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ve {

// One picture drawn onto the frame.
struct LayerPlan {
    enum class Source { Video, Picture }; // Video: decoded by the renderer; Picture: PictureCache
    Source source = Source::Video;
    uint64_t sourceKey = 0; // the object whose decoder serves this layer
    std::string path;
    int64_t sourceTime = 0; // µs from the start of the file
    // The end of the clip's cut (µs of the file): no frame that starts there or later is shown,
    // also where a time just before it rounds to the file's tick at the end (INT64_MAX: none).
    int64_t sourceEnd = INT64_MAX;
    double speed = 1; // source µs per µs of the timeline
    // The part of the source shown, in fractions of the displayed source picture (crop and zoom).
    double srcLeft = 0, srcTop = 0, srcRight = 1, srcBottom = 1;
    Flip flip = Flip::None;
    // The destination rectangle in fractions of the frame, before rotation.
    double left = 0, top = 0, right = 1, bottom = 1;
    double angle = 0; // clockwise degrees about the rectangle's centre
    double opacity = 1;
    BlendMode blendMode = BlendMode::Normal;
    bool overlayBlend = false;      // an overlay: drawn with its alpha, or screened when it has none
    bool fillColour = false;        // fill the whole frame with colour first (display mode 0)
    uint32_t colour = 0;            // (B << 24) | (G << 16) | (R << 8) | A
    bool blurredBackground = false; // fill the whole frame with a blurred copy first (mode 1)
    LayerEffects effects;
    MediaAnimation animation;                // none when its config path is empty
    int64_t sceneLocal = 0, sceneLength = 0; // t from the scene's start, and the scene's length
    std::string bigPath;                     // captions: the picture for large output

    // Back to a fresh layer's values; strings and lists keep their storage for the next copy.
    void reset();
};

struct FramePlan {
    std::vector<LayerPlan> scene;    // the main-track scene (the outgoing one during a transition)
    std::vector<LayerPlan> incoming; // the incoming scene during a transition
    TransitionKind transition = TransitionKind::None;
    std::string transitionPath;
    double progress = 0;             // 0 … 1 across the transition
    std::vector<LayerPlan> above;    // picture in picture, captions, overlays, bottom first
    std::vector<FilterPlan> filters; // filters and video effects, applied in insertion order
    size_t filtersAt = 0;            // over the frame drawn up to this layer of `above`
    VEErrorNotifyCallback errorCallback = nullptr;

    // Working lists of buildFramePlan, kept so that a plan is rebuilt without allocating.
    std::vector<const Scene*> sceneOrder;
    std::vector<const Caption*> captionOrder;
};

// Builds the plan of the frame at timeline time t for a frame of width × height pixels. The caller
// holds vv's lock. The plan's layers are overwritten in place: rebuilt for a composition that did
// not change shape, it allocates nothing.
void buildFramePlan(const VirtualVideo& vv, int64_t t, int width, int height, FramePlan& plan);

// The geometry of a media at timeline time t inside its scene (exposed for tests): fills the
// layer's source region, destination rectangle, angle and opacity.
void mediaGeometry(const Media& media, int64_t sceneStart, int64_t t, double frameAspect, LayerPlan& layer);

} // namespace ve
