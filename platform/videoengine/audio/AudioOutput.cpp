#include "videoengine/audio/AudioOutput.h"

#include "videoengine/audio/QueuedSound.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/EngineShared.h"

#include <atomic>
#include <chrono>

#ifdef VE_HAVE_PULSE
#include <pulse/error.h>
#include <pulse/simple.h>
#endif

namespace ve {
namespace {

std::atomic<AudioOutputFactory> g_factory{nullptr};

#ifdef VE_HAVE_PULSE
class PulseOutput : public AudioOutput {
public:
    PulseOutput(pa_simple* stream, int64_t prebufferUs)
        : m_stream(stream), m_queue(prebufferUs, kServerTimingUs) {}
    ~PulseOutput() override { pa_simple_free(m_stream); }
    bool write(const float* samples, int frames) override {
        int error = 0;
        if (pa_simple_write(m_stream, samples, sizeof(float) * 2 * frames, &error) < 0) {
            log(LogLevel::Warning, "sound output failed: %s", pa_strerror(error));
            return false;
        }
        m_writtenFrames += frames;
        // In µs from the frames written so far, so that the sum does not drift with rounding.
        m_queue.wrote(m_writtenFrames * 1000000 / kMixerRate - m_queue.written(), nowUs());
        return true;
    }
    int64_t latency() override {
        int error = 0;
        const pa_usec_t us = pa_simple_get_latency(m_stream, &error);
        const int64_t reported = us == static_cast<pa_usec_t>(-1) ? 0 : static_cast<int64_t>(us);
        // The server's figure reads 0 at the start of a stream made long before its first sound
        // (QueuedSound.h): what cannot have been played yet is queued still.
        return m_queue.queued(reported, nowUs());
    }
    void flush() override {
        int error = 0;
        pa_simple_flush(m_stream, &error);
        m_writtenFrames = 0; // the queue is empty: the next write starts it again
        m_queue.flushed();
    }

private:
    static int64_t nowUs() {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The server's figure is its own after this long from the start of the sound (it updates its
    // timing about once a second).
    static constexpr int64_t kServerTimingUs = 3'000'000;
    pa_simple* m_stream;
    int64_t m_writtenFrames = 0; // written since the stream was made or last flushed
    StreamQueue m_queue;
};
#endif

} // namespace

std::unique_ptr<AudioOutput> openPulseOutput() {
#ifdef VE_HAVE_PULSE
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32LE;
    sampleFormat.rate = kMixerRate;
    sampleFormat.channels = kMixerChannels;
    // The server holds up to kOutputQueueUs of mixed sound, so the sound goes on through a stall of
    // the mixing thread that long (a busy machine, a clip's file opened as the play reaches it).
    // Pause and seek drop the queue (flush), so they still take effect at once; the clock follows
    // the sound heard, whatever the queue holds. Only a change of the volume while playing is heard
    // that much later. Playing starts once 100 ms are queued, as before the queue grew.
    const uint32_t bytesPerSecond = kMixerRate * kMixerChannels * sizeof(float);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(bytesPerSecond * (kOutputQueueUs / 1000) / 1000);
    attr.prebuf = bytesPerSecond / 10;
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Vantelo", PA_STREAM_PLAYBACK, nullptr, "Preview",
                                      &sampleFormat, nullptr, &attr, &error);
    if (!stream) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            log(LogLevel::Info, "no sound server (%s): preview runs silently", pa_strerror(error));
        return nullptr;
    }
    return std::make_unique<PulseOutput>(stream, int64_t(attr.prebuf) * 1000000 / bytesPerSecond);
#else
    return nullptr;
#endif
}

void setAudioOutputFactory(AudioOutputFactory factory) {
    g_factory.store(factory);
}

std::unique_ptr<AudioOutput> openAudioOutput() {
    if (AudioOutputFactory factory = g_factory.load())
        return factory();
    return openPulseOutput();
}

} // namespace ve
