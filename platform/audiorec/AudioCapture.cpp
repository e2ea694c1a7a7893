/*
 * Keeps the one capture backend of the process in a function-local static: a request that finds it
 * empty fills it with the system's, PulseAudio or Qt Multimedia as built, and setting null empties
 * it again.
 */
#include "audiorec/AudioCapture.h"

#ifdef AUDIOREC_HAVE_PULSE
#include "audiorec/PulseCapture.h"
#endif

namespace audiorec {

namespace {
std::shared_ptr<CaptureBackend>& slot() {
    static std::shared_ptr<CaptureBackend> backend;
    return backend;
}
} // namespace

std::shared_ptr<CaptureBackend> MakeSystemCaptureBackend() {
#ifdef AUDIOREC_HAVE_PULSE
    return MakePulseCaptureBackend();
#else
    return MakeQtCaptureBackend();
#endif
}

void SetCaptureBackend(std::shared_ptr<CaptureBackend> backend) {
    slot() = std::move(backend);
}

// The reference is borrowed from the slot; do not keep it across SetCaptureBackend, which may
// destroy the backend.
CaptureBackend& CurrentCaptureBackend() {
    if (!slot())
        slot() = MakeSystemCaptureBackend();
    return *slot();
}

} // namespace audiorec
