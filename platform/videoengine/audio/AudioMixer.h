// The audio mixer: the sound of a virtual video as interleaved float stereo at 48 kHz. Preview
// players and encoders each own an AudioMixer with its own decoders.
//
// Thread safety: one AudioMixer serves one thread at a time; it takes VirtualVideo::lock() only
// while it copies the list of sounds that play in the asked span.
#pragma once

#include "videoengine/common/EngineShared.h"

#include <cstdint>
#include <memory>

namespace ve {

class VirtualVideo;
class AudioMixerPrivate;

class AudioMixer {
public:
    static constexpr int kSampleRate = kMixerRate;
    static constexpr int kChannels = 2;

    explicit AudioMixer(std::shared_ptr<VirtualVideo> vv);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Mixes `frames` sample frames (frames × 2 floats, left then right) starting at timeline time t
    // (µs) into out: every sound of a shown scene's media and every audio media, with its cut,
    // span, speed, noise suppression, equalizer, voice effect (AudioFilter.h), volume factor and
    // fades, times the master gain, clipped to −1 … 1. Silence
    // where nothing plays. Consecutive calls (t advancing by frames / 48 kHz) stream without
    // seeking. Returns VE_RESULT_OK, VE_ERROR_INVALID_ARGUMENT or VE_ERROR_INVALID_HANDLE.
    int mix(int64_t t, int frames, float* out);

    // A gain over the whole mix (the preview's volume, 0 … 1; more than 1 amplifies).
    void setMasterGain(double gain);

    void clearCaches();

private:
    std::unique_ptr<AudioMixerPrivate> d;
};

// The sample frame index of a timeline time and back, at 48 kHz.
inline int64_t mixerFrameOf(int64_t timeUs) {
    return timeUs * AudioMixer::kSampleRate / 1000000;
}
inline int64_t mixerTimeOf(int64_t frame) {
    return frame * 1000000 / AudioMixer::kSampleRate;
}

} // namespace ve
