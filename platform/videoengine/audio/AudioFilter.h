// Play speed, noise suppression, equalizer and voice effect of one sound, applied by the mixer to
// the 48 kHz float stereo stream of an AudioSource: the filters through a libavfilter graph, a
// speed other than 1 through a tempo change that keeps the pitch (TempoStretch) after them.
// Neutral settings build nothing and the source's samples pass untouched.
#pragma once

#include "videoengine/audio/TempoStretch.h"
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
    double speed = 1;   // tempo factor (0.1 .. 10 in the program), pitch kept

    static AudioFilterSettings of(const AudioSettings& audio, double speed = 1) {
        return {audio.noiseLevel, audio.equalizer, audio.effect, speed > 0 ? speed : 1};
    }
    bool stretches() const; // a speed other than 1
    bool operator==(const AudioFilterSettings& other) const;
};

// The number of voice effects (indices 0 .. kVoiceEffects - 1; 0 is none).
constexpr int kVoiceEffects = 16;

// The libavfilter chain the settings build ("" when they set no filter; the speed builds none).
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
    // The source span the sound is cut to (µs): the filter is fed silence outside it, so that
    // neither the sound before a cut nor the sound after it reaches the clip through the
    // filter's windows. A change starts the filter over.
    void setCut(int64_t start, int64_t end);

    // Like AudioSource::read, with the settings applied: `frames` filtered frames for source time
    // `time` on. Consecutive reads stream; the source is read ahead by the filter's latency, which
    // is taken off again, so the filtered sound stays aligned with the unfiltered one. With a
    // speed, the source is opened at normal speed and each output frame covers speed source
    // frames.
    void read(AudioSource& source, int64_t time, int frames, float* out);

private:
    bool build();
    void release();
    void pull();
    void feedChunk(AudioSource& source, double inStep);
    // The filtered sound at the source's pace, `frames` frames from source time `time` on.
    void readPaced(AudioSource& source, double time, int frames, float* out);
    void readDirect(AudioSource& source, double time, int frames, float* out);
    void readCut(AudioSource& source, double time, int frames, float* out);

    AudioFilterSettings m_settings;
    std::string m_chain;
    bool m_failed = false;
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_src = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVFrame* m_frame = nullptr;
    int64_t m_fed = 0;    // frames sent into the graph since it was built
    int64_t m_drop = 0;   // output frames still to drop for the latency
    int64_t m_lead = 0;   // output frames the source is read ahead of a start (early filters)
    int64_t m_warmUp = 0; // output frames run and dropped before a start (pace filters)
    int64_t m_cutStart = INT64_MIN, m_cutEnd = INT64_MAX;
    double m_nextIn = 0;       // source µs of the next frame to feed
    double m_outTime = 0;      // source µs of the first frame in m_fifo
    std::vector<float> m_fifo; // filtered interleaved stereo not yet read
    std::vector<float> m_in;
    TempoStretch m_stretch;
    bool m_stretching = false; // a run of m_stretch is under way
    double m_stretchTime = 0;  // source µs of the next frame the run hands out
    double m_stretchIn = 0;    // source µs of the next frame it is fed
};

} // namespace ve
