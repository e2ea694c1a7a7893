#pragma once
// Where recorded sound comes from. The program captures the system's inputs through the sound
// server (or Qt Multimedia); tests set a backend of their own that feeds recorded PCM, so the recorder runs
// the same way without a sound card.
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace audiorec {

// Interleaved signed 16-bit samples.
struct PcmFormat {
    int sampleRate = 44100;
    int channels = 2;
};

// Receives captured blocks; called on whatever thread the stream delivers on.
using PcmSink = std::function<void(const int16_t* samples, int frames)>;

class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    virtual PcmFormat Format() const = 0;
    // Starts delivering to sink; false when the device cannot be opened.
    virtual bool Start(PcmSink sink) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Stops delivering; no call of the sink follows its return.
    virtual void Stop() = 0;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // Device names, in the order of their indexes.
    virtual QStringList Devices() = 0;
    // Device identifiers (the same order).
    virtual QStringList DeviceIds() { return Devices(); }
    virtual int DefaultDevice() = 0; // -1 without devices
    // A stream of the device close to wanted (the stream's Format tells what it gives); null
    // when the device does not exist.
    virtual std::unique_ptr<CaptureStream> Open(int index, const PcmFormat& wanted) = 0;
};

// The system's inputs: through the PulseAudio client library where the program was built with
// it (the list read anew at each query), else through Qt Multimedia (GUI thread).
std::shared_ptr<CaptureBackend> MakeSystemCaptureBackend();
std::shared_ptr<CaptureBackend> MakeQtCaptureBackend();
// Replaces the backend (null: back to the system's). Not while a recording runs.
void SetCaptureBackend(std::shared_ptr<CaptureBackend> backend);
CaptureBackend& CurrentCaptureBackend();

} // namespace audiorec
