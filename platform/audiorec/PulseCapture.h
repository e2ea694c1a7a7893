#pragma once
// The system's microphones through the PulseAudio client library: each device query asks the
// sound server anew (see PulseCapture.cpp).
#include "audiorec/AudioCapture.h"

#include <memory>

namespace audiorec {

std::shared_ptr<CaptureBackend> MakePulseCaptureBackend();

} // namespace audiorec
