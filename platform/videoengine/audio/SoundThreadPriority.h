// The priority of the thread that feeds the sound device. On a busy machine a thread of normal
// priority waits its turn behind the decoders (several per core) and other programs, and the
// device runs dry; sound servers give their own clients' sound threads real-time priority for the
// same reason.
#pragma once

namespace ve {

enum class SoundThreadPriority {
    RealTime, // round robin at the lowest real-time priority
    Raised,   // a lower nice value for this thread alone
    Normal,   // no right to raise it (RLIMIT_RTPRIO and RLIMIT_NICE both 0)
};

// Raises the calling thread's priority as far as the process may, real time first.
SoundThreadPriority raiseSoundThreadPriority();

} // namespace ve
