// Pins the calling thread, and the threads it starts meanwhile (a source's worker and decoder
// threads), to a few of the cores it may run on, the one it runs on first; the thread's own cores
// again afterwards. What a machine of that many cores, or `taskset`, gives the process.
#pragma once

#include <sched.h>

#include <algorithm>

namespace vetest {

class PinnedCores {
public:
    explicit PinnedCores(int count) {
        m_had = sched_getaffinity(0, sizeof(m_before), &m_before) == 0;
        if (!m_had)
            return;
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        const int current = std::max(0, sched_getcpu());
        CPU_SET(current, &pinned);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&pinned) < count; ++cpu)
            if (CPU_ISSET(cpu, &m_before))
                CPU_SET(cpu, &pinned);
        sched_setaffinity(0, sizeof(pinned), &pinned);
    }
    ~PinnedCores() {
        if (m_had)
            sched_setaffinity(0, sizeof(m_before), &m_before);
    }
    PinnedCores(const PinnedCores&) = delete;
    PinnedCores& operator=(const PinnedCores&) = delete;

private:
    cpu_set_t m_before{};
    bool m_had = false;
};

} // namespace vetest
