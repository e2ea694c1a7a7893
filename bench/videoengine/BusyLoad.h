// Busy processes that share this process's cores ("run at load"): each spins a core's worth of
// work until stopped; the children inherit the caller's pinning (taskset).
#pragma once

#include <vector>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vebench {

inline std::vector<pid_t> startLoad(int processes) {
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            children.push_back(pid);
    }
    return children;
}

inline void stopLoad(const std::vector<pid_t>& children) {
    for (pid_t pid : children)
        kill(pid, SIGKILL);
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
}

} // namespace vebench
