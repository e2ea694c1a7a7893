/*
 * Works out how a caption looks part-way through its entrance and applies that to its layer.
 * captionPose turns an id and a progress into offsets and factors relative to the caption;
 * applyCaptionAnimation gets the progress from the timeline time and changes the layer by that
 * pose. The layer's own values are the starting point, so it has to run once per freshly laid-out
 * layer.
 */
#include "videoengine/render/CaptionAnimation.h"

#include "videoengine/model/Model.h"
#include "videoengine/render/FramePlan.h"

#include <algorithm>
#include <cmath>

namespace ve {
namespace {

double easeOut(double f) {
    const double g = 1 - f;
    return 1 - g * g * g;
}

// Overshoots to 1.1 at 60 % and settles.
double overshoot(double f) {
    // Both parts meet at 1.1, and the second ends at 1, so the resting pose follows without a
    // jump.
    return f < 0.6 ? 1.1 * easeOut(f / 0.6) : 1.1 - 0.1 * easeOut((f - 0.6) / 0.4);
}

} // namespace

CaptionPose captionPose(int32_t id, double f) {
    CaptionPose pose;
    if (!(f < 1)) // at rest, also for NaN
        return pose;
    // Before the caption's start the first pose holds.
    f = std::max(0.0, f);
    const double e = easeOut(f);
    switch (id) {
    case kCaptionFade:
        pose.alpha = f;
        break;
    case kCaptionSlideLeft:
        pose.dx = -(1 - e);
        pose.alpha = std::min(1.0, f * 2);
        break;
    case kCaptionSlideUp:
        pose.dy = 1 - e;
        pose.alpha = std::min(1.0, f * 2);
        break;
    case kCaptionZoom:
        pose.scale = e;
        break;
    case kCaptionRotate:
        pose.angle = -180 * (1 - e);
        pose.scale = 0.5 + 0.5 * e;
        pose.alpha = f;
        break;
    case kCaptionTypewriter:
        pose.reveal = f;
        break;
    case kCaptionDrop:
        // Starts two caption heights above its place; at the 1.1 peak dy is 0.2, a fifth of a
        // height below it.
        pose.dy = -(1 - overshoot(f)) * 2;
        pose.alpha = std::min(1.0, f * 3);
        break;
    case kCaptionPop:
        pose.scale = overshoot(f);
        break;
    default:
        break;
    }
    return pose;
}

void applyCaptionAnimation(const Caption& caption, int64_t t, LayerPlan& layer) {
    if (caption.animation <= kCaptionNone || caption.animation >= kCaptionAnimationCount)
        return;
    const int64_t span = caption.end - caption.start;
    // With no time set, a span of 1200000 animates for 600000.
    const int64_t length =
        caption.animationTime > 0 ? caption.animationTime : std::min(kDefaultCaptionAnimationTime, span / 2);
    // An empty or reversed span ends here, before the division by length.
    if (length <= 0)
        return;
    const CaptionPose pose = captionPose(caption.animation, static_cast<double>(t - caption.start) / length);
    const double w = layer.right - layer.left, h = layer.bottom - layer.top;
    const double cx = (layer.left + layer.right) / 2 + pose.dx * w,
                 cy = (layer.top + layer.bottom) / 2 + pose.dy * h;
    const double hw = w / 2 * pose.scale, hh = h / 2 * pose.scale;
    layer.left = cx - hw;
    layer.right = cx + hw;
    layer.top = cy - hh;
    layer.bottom = cy + hh;
    layer.angle += pose.angle;
    layer.opacity *= std::clamp(pose.alpha, 0.0, 1.0);
    if (pose.reveal < 1) {
        // The shown part keeps its size on the frame: the rectangle is cut, not squeezed.
        const double reveal = std::clamp(pose.reveal, 0.0, 1.0);
        // Source and frame are cut by the same share: at 0.25 a layer 400 wide shows its source's
        // left quarter across 100.
        layer.srcRight = layer.srcLeft + (layer.srcRight - layer.srcLeft) * reveal;
        layer.right = layer.left + (layer.right - layer.left) * reveal;
    }
}

} // namespace ve
