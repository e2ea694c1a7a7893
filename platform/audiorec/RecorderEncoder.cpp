/*
 * Turns interleaved 16-bit PCM into a compressed audio file with FFmpeg. Samples pass through a
 * resampler into a FIFO, which cuts them into frames of the size the codec wants; the encoder's
 * packets then go to the muxer. Open must succeed before Write can take samples, and Finish has to
 * follow the last Write, because it flushes each of these stages in turn and writes the trailer.
 * The stages share one codec context, one reused frame and packet, and a running sample count that
 * serves as the timestamp.
 */
#include "audiorec/RecorderEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace audiorec {

RecorderEncoder::~RecorderEncoder() {
    close();
}

// Works from any half-built state, since the FFmpeg free functions used without a check accept
// null and reset the pointer. That lets Open call it on each failure and the object be opened
// again.
void RecorderEncoder::close() {
    if (m_fmt) {
        // Freeing the format context does not close its output, so the file is closed first.
        if (m_fmt->pb)
            avio_closep(&m_fmt->pb);
        avformat_free_context(m_fmt);
        m_fmt = nullptr;
    }
    avcodec_free_context(&m_codec);
    swr_free(&m_swr);
    if (m_fifo) {
        av_audio_fifo_free(m_fifo);
        m_fifo = nullptr;
    }
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_headerWritten = false;
}

bool RecorderEncoder::Open(const std::string& path, const char* format, int bitRateK, int outRate,
                           int outChannels, int inRate, int inChannels) {
    close();
    if (outRate <= 0 || outChannels <= 0 || inRate <= 0 || inChannels <= 0)
        return false;
    m_inRate = inRate;
    m_pts = 0;
    if (avformat_alloc_output_context2(&m_fmt, nullptr, format, path.c_str()) < 0 || !m_fmt)
        return false;
    // The container decides the codec: its default audio encoder is taken.
    const AVCodec* codec = avcodec_find_encoder(m_fmt->oformat->audio_codec);
    if (!codec || !(m_codec = avcodec_alloc_context3(codec)))
        return close(), false;
    m_codec->sample_rate = outRate;
    av_channel_layout_default(&m_codec->ch_layout, outChannels);
    m_codec->bit_rate = int64_t(bitRateK) * 1000;
    // Takes the first sample format the encoder lists; the resampler is later set up to produce
    // exactly this one.
    m_codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // One tick is one output sample, so m_pts can simply count samples.
    m_codec->time_base = AVRational{1, outRate};
    // Such containers keep the codec's setup data in their header, so the flag must be set before
    // the codec is opened.
    if (m_fmt->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_codec, codec, nullptr) < 0)
        return close(), false;
    AVStream* st = avformat_new_stream(m_fmt, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, m_codec) < 0)
        return close(), false;
    // Only a wish: writing the header may choose another time base, which is why sendFrame
    // rescales each packet.
    st->time_base = m_codec->time_base;
    if (!(m_fmt->oformat->flags & AVFMT_NOFILE) && avio_open(&m_fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return close(), false;
    if (avformat_write_header(m_fmt, nullptr) < 0)
        return close(), false;
    m_headerWritten = true;

    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, inChannels);
    const int r = swr_alloc_set_opts2(&m_swr, &m_codec->ch_layout, m_codec->sample_fmt, outRate, &inLayout,
                                      AV_SAMPLE_FMT_S16, inRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (r < 0 || swr_init(m_swr) < 0)
        return close(), false;
    // Room for four frames to begin with, 4608 samples for a frame size of 1152; the FIFO grows
    // when a write needs more.
    m_fifo = av_audio_fifo_alloc(m_codec->sample_fmt, outChannels, std::max(1, m_codec->frame_size) * 4);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    return m_fifo && m_frame && m_packet ? true : (close(), false);
}

// An empty block succeeds as long as the encoder is open. The number of samples coming out differs
// from that going in when rates differ, and the resampler may keep some back for the next call.
bool RecorderEncoder::Write(const int16_t* samples, int frames) {
    if (!m_swr || frames <= 0)
        return m_swr != nullptr;
    const int outMax = swr_get_out_samples(m_swr, frames);
    uint8_t** out = nullptr;
    if (av_samples_alloc_array_and_samples(&out, nullptr, m_codec->ch_layout.nb_channels, std::max(1, outMax),
                                           m_codec->sample_fmt, 0) < 0)
        return false;
    // The input is interleaved, so one pointer covers all channels.
    const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(samples)};
    const int got = swr_convert(m_swr, out, outMax, in, frames);
    bool ok = got >= 0 && av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(out), got) == got;
    // The first pointer owns the sample memory of all planes, and the array of pointers is a
    // separate allocation.
    av_freep(&out[0]);
    av_freep(&out);
    return ok && encodeFifo(false);
}

// One frame may yield no packet or several, so packets are fetched until the encoder has no more.
// EAGAIN means it wants further input and EOF that it is drained; both are success. A null frame
// starts the draining.
bool RecorderEncoder::sendFrame(AVFrame* frame) {
    if (avcodec_send_frame(m_codec, frame) < 0)
        return false;
    for (;;) {
        const int r = avcodec_receive_packet(m_codec, m_packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_fmt->streams[0]->time_base);
        m_packet->stream_index = 0;
        if (av_interleaved_write_frame(m_fmt, m_packet) < 0)
            return false;
    }
}

// Without flush only full frames leave the FIFO. With a frame size of 1152 and 3000 samples
// stored, two frames go out at pts 0 and 1152, and 696 samples wait; flush sends them as a shorter
// last frame.
bool RecorderEncoder::encodeFifo(bool flush) {
    // A frame size of 0 means the codec takes any length, so 1024 is used.
    const int size = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
    while (av_audio_fifo_size(m_fifo) >= size || (flush && av_audio_fifo_size(m_fifo) > 0)) {
        const int n = std::min(size, av_audio_fifo_size(m_fifo));
        // The encoder may still hold a reference to the previous samples, so each round drops ours
        // and gets a new buffer.
        av_frame_unref(m_frame);
        m_frame->nb_samples = n;
        m_frame->format = m_codec->sample_fmt;
        m_frame->sample_rate = m_codec->sample_rate;
        if (av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout) < 0 ||
            av_frame_get_buffer(m_frame, 0) < 0)
            return false;
        if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->data), n) != n)
            return false;
        m_frame->pts = m_pts;
        m_pts += n;
        if (!sendFrame(m_frame))
            return false;
    }
    return true;
}

bool RecorderEncoder::Finish() {
    if (!m_fmt)
        return false;
    bool ok = m_swr != nullptr;
    if (ok) {
        // What the resampler still holds, then the partial last frame, then the encoder's delay.
        const int rest = swr_get_out_samples(m_swr, 0);
        if (rest > 0) {
            uint8_t** out = nullptr;
            if (av_samples_alloc_array_and_samples(&out, nullptr, m_codec->ch_layout.nb_channels, rest,
                                                   m_codec->sample_fmt, 0) >= 0) {
                // Null input makes the resampler give out its delayed samples.
                const int got = swr_convert(m_swr, out, rest, nullptr, 0);
                if (got > 0)
                    av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(out), got);
                av_freep(&out[0]);
                av_freep(&out);
            }
        }
        ok = encodeFifo(true) && sendFrame(nullptr);
    }
    if (m_headerWritten)
        ok = av_write_trailer(m_fmt) >= 0 && ok;
    close();
    return ok;
}

} // namespace audiorec
