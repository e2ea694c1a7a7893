#include "audiorec/AudioCapture.h"

namespace audiorec {

namespace {
std::shared_ptr<CaptureBackend>& slot() {
    static std::shared_ptr<CaptureBackend> backend;
    return backend;
}
} // namespace

void SetCaptureBackend(std::shared_ptr<CaptureBackend> backend) {
    slot() = std::move(backend);
}

CaptureBackend& CurrentCaptureBackend() {
    if (!slot())
        slot() = MakeSystemCaptureBackend();
    return *slot();
}

} // namespace audiorec
