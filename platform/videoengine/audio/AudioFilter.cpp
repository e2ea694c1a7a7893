#include "videoengine/audio/AudioFilter.h"

#include "videoengine/audio/AudioMixer.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/decode/AudioSource.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace ve {
namespace {

// Voice effects by index. Pitch changes play the sound faster (asetrate) and stretch it back with
// atempo, so the filtered sound keeps its length and the mixer's timing; the few milliseconds by
// which their windows shift the sound are taken off with the tempo's (paceOffset). Echoes and reverbs are
// aecho taps whose tails grow no longer than the input while the stream goes on.
const char* const kVoiceEffectChains[kVoiceEffects] = {
    "",                                                              // 0 normal
    "asetrate=38400,aresample=48000,atempo=1.25",                    // 1 boy: pitch × 0.8
    "asetrate=64800,aresample=48000,atempo=0.740741",                // 2 girl: pitch × 1.35
    "asetrate=28800,aresample=48000,atempo=1.666667,lowpass=f=3000", // 3 monster: pitch × 0.6
    "asetrate=81600,aresample=48000,atempo=0.588235",                // 4 cartoon: pitch × 1.7
    "aecho=0.8:0.7:40|70|110:0.35|0.25|0.15",                        // 5 reverb
    "aecho=0.8:0.8:250:0.4",                                         // 6 echo
    "aecho=0.8:0.8:500:0.35",                                        // 7 echo 2
    "aecho=0.8:0.8:250|500:0.4|0.25",                                // 8 echo 3
    "aecho=0.8:0.9:1000:0.3",                                        // 9 echo 4
    "aecho=0.8:0.8:15|30:0.3|0.2",                                   // 10 room
    "flanger=delay=2:depth=4:regen=30:speed=1",                      // 11 dance
    "aecho=0.8:0.88:60|120:0.35|0.25,equalizer=f=3000:t=o:w=1:g=3",  // 12 KTV
    "flanger=delay=1:depth=2:regen=60:speed=0.5,highpass=f=300",     // 13 factory
    "aecho=0.8:0.9:120|240|360:0.4|0.3|0.2",                         // 14 arena
    "afreqshift=shift=-60,aphaser=type=s:speed=2:decay=0.5",         // 15 electric
};

// FFmpeg 5.1's afftdn hands out each sample half a 50 ms window after it took it in, at 48 kHz.
constexpr int64_t kNoiseSuppressorLatency = 1200;
constexpr int kChunk = 1024;
// Output frames a pace chain is run for before the asked time and thrown away: FFmpeg's tempo
// filter fades its first window in (half of its 2048 frames, some 20 ms), so what comes out from
// the asked time on is its steady output. (Not for the other filters: the noise suppressor would
// learn its noise floor from the silence fed before a cut.)
constexpr int64_t kWarmUp = 4096;

// Decimal text independent of the C locale (the program sets the user's locale).
std::string number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

// A graph of the chain between a 48 kHz float stereo source and sink; false when it cannot be built.
int buildGraph(const std::string& chain, AVFilterGraph*& graph, AVFilterContext*& src,
               AVFilterContext*& sink) {
    graph = avfilter_graph_alloc();
    if (!graph)
        return AVERROR(ENOMEM);
    graph->nb_threads = 1; // one graph per sound: no thread pool for each
    int ret = avfilter_graph_create_filter(
        &src, avfilter_get_by_name("abuffer"), "in",
        "sample_rate=48000:sample_fmt=flt:channel_layout=stereo:time_base=1/48000", nullptr, graph);
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                           nullptr, graph);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (ret >= 0 && outputs && inputs) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = src;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        // The mixer adds 48 kHz interleaved float stereo, whatever the chain did in between.
        const std::string description =
            chain + ",aformat=sample_fmts=flt:sample_rates=48000:channel_layouts=stereo";
        ret = avfilter_graph_parse_ptr(graph, description.c_str(), &inputs, &outputs, nullptr);
        if (ret >= 0)
            ret = avfilter_graph_config(graph, nullptr);
    } else if (ret >= 0) {
        ret = AVERROR(ENOMEM);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (ret < 0) {
        avfilter_graph_free(&graph);
        src = sink = nullptr;
    }
    return ret;
}

// Sends count interleaved stereo frames (none: the end of the stream) and appends what comes out.
bool filterFrames(AVFilterContext* src, AVFilterContext* sink, const float* data, int count, int64_t pts,
                  std::vector<float>& out) {
    int ret = 0;
    if (count > 0) {
        AVFrame* in = av_frame_alloc();
        if (!in)
            return false;
        in->format = AV_SAMPLE_FMT_FLT;
        in->sample_rate = AudioMixer::kSampleRate;
        in->nb_samples = count;
        in->pts = pts;
        av_channel_layout_default(&in->ch_layout, 2);
        ret = av_frame_get_buffer(in, 0);
        if (ret >= 0) {
            std::memcpy(in->data[0], data, static_cast<size_t>(count) * 2 * sizeof(float));
            ret = av_buffersrc_add_frame(src, in); // takes the frame's reference
        }
        av_frame_free(&in);
    } else {
        ret = av_buffersrc_add_frame(src, nullptr);
    }
    if (ret < 0)
        return false;
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return false;
    while (av_buffersink_get_frame(sink, frame) >= 0) {
        const float* samples = reinterpret_cast<const float*>(frame->data[0]);
        out.insert(out.end(), samples, samples + static_cast<size_t>(frame->nb_samples) * 2);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return true;
}

// The pitch voice effects speed the sound up and stretch it back with FFmpeg's tempo filter, which
// puts it together from overlapping windows whose placement moves the sound against its time. The
// other filters hand the direct sound through in its place.
std::string paceChain(const AudioFilterSettings& settings) {
    return settings.effect >= 1 && settings.effect <= 4 ? kVoiceEffectChains[settings.effect] : "";
}

// Frames by which a pace chain puts its sound late (negative: early), measured on short tone
// bursts: the mean distance of each burst's energy centre from its place.
double measureOffset(const std::string& chain) {
    constexpr int kRate = AudioMixer::kSampleRate;
    constexpr int kBursts = 12;
    const int burst = static_cast<int>(0.04 * kRate);
    const int spacing = static_cast<int>(0.4 * kRate);
    const int first = spacing;
    const int length = first + kBursts * spacing + spacing;
    std::vector<float> input(static_cast<size_t>(length) * 2, 0.0f);
    for (int k = 0; k < kBursts; ++k)
        for (int i = 0; i < burst; ++i) {
            const double fade = std::min({1.0, i / (0.005 * kRate), (burst - i) / (0.005 * kRate)});
            const float v = static_cast<float>(0.5 * fade * std::sin(2 * M_PI * 1000.0 * i / kRate));
            const size_t at = static_cast<size_t>(first + k * spacing + i) * 2;
            input[at] = input[at + 1] = v;
        }
    AVFilterGraph* graph = nullptr;
    AVFilterContext *src = nullptr, *sink = nullptr;
    if (buildGraph(chain, graph, src, sink) < 0)
        return 0;
    std::vector<float> output;
    bool ok = true;
    for (int done = 0; ok && done < length; done += kChunk) {
        const int n = std::min(kChunk, length - done);
        ok = filterFrames(src, sink, input.data() + static_cast<size_t>(done) * 2, n, done, output);
    }
    if (ok)
        ok = filterFrames(src, sink, nullptr, 0, length, output);
    avfilter_graph_free(&graph);
    if (!ok)
        return 0;
    double sum = 0;
    int counted = 0;
    for (int k = 1; k < kBursts; ++k) { // the first burst meets the filter's start
        const double ideal = first + k * spacing + burst / 2.0;
        const int64_t a = std::max<int64_t>(0, std::llround(ideal - spacing / 2.0));
        const int64_t b =
            std::min<int64_t>(static_cast<int64_t>(output.size() / 2), std::llround(ideal + spacing / 2.0));
        double energy = 0, moment = 0;
        for (int64_t i = a; i < b; ++i) {
            const double e = static_cast<double>(output[i * 2]) * output[i * 2];
            energy += e;
            moment += e * static_cast<double>(i);
        }
        if (energy <= 0)
            continue;
        sum += moment / energy - ideal;
        ++counted;
    }
    return counted > 0 ? sum / counted : 0;
}

// The offset of each pace chain, measured once per process.
double paceOffset(const std::string& chain) {
    static std::mutex mutex;
    static std::map<std::string, double> offsets;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = offsets.find(chain);
        if (found != offsets.end())
            return found->second;
    }
    const double offset = measureOffset(chain);
    std::lock_guard<std::mutex> lock(mutex);
    offsets.emplace(chain, offset);
    return offset;
}

} // namespace

bool AudioFilterSettings::stretches() const {
    return std::isfinite(speed) && speed > 0 && std::fabs(speed - 1) >= 1e-6;
}

bool AudioFilterSettings::operator==(const AudioFilterSettings& other) const {
    return noiseLevel == other.noiseLevel && effect == other.effect && speed == other.speed &&
           equalizer.frequencies == other.equalizer.frequencies && equalizer.gains == other.equalizer.gains;
}

std::string audioFilterChain(const AudioFilterSettings& settings) {
    std::string chain;
    auto add = [&chain](const std::string& filter) {
        if (!filter.empty())
            chain += (chain.empty() ? "" : ",") + filter;
    };
    // Each level takes 6 dB off the noise. The noise floor is tracked from the sound, starting
    // high enough for audible hiss (a floor below the real noise leaves it untouched).
    if (settings.noiseLevel > 0)
        add("afftdn=nr=" + std::to_string(6 * std::min(settings.noiseLevel, 4)) + ":nf=-25:tn=1");
    for (int i = 0; i < Equalizer::kBands; ++i) {
        const float gain = settings.equalizer.gains[i];
        if (gain == 0.0f || !std::isfinite(gain))
            continue;
        // Peaking bands one octave wide; kept below Nyquist, where the biquad would not be stable.
        const int f = std::clamp(settings.equalizer.frequencies[i], 10, AudioMixer::kSampleRate * 9 / 20);
        add("equalizer=f=" + std::to_string(f) + ":t=o:w=1:g=" + number(gain));
    }
    if (settings.effect > 0 && settings.effect < kVoiceEffects)
        add(kVoiceEffectChains[settings.effect]);
    return chain;
}

AudioFilter::~AudioFilter() {
    release();
    av_frame_free(&m_frame);
}

void AudioFilter::release() {
    avfilter_graph_free(&m_graph);
    m_src = m_sink = nullptr;
}

void AudioFilter::configure(const AudioFilterSettings& settings) {
    if (settings == m_settings)
        return;
    m_settings = settings;
    m_chain = audioFilterChain(settings);
    m_failed = false;
    reset();
}

void AudioFilter::reset() {
    release();
    m_fifo.clear();
    m_fed = 0;
    m_drop = 0;
    m_stretching = false;
}

void AudioFilter::setCut(int64_t start, int64_t end) {
    if (start == m_cutStart && end == m_cutEnd)
        return;
    m_cutStart = start;
    m_cutEnd = end;
    reset();
}

bool AudioFilter::build() {
    release();
    const int ret = buildGraph(m_chain, m_graph, m_src, m_sink);
    if (ret < 0) {
        log(LogLevel::Warning, "audio filter \"%s\" could not be built (%s); the sound plays unfiltered",
            m_chain.c_str(), ffmpegErrorText(ret).c_str());
        release();
        return false;
    }
    if (!m_frame)
        m_frame = av_frame_alloc();
    m_fed = 0;
    // Every filter's delay is taken off: the pace filters put the sound early or late by what was
    // measured of them. Late sound is dropped at the start; early sound is made up by feeding the
    // source from that much before the asked time.
    double late = m_settings.noiseLevel > 0 ? kNoiseSuppressorLatency : 0;
    const std::string pace = paceChain(m_settings);
    if (!pace.empty())
        late += paceOffset(pace);
    const int64_t frames = std::llround(late);
    m_drop = std::max<int64_t>(0, frames);
    m_lead = std::max<int64_t>(0, -frames);
    m_warmUp = pace.empty() ? 0 : kWarmUp;
    return m_frame != nullptr;
}

void AudioFilter::pull() {
    for (;;) {
        if (av_buffersink_get_frame(m_sink, m_frame) < 0)
            return;
        const float* data = reinterpret_cast<const float*>(m_frame->data[0]);
        const int64_t n = m_frame->nb_samples;
        const int64_t drop = std::min(m_drop, n);
        m_drop -= drop;
        m_fifo.insert(m_fifo.end(), data + drop * 2, data + n * 2);
        av_frame_unref(m_frame);
    }
}

// The next kChunk source frames from m_nextIn into m_in, silent outside the cut.
void AudioFilter::feedChunk(AudioSource& source, double inStep) {
    const double from = m_nextIn, to = m_nextIn + kChunk * inStep;
    if (to <= static_cast<double>(m_cutStart) || from >= static_cast<double>(m_cutEnd)) {
        std::fill(m_in.begin(), m_in.end(), 0.0f);
        return;
    }
    source.read(static_cast<int64_t>(std::llround(from)), kChunk, m_in.data());
    for (int i = 0; i < kChunk; ++i) {
        const double at = from + i * inStep;
        if (at < static_cast<double>(m_cutStart) || at >= static_cast<double>(m_cutEnd))
            m_in[static_cast<size_t>(i) * 2] = m_in[static_cast<size_t>(i) * 2 + 1] = 0.0f;
    }
}

// The source's frames from `time` on, silent outside the cut; the source is not read before it.
void AudioFilter::readCut(AudioSource& source, double time, int frames, float* out) {
    const double step = source.speed() * 1e6 / AudioMixer::kSampleRate;
    const auto outside = [&](int i) {
        const double at = time + i * step;
        return at < static_cast<double>(m_cutStart) || at >= static_cast<double>(m_cutEnd);
    };
    int first = 0;
    while (first < frames && outside(first))
        ++first;
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    if (first == frames)
        return;
    source.read(std::llround(time + first * step), frames - first, out + static_cast<size_t>(first) * 2);
    for (int i = first; i < frames; ++i)
        if (outside(i))
            out[static_cast<size_t>(i) * 2] = out[static_cast<size_t>(i) * 2 + 1] = 0.0f;
}

void AudioFilter::read(AudioSource& source, int64_t time, int frames, float* out) {
    if (!m_settings.stretches()) {
        readPaced(source, static_cast<double>(time), frames, out);
        return;
    }
    // The tempo change takes the filtered sound at its own pace and hands each source frame out
    // within a few ms of where the speed puts it. A read away from where the last one ended
    // starts it over there, centred on the asked time at once.
    const double inStep = source.speed() * 1e6 / AudioMixer::kSampleRate; // source µs per frame
    const double step = inStep * m_settings.speed;                        // source µs per frame read
    if (!m_stretching || std::fabs(static_cast<double>(time) - m_stretchTime) > step / 2) {
        m_stretch.start(m_settings.speed, AudioMixer::kSampleRate);
        m_stretchTime = static_cast<double>(time);
        m_stretchIn = m_stretchTime - m_stretch.lead() * inStep;
        m_stretching = true;
    }
    struct Feed {
        AudioFilter* filter;
        AudioSource* source;
        double step;
    } feed{this, &source, inStep};
    m_stretch.read(
        frames, out,
        [](void* context, float* to, int n) {
            Feed& f = *static_cast<Feed*>(context);
            f.filter->readPaced(*f.source, f.filter->m_stretchIn, n, to);
            f.filter->m_stretchIn += n * f.step;
        },
        &feed);
    m_stretchTime += frames * step;
}

// The source as it is: for a tempo change silent outside the cut, as the filters are fed it.
void AudioFilter::readDirect(AudioSource& source, double time, int frames, float* out) {
    if (m_settings.stretches())
        readCut(source, time, frames, out);
    else
        source.read(std::llround(time), frames, out);
}

void AudioFilter::readPaced(AudioSource& source, double time, int frames, float* out) {
    if (m_chain.empty() || m_failed) {
        readDirect(source, time, frames, out);
        return;
    }
    const double step = source.speed() * 1e6 / AudioMixer::kSampleRate; // source µs per frame
    // A read away from where the last one ended starts the filter over there.
    if (!m_graph || std::fabs(time - m_outTime) > step / 2) {
        if (!build()) {
            m_failed = true;
            readDirect(source, time, frames, out);
            return;
        }
        m_fifo.clear();
        m_nextIn = m_outTime = time;
        m_nextIn -= static_cast<double>(m_lead + m_warmUp) * step;
        m_drop += m_warmUp;
    }
    m_in.resize(static_cast<size_t>(kChunk) * 2);
    while (m_fifo.size() < static_cast<size_t>(frames) * 2) {
        feedChunk(source, step);
        m_nextIn += kChunk * step;
        AVFrame* in = av_frame_alloc();
        in->format = AV_SAMPLE_FMT_FLT;
        in->sample_rate = AudioMixer::kSampleRate;
        in->nb_samples = kChunk;
        in->pts = m_fed;
        av_channel_layout_default(&in->ch_layout, 2);
        int ret = av_frame_get_buffer(in, 0);
        if (ret >= 0) {
            std::memcpy(in->data[0], m_in.data(), m_in.size() * sizeof(float));
            ret = av_buffersrc_add_frame(m_src, in); // takes the frame's reference
        }
        av_frame_free(&in);
        if (ret < 0) {
            m_fifo.resize(static_cast<size_t>(frames) * 2, 0.0f); // silence rather than a stall
            break;
        }
        m_fed += kChunk;
        pull();
    }
    std::memcpy(out, m_fifo.data(), static_cast<size_t>(frames) * 2 * sizeof(float));
    m_fifo.erase(m_fifo.begin(), m_fifo.begin() + static_cast<ptrdiff_t>(frames) * 2);
    m_outTime += frames * step;
}

} // namespace ve
