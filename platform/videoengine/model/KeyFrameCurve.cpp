/*
 * Gives a picture's rectangle, angle and alpha at a moment by scanning the unsorted key frames
 * once for the two neighbours and blending between them.
 */
#include "videoengine/model/KeyFrameCurve.h"

namespace ve {
namespace {
double lerp(double a, double b, double f) {
    return a + (b - a) * f;
}
} // namespace

KeyFramePose keyFrameAt(const VIDEO_KEY_FRAME_PARAM* keys, size_t count, int64_t local) {
    KeyFramePose pose;
    if (!keys || count == 0)
        return pose;
    // The last key at or before local, and the first after it.
    const VIDEO_KEY_FRAME_PARAM* before = nullptr;
    const VIDEO_KEY_FRAME_PARAM* after = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const VIDEO_KEY_FRAME_PARAM& k = keys[i];
        if (k.TDateTime <= local) {
            // Of several keys at the same time, the later one in the array wins here, while the
            // search for the following key keeps the first.
            if (!before || k.TDateTime >= before->TDateTime)
                before = &k;
        } else if (!after || k.TDateTime < after->TDateTime) {
            after = &k;
        }
    }
    // With a neighbour on one side only, both pointers name the same key, so f stays 0 and its
    // values hold.
    if (!before)
        before = after; // before the first key frame
    if (!after)
        after = before; // after the last
    double f = 0;
    // With keys at 0 and 2000000, local 500000 gives f = 0.25, so a Left going from 10 to 30
    // becomes 15.
    if (after != before && after->TDateTime > before->TDateTime)
        f = static_cast<double>(local - before->TDateTime) /
            static_cast<double>(after->TDateTime - before->TDateTime);
    pose.rect.Left = static_cast<float>(lerp(before->rtShow.Left, after->rtShow.Left, f));
    pose.rect.Top = static_cast<float>(lerp(before->rtShow.Top, after->rtShow.Top, f));
    pose.rect.Right = static_cast<float>(lerp(before->rtShow.Right, after->rtShow.Right, f));
    pose.rect.Bottom = static_cast<float>(lerp(before->rtShow.Bottom, after->rtShow.Bottom, f));
    pose.angle = lerp(before->angle, after->angle, f);
    pose.alpha = lerp(before->alpha, after->alpha, f);
    return pose;
}

} // namespace ve
