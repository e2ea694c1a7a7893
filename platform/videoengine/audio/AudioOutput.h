// The sound device of the preview player: float stereo at 48 kHz. The player's audio thread is
// the only caller of an output.
#pragma once

#include <cstdint>
#include <memory>

namespace ve {

// How much mixed sound the sound server is asked to hold ahead of what is heard, µs.
constexpr int64_t kOutputQueueUs = 400000;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Queues `frames` interleaved stereo frames; blocks while the device's buffer is full. False when
    // the device failed (the player then runs on the wall clock).
    virtual bool write(const float* samples, int frames) = 0;
    // µs of queued sound not yet heard.
    virtual int64_t latency() = 0;
    // Drops the queued sound (pause, seek).
    virtual void flush() = 0;
};

// Opens the sound device through PulseAudio (also served by PipeWire); null when there is no
// sound server.
std::unique_ptr<AudioOutput> openPulseOutput();

// How players open their output; tests install a fake. Null restores PulseAudio.
using AudioOutputFactory = std::unique_ptr<AudioOutput> (*)();
void setAudioOutputFactory(AudioOutputFactory factory);
std::unique_ptr<AudioOutput> openAudioOutput();

} // namespace ve
