#include "videoengine/preview/RenderStepLimit.h"

#include <algorithm>
#include <cmath>

namespace ve {
namespace {

// Each render counts this much less than the one after it: the limit follows a clip whose
// decoding gets heavier or lighter within a second or two.
constexpr double kDecay = 0.7;

} // namespace

void RenderStepLimit::observe(int64_t frames, int64_t tookUs) {
    if (frames <= 0 || tookUs < 0)
        return;
    m_frames = m_frames * kDecay + static_cast<double>(frames);
    m_took = m_took * kDecay + static_cast<double>(tookUs);
}

int64_t RenderStepLimit::maxStep(int64_t limitUs) const {
    const double perFrame = perFrameUs();
    if (perFrame < 1.0)
        return INT64_MAX;
    return std::max<int64_t>(1, static_cast<int64_t>(std::floor(limitUs / perFrame)));
}

} // namespace ve
