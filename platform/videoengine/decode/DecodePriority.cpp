/*
 * Lowers a thread's nice value, and separately keeps a per-thread flag that scopes set and
 * decodingLowered() reads; the flag alone changes no priority.
 */
#include "videoengine/decode/DecodePriority.h"

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ve {
namespace {

thread_local bool t_lowered = false;

} // namespace

void lowerThisThreadForDecoding() {
#if defined(__linux__)
    // PRIO_PROCESS with a thread id sets that thread alone on Linux.
    const id_t tid = static_cast<id_t>(syscall(SYS_gettid));
    // -1 is also a valid nice value, so only errno, cleared first, tells failure.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0)
        return;
    // Capped at 19, the weakest: 17 + 5 gives 19.
    setpriority(PRIO_PROCESS, tid, current + kDecodeNiceSteps > 19 ? 19 : current + kDecodeNiceSteps);
#endif
}

LoweredDecodingScope::LoweredDecodingScope() : m_previous(t_lowered) {
    t_lowered = true;
}

LoweredDecodingScope::~LoweredDecodingScope() {
    // Restoring, not clearing, keeps an enclosing scope in force.
    t_lowered = m_previous;
}

bool decodingLowered() {
    return t_lowered;
}

} // namespace ve
