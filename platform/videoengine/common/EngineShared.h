// What the engine's stages share: the mixer's sound format, exact frame times, and the owners of
// FFmpeg objects (a unique_ptr with the matching free call each).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <memory>

namespace ve {

// The mixer's sound, from the decoders through the mixer to the sound device and the encoders:
// interleaved float stereo at 48 kHz.
constexpr int kMixerRate = 48000;
constexpr int kMixerChannels = 2;

// A frame rate given as a number, as the exact fraction the encoder and the frame times use:
// whole rates as they are, the NTSC rates (23.976, 29.97, 59.94) as n × 1000 / 1001.
inline AVRational frameRateOf(double fps) {
    if (!(fps > 0) || !std::isfinite(fps))
        return {25, 1};
    const double ntsc = std::round(fps * 1.001);
    if (std::fabs(fps - std::round(fps)) > 1e-6 && std::fabs(fps - ntsc / 1.001) < 5e-4)
        return {int(ntsc) * 1000, 1001};
    const AVRational rate = av_d2q(fps, 1001000);
    return rate.num > 0 && rate.den > 0 ? rate : AVRational{25, 1};
}

// The time in µs of frame k at rate, rounded to the nearest µs (never drifting with k).
inline int64_t frameTimeUs(int64_t k, AVRational rate) {
    return av_rescale_rnd(k, int64_t(AV_TIME_BASE) * rate.den, rate.num, AV_ROUND_NEAR_INF);
}

// Closes an input and the guard that openInputFile gave it (FfmpegUtil.cpp); an output context is
// released by its owner before the pointer goes.
struct FormatCloser {
    void operator()(AVFormatContext* p) const;
};
struct CodecCloser {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsCloser {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct SwrCloser {
    void operator()(SwrContext* p) const { swr_free(&p); }
};
struct FifoCloser {
    void operator()(AVAudioFifo* p) const { av_audio_fifo_free(p); }
};
struct FilterGraphCloser {
    void operator()(AVFilterGraph* p) const { avfilter_graph_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;
using SwsPtr = std::unique_ptr<SwsContext, SwsCloser>;
using SwrPtr = std::unique_ptr<SwrContext, SwrCloser>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoCloser>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphCloser>;

} // namespace ve
