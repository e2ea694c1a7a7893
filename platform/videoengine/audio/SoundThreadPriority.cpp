#include "videoengine/audio/SoundThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ve {

SoundThreadPriority raiseSoundThreadPriority() {
    // The lowest real-time priority is enough to come before every normal thread; the thread
    // sleeps in the device's write most of the time, and the kernel's real-time throttling keeps a
    // share of each core for the rest in any case. Allowed to users whose RLIMIT_RTPRIO allows it
    // (and to root).
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0)
        return SoundThreadPriority::RealTime;
    // Linux keeps a nice value per thread: lower this one's as far as RLIMIT_NICE allows
    // (a limit of n allows down to 20 - n).
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0)
        return SoundThreadPriority::Normal;
    const rlim_t allowed = limit.rlim_cur == RLIM_INFINITY ? 40 : limit.rlim_cur;
    const int floor = 20 - static_cast<int>(allowed > 40 ? 40 : allowed);
    const int target = floor > -10 ? floor : -10;
    const int current = getpriority(PRIO_PROCESS, tid);
    if (target < current && setpriority(PRIO_PROCESS, tid, target) == 0)
        return SoundThreadPriority::Raised;
    return SoundThreadPriority::Normal;
}

} // namespace ve
