#include "videoengine/preview/PlaySchedule.h"

#include <algorithm>
#include <limits>

namespace ve {

PlayStep choosePlayStep(int64_t rendered, int64_t floor, int64_t due, int64_t limit, int64_t restart) {
    if (rendered >= 0)
        floor = std::max(floor, rendered + 1);
    const int64_t target = std::max(floor, due);
    if (rendered < 0 || limit == std::numeric_limits<int64_t>::max() || target - rendered <= limit)
        return {target, false, rendered < 0 ? target : rendered + 1};
    limit = std::max<int64_t>(1, limit);
    const int64_t stepped = std::max(floor, rendered + limit);
    // A key frame past the bounded step and not past the due frame: decoding from it reaches the
    // clock sooner than decoding on. The step takes the key frame itself, the one picture that
    // decodes alone (the seek and the lighter clips' way from their own key frames cost that
    // render enough); the bounded steps go on from there.
    if (restart > stepped && restart <= target)
        return {restart, true, restart};
    return {stepped, false, rendered + 1};
}

bool LoopFilterRule::observe(bool behind) {
    if (behind) {
        m_skip = true;
        m_onTime = 0;
    } else if (m_skip && ++m_onTime >= kOnTimeRenders) {
        m_skip = false;
        m_onTime = 0;
    }
    return m_skip;
}

} // namespace ve
