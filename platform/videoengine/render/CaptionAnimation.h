// Caption animations by id: how a caption enters over its animation time. The ids are the
// positions of the text effect list (0: none).
#pragma once

#include <cstdint>

namespace ve {

class Caption;
struct LayerPlan;

enum CaptionAnimationId : int32_t {
    kCaptionNone = 0,
    kCaptionFade = 1,       // opacity 0 → 1
    kCaptionSlideLeft = 2,  // in from the left by the caption's width
    kCaptionSlideUp = 3,    // up from below by the caption's height
    kCaptionZoom = 4,       // grows from the centre
    kCaptionRotate = 5,     // turns in by a half turn while fading in
    kCaptionTypewriter = 6, // revealed left to right
    kCaptionDrop = 7,       // down from above with a small bounce
    kCaptionPop = 8,        // grows past its size and settles
};
constexpr int32_t kCaptionAnimationCount = 9;
// An animation time of 0 means this much, at most half of the caption's span.
constexpr int64_t kDefaultCaptionAnimationTime = 1000000;

// The state of an animation at f (0 … 1 through it; 1 and beyond is the caption at rest).
struct CaptionPose {
    double dx = 0, dy = 0; // offset in fractions of the caption's width and height
    double scale = 1;      // about the caption's centre
    double angle = 0;      // clockwise degrees
    double alpha = 1;      // opacity factor
    double reveal = 1;     // the left part of the picture shown (0 … 1)
};
CaptionPose captionPose(int32_t id, double f);

// The caption's animation applied to its layer at timeline time t (its rectangle, angle, opacity
// and shown part). Unknown ids draw the caption at rest.
void applyCaptionAnimation(const Caption& caption, int64_t t, LayerPlan& layer);

} // namespace ve
