// Noise suppression, equalizer and voice effect of one sound, applied by the mixer to the 48 kHz
// float stereo stream of an AudioSource through a libavfilter graph. Neutral settings build no
// graph and the source's samples pass untouched.
#pragma once

#include "videoengine/model/Model.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

namespace ve {

class AudioSource;

struct AudioFilterSettings {
    int32_t noiseLevel = 0; // 0 off .. 4
    Equalizer equalizer;
    int32_t effect = 0; // voice effect index, 0 none

    static AudioFilterSettings of(const AudioSettings& audio) {
        return {audio.noiseLevel, audio.equalizer, audio.effect};
    }
    bool neutral() const;
    bool operator==(const AudioFilterSettings& other) const;
};

// The number of voice effects (indices 0 .. kVoiceEffects - 1; 0 is none).
constexpr int kVoiceEffects = 16;

// The libavfilter chain the settings build ("" when neutral).
std::string audioFilterChain(const AudioFilterSettings& settings);

class AudioFilter {
public:
    AudioFilter() = default;
    ~AudioFilter();
    AudioFilter(const AudioFilter&) = delete;
    AudioFilter& operator=(const AudioFilter&) = delete;

    // Takes the settings of the next read; a change starts the filter over.
    void configure(const AudioFilterSettings& settings);
    // Forgets the filter's state (after a seek or a new source).
    void reset();

    // Like AudioSource::read, with the settings applied: `frames` filtered frames for source time
    // `time` on. Consecutive reads stream; the source is read ahead by the filter's latency, which
    // is taken off again, so the filtered sound stays aligned with the unfiltered one.
    void read(AudioSource& source, int64_t time, int frames, float* out);

private:
    bool build();
    void release();
    void pull();

    AudioFilterSettings m_settings;
    std::string m_chain;
    bool m_failed = false;
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_src = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVFrame* m_frame = nullptr;
    int64_t m_fed = 0;         // frames sent into the graph since it was built
    int64_t m_drop = 0;        // output frames still to drop for the latency
    double m_nextIn = 0;       // source µs of the next frame to feed
    double m_outTime = 0;      // source µs of the first frame in m_fifo
    std::vector<float> m_fifo; // filtered interleaved stereo not yet read
    std::vector<float> m_in;
};

} // namespace ve
