// Timing a step inside a benchmark: the median over many runs, which a busy machine disturbs less
// than the mean.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace vebench {

// Milliseconds the step takes, the median of `runs` runs.
inline double medianMs(const std::function<void()>& step, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
    return ms[size_t(runs / 2)];
}

} // namespace vebench
