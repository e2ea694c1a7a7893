#include "videoengine/decode/AudioSource.h"

#include "videoengine/common/EngineLog.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ve {
namespace {

// A read more than this far from where the last one ended seeks (source µs).
constexpr double kSeekTolerance = 5000;

// How far before the asked time a seek lands (µs). A decoder's first frame after a seek lacks
// what the frames before it carry into it (the overlap of AAC's and MP3's transforms, MP3's bit
// reservoir, Opus's pre-roll): it comes out silent or faded, and a clip whose cut starts in it
// would start late. Frames decoded from this much earlier are whole by the asked time and the
// ones before it are dropped.
constexpr int64_t kSeekPreroll = 100000;

} // namespace

std::unique_ptr<AudioSource> AudioSource::open(const std::string& path, double speed) {
    std::unique_ptr<AudioSource> source(new AudioSource());
    source->m_path = path;
    source->m_speed = speed > 0 ? speed : 1;
    if (openInputFile(path, source->m_format) < 0)
        return nullptr;
    AVFormatContext* fmt = source->m_format.get();
    source->m_stream = findStream(fmt, AVMEDIA_TYPE_AUDIO);
    if (source->m_stream < 0)
        return nullptr;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard =
            static_cast<int>(i) == source->m_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* stream = fmt->streams[source->m_stream];
    if (openDecoder(stream, 1, source->m_decoder) < 0)
        return nullptr;
    source->m_timeBase = stream->time_base;
    if (stream->codecpar->seek_preroll > 0 && stream->codecpar->sample_rate > 0)
        source->m_preroll =
            av_rescale(stream->codecpar->seek_preroll, 1000000, stream->codecpar->sample_rate);
    source->m_startTs = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    source->m_packet.reset(av_packet_alloc());
    source->m_frame.reset(av_frame_alloc());
    if (!source->m_packet || !source->m_frame)
        return nullptr;
    source->m_startTs = source->firstSampleTs(source->m_startTs);
    AVCodecContext* dec = source->m_decoder.get();
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout inLayout;
    if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(1, dec->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &dec->ch_layout);
    // Resampling to 48 kHz ÷ speed and playing at 48 kHz plays the sound at that speed.
    const int outRate = std::max(1, static_cast<int>(std::lround(kMixerRate / source->m_speed)));
    int ret = swr_alloc_set_opts2(&source->m_swr, &outLayout, AV_SAMPLE_FMT_FLT, outRate, &inLayout,
                                  dec->sample_fmt, dec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (ret < 0 || swr_init(source->m_swr) < 0)
        return nullptr;
    return source;
}

int64_t AudioSource::firstSampleTs(int64_t fallback) {
    // The sound's time 0 is its first sample as FFmpeg decodes the file. The stream's start time
    // is its first packet's, which lies before that sample where the container leaves the
    // encoder's delay to the decoder to drop (Opus in Matroska and WebM: the pre-skip, some 7 ms):
    // the first decoded frame's time, after that drop, is the one to count from. The read that
    // follows seeks (nothing is positioned yet), so what is decoded here is not kept.
    AVCodecContext* dec = m_decoder.get();
    int64_t ts = AV_NOPTS_VALUE;
    bool drained = false;
    for (int packets = 0; ts == AV_NOPTS_VALUE && packets < 64;) {
        const int ret = avcodec_receive_frame(dec, m_frame.get());
        if (ret == 0) {
            ts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp
                                                                  : m_frame->pts;
            av_frame_unref(m_frame.get());
            if (ts == AV_NOPTS_VALUE)
                break;
            continue;
        }
        if (ret != AVERROR(EAGAIN) || drained)
            break;
        if (av_read_frame(m_format.get(), m_packet.get()) < 0) {
            avcodec_send_packet(dec, nullptr);
            drained = true;
            continue;
        }
        if (m_packet->stream_index == m_stream) {
            avcodec_send_packet(dec, m_packet.get());
            ++packets;
        }
        av_packet_unref(m_packet.get());
    }
    avcodec_flush_buffers(dec);
    return ts != AV_NOPTS_VALUE ? ts : fallback;
}

AudioSource::~AudioSource() {
    swr_free(&m_swr);
}

bool AudioSource::seek(int64_t time) {
    const int64_t preroll = std::max<int64_t>(kSeekPreroll, m_preroll);
    // Not held at the start time: a time near the start must reach the packets before it.
    const int ret = seekSoundBefore(m_format.get(), m_stream,
                                    m_startTs + av_rescale_q(time - preroll, AV_TIME_BASE_Q, m_timeBase));
    avcodec_flush_buffers(m_decoder.get());
    swr_init(m_swr); // drops what the resampler held
    m_buffer.clear();
    m_bufferOffset = 0;
    m_positioned = false;
    m_ended = false;
    return ret >= 0;
}

bool AudioSource::decodeMore() {
    AVCodecContext* dec = m_decoder.get();
    for (;;) {
        int ret = avcodec_receive_frame(dec, m_frame.get());
        if (ret == 0) {
            const AVFrame* f = m_frame.get();
            if (!m_positioned) {
                int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
                m_bufferTime =
                    pts != AV_NOPTS_VALUE
                        ? static_cast<double>(av_rescale_q(pts - m_startTs, m_timeBase, AV_TIME_BASE_Q))
                        : 0.0;
                m_positioned = true;
            }
            const int capacity = swr_get_out_samples(m_swr, f->nb_samples);
            m_convert.resize(static_cast<size_t>(std::max(capacity, 0)) * 2);
            uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(m_convert.data())};
            const int got = swr_convert(m_swr, outPlanes, capacity,
                                        const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
            av_frame_unref(m_frame.get());
            if (got > 0)
                m_buffer.insert(m_buffer.end(), m_convert.begin(), m_convert.begin() + got * 2);
            return true;
        }
        if (ret == AVERROR_EOF || m_ended)
            return false;
        if (ret != AVERROR(EAGAIN))
            return false;
        ret = av_read_frame(m_format.get(), m_packet.get());
        if (ret < 0) {
            avcodec_send_packet(dec, nullptr);
            m_ended = true;
            continue;
        }
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(dec, m_packet.get());
        av_packet_unref(m_packet.get());
    }
}

void AudioSource::read(int64_t time, int frames, float* out) {
    std::memset(out, 0, sizeof(float) * 2 * frames);
    const double step = sampleDuration();
    const bool inPlace =
        m_positioned && std::fabs(static_cast<double>(time) - m_bufferTime) <= kSeekTolerance;
    if (!inPlace) {
        seek(time);
        // Decode up to the asked time and drop what lies before it.
        while (!m_positioned && decodeMore()) {
        }
        if (!m_positioned)
            return;
        for (;;) {
            const size_t available = m_buffer.size() / 2 - m_bufferOffset;
            const double skip = (static_cast<double>(time) - m_bufferTime) / step;
            if (skip <= 0)
                break;
            const size_t drop = std::min<size_t>(available, static_cast<size_t>(skip));
            m_bufferOffset += drop;
            m_bufferTime += drop * step;
            if (drop < available || !decodeMore())
                break;
        }
    }
    int written = 0;
    // The file starts after the asked time: silence first.
    if (m_bufferTime > time + step) {
        written = std::min(frames, static_cast<int>((m_bufferTime - time) / step));
    }
    while (written < frames) {
        size_t available = m_buffer.size() / 2 - m_bufferOffset;
        if (available == 0) {
            m_buffer.clear();
            m_bufferOffset = 0;
            if (!decodeMore())
                break;
            continue;
        }
        const size_t n = std::min<size_t>(available, static_cast<size_t>(frames - written));
        std::memcpy(out + written * 2, m_buffer.data() + m_bufferOffset * 2, n * 2 * sizeof(float));
        m_bufferOffset += n;
        m_bufferTime += n * step;
        written += static_cast<int>(n);
    }
    if (m_bufferOffset > kMixerRate) { // keep the buffer small
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + m_bufferOffset * 2);
        m_bufferOffset = 0;
    }
}

} // namespace ve
