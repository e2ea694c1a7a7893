/*
 * Opens a media file with FFmpeg and reports its streams, pictures and sound as plain values a
 * test can compare. Everything rests on decodeAll, which reads one stream from start to end and
 * hands each decoded frame with its time in seconds to a callback; the public functions differ in
 * what their callbacks keep. Pictures pass through toBgra before a pixel or frame index is read
 * from them. No state is kept between calls: each one opens the file anew and decodes the whole
 * stream, even for a single picture. A file that can't be opened gives empty or zero results
 * instead of an error.
 */
#include "support/OutputProbe.h"

#include "support/MediaFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <functional>

namespace vetest {

namespace {

// Owns the demuxer context for one scope. Closing also covers an open that got only halfway: when
// reading the stream information fails, the context is already there and the destructor frees it;
// when the open itself fails, the pointer is null and closing does nothing.
struct Input {
    AVFormatContext* format = nullptr;
    ~Input() { avformat_close_input(&format); }
    bool open(const std::string& path) {
        return avformat_open_input(&format, path.c_str(), nullptr, nullptr) == 0 &&
               avformat_find_stream_info(format, nullptr) >= 0;
    }
};

// Decodes every frame of the first stream of a type, calling back with the frame and its time.
bool decodeAll(const std::string& path, AVMediaType type,
               const std::function<void(AVFrame*, double)>& onFrame) {
    Input in;
    if (!in.open(path))
        return false;
    // FFmpeg picks the stream when a file has several of the type; probeOutput uses the same call,
    // so its codec data and its decoded counts concern the same stream.
    const int index = av_find_best_stream(in.format, type, -1, -1, nullptr, 0);
    if (index < 0)
        return false;
    AVStream* stream = in.format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, stream->codecpar);
    ctx->pkt_timebase = stream->time_base;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes out every frame the decoder has ready. The one AVFrame is reused, so a callback must
    // copy what it wants to keep before it returns.
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            const int64_t pts = frame->best_effort_timestamp;
            // A frame without a time is reported at 0; a callback that must tell the two apart
            // looks at best_effort_timestamp itself, as timedFrameIndices does.
            const double t = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(stream->time_base);
            onFrame(frame, t);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(in.format, packet) >= 0) {
        // Emptying the decoder after each accepted packet leaves it room for the next. A packet it
        // refuses is skipped and reading goes on, so a true result doesn't promise that every
        // picture was decoded.
        if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    // The null packet marks the end of the stream, and the decoder then gives up the frames it
    // held back for reordering. Without it the last pictures of a clip with B-frames would be
    // lost.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return true;
}

std::vector<uint8_t> toBgra(const AVFrame* frame) {
    // Room behind the last row: the scaler's fast converters write whole groups of pixels, and a
    // width that is not a multiple of 16 is overrun at its end. The vector keeps that room.
    const size_t size = size_t(frame->width) * frame->height * 4;
    std::vector<uint8_t> out(size + 64);
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // Samples tagged BT.709 are read as BT.709, as a player reads them (the scaler's default is
    // BT.601).
    if (sws && frame->colorspace == AVCOL_SPC_BT709) {
        const int* table = sws_getCoefficients(SWS_CS_ITU709);
        // The source range follows the frame's tag and the BGRA side is full range. Brightness 0
        // and contrast and saturation of 1 << 16 (1.0 in 16.16 fixed point) leave the values
        // unchanged.
        sws_setColorspaceDetails(sws, table, frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0, table, 1, 0,
                                 1 << 16, 1 << 16);
    }
    uint8_t* dst[] = {out.data()};
    const int stride[] = {frame->width * 4};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
    sws_freeContext(sws);
    // Cuts off the spare room, so callers get exactly width × height × 4 bytes with no padding
    // between rows.
    out.resize(size);
    return out;
}

} // namespace

OutputInfo probeOutput(const std::string& path) {
    OutputInfo info;
    Input in;
    if (!in.open(path))
        return info;
    info.opened = true;
    // The container counts in units of 1 / AV_TIME_BASE second; an unknown duration is negative
    // and becomes 0.
    info.duration = in.format->duration > 0 ? in.format->duration / double(AV_TIME_BASE) : 0;
    const int v = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int a = av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (v >= 0) {
        const AVStream* s = in.format->streams[v];
        info.hasVideo = true;
        info.videoCodec = avcodec_get_name(s->codecpar->codec_id);
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        info.videoTag = av_fourcc_make_string(tag, s->codecpar->codec_tag);
        info.width = s->codecpar->width;
        info.height = s->codecpar->height;
        const AVRational rate = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
        info.fps = av_q2d(rate);
    }
    if (a >= 0) {
        const AVStream* s = in.format->streams[a];
        info.hasAudio = true;
        info.audioCodec = avcodec_get_name(s->codecpar->codec_id);
        info.sampleRate = s->codecpar->sample_rate;
        info.channels = s->codecpar->ch_layout.nb_channels;
    }
    if (v >= 0) {
        // Start values beyond any real time, so the first frame replaces both; last still at -1
        // means nothing was decoded. The last picture's own length is added: 50 frames at 25 per
        // second run from 0 to 1.96 s, and 1.96 + 0.04 gives 2 s.
        double first = 1e18, last = -1;
        decodeAll(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame*, double t) {
            ++info.videoFrames;
            first = std::min(first, t);
            last = std::max(last, t);
        });
        if (info.fps > 0 && last >= 0)
            info.videoDuration = last - first + 1.0 / info.fps;
    }
    if (a >= 0) {
        int64_t samples = 0;
        int rate = 0;
        decodeAll(path, AVMEDIA_TYPE_AUDIO, [&](AVFrame* frame, double) {
            // nb_samples counts per channel, so the sum divided by the rate is seconds whatever
            // the number of channels.
            samples += frame->nb_samples;
            rate = frame->sample_rate;
        });
        if (rate > 0)
            info.audioDuration = double(samples) / rate;
    }
    return info;
}

std::vector<uint8_t> pictureAt(const std::string& path, double seconds, int& width, int& height) {
    std::vector<uint8_t> best;
    double bestTime = -1;
    decodeAll(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame* frame, double t) {
        // Keeps the latest picture that starts no later than the wanted second: at 25 frames per
        // second, 0.5 s gives the one from 0.48 s, not 0.52 s. The tolerance lets a picture at
        // exactly that time count despite rounding. When none qualifies, width and height stay as
        // the caller set them.
        if (t <= seconds + 1e-4 && t > bestTime) {
            bestTime = t;
            width = frame->width;
            height = frame->height;
            best = toBgra(frame);
        }
    });
    return best;
}

std::vector<uint8_t> firstPicture(const std::string& path, int& width, int& height) {
    std::vector<uint8_t> first;
    double firstTime = 1e18;
    decodeAll(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame* frame, double t) {
        if (t < firstTime) {
            firstTime = t;
            width = frame->width;
            height = frame->height;
            first = toBgra(frame);
        }
    });
    return first;
}

std::vector<uint8_t> lastPicture(const std::string& path, int& width, int& height) {
    // A time beyond the end of any clip makes every picture qualify, so the latest one remains.
    return pictureAt(path, 1e9, width, height);
}

std::vector<double> greysOfPictures(const std::string& path, int x, int y) {
    std::vector<std::pair<double, double>> timed;
    decodeAll(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame* frame, double t) {
        const std::vector<uint8_t> bgra = toBgra(frame);
        // The point isn't checked against the picture's size, so x and y must lie inside it.
        timed.emplace_back(t, greyAt(bgra, frame->width, x, y));
    });
    std::sort(timed.begin(), timed.end());
    std::vector<double> greys;
    for (const auto& [t, g] : timed)
        greys.push_back(g);
    return greys;
}

std::vector<int> frameIndicesOfPictures(const std::string& path) {
    std::vector<std::pair<double, int>> timed;
    decodeAll(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame* frame, double t) {
        const std::vector<uint8_t> bgra = toBgra(frame);
        timed.emplace_back(t, readFrameIndex(bgra.data(), frame->width, frame->height, frame->width * 4));
    });
    // Compares times only and is stable, so pictures with equal times stay in the order the
    // decoder gave them.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> indices;
    for (const auto& [t, index] : timed)
        indices.push_back(index);
    return indices;
}

std::vector<TimedIndex> timedFrameIndices(const std::string& path) {
    double start = 0;
    {
        Input in;
        if (!in.open(path))
            return {};
        const int index = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index < 0)
            return {};
        const AVStream* stream = in.format->streams[index];
        if (stream->start_time != AV_NOPTS_VALUE)
            start = stream->start_time * av_q2d(stream->time_base);
    }
    // Frames come out of the decoder in presentation order; one without a time (the last of an
    // MPEG program stream) follows the one before by the gap before that.
    std::vector<TimedIndex> timed;
    decodeAll(path, AVMEDIA_TYPE_VIDEO, [&](AVFrame* frame, double t) {
        const std::vector<uint8_t> bgra = toBgra(frame);
        double seconds = t - start;
        // After pictures at 0.48 and 0.52 s, one without a time is put at 0.56 s. With a single
        // picture before it there is no gap to repeat, and 0.04 s is used, one frame at 25 per
        // second.
        if (frame->best_effort_timestamp == AV_NOPTS_VALUE && !timed.empty())
            seconds = timed.back().seconds +
                      (timed.size() > 1 ? timed.back().seconds - timed[timed.size() - 2].seconds : 0.04);
        timed.push_back(
            {seconds, readFrameIndex(bgra.data(), frame->width, frame->height, frame->width * 4)});
    });
    return timed;
}

std::vector<float> soundSamples(const std::string& path, int& sampleRate) {
    std::vector<float> samples;
    decodeAll(path, AVMEDIA_TYPE_AUDIO, [&](AVFrame* frame, double) {
        sampleRate = frame->sample_rate;
        SwrContext* swr = nullptr;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        // Input and output rates are equal, so only the sample format and channel layout change,
        // and a converter made anew for each frame holds no samples back.
        swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_FLT, frame->sample_rate, &frame->ch_layout,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        // Only the first channel: a matrix that takes it alone.
        std::vector<double> matrix(size_t(frame->ch_layout.nb_channels), 0.0);
        matrix[0] = 1.0;
        // Must come before swr_init, which would otherwise build its own mix of all channels. For
        // stereo the matrix is {1, 0}: the left channel at full level, nothing of the right.
        swr_set_matrix(swr, matrix.data(), frame->ch_layout.nb_channels);
        swr_init(swr);
        const size_t at = samples.size();
        samples.resize(at + size_t(frame->nb_samples));
        uint8_t* out[] = {reinterpret_cast<uint8_t*>(samples.data() + at)};
        const int n = swr_convert(swr, out, frame->nb_samples,
                                  const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        // Shrinks to what was really converted; a failed conversion returns a negative number and
        // adds nothing.
        samples.resize(at + size_t(std::max(0, n)));
        swr_free(&swr);
    });
    return samples;
}

double soundLevel(const std::string& path, double from, double to) {
    int rate = 0;
    const std::vector<float> samples = soundSamples(path, rate);
    if (rate <= 0)
        return 0;
    // Seconds become sample positions counted from the first decoded sample: at 44100 Hz, 0.5 to 1
    // s covers samples 22050 to 44099. The end is held to the sound there is, and an empty span
    // gives 0, the same as silence.
    const size_t a = size_t(std::max(0.0, from * rate));
    const size_t b = std::min(samples.size(), size_t(std::max(0.0, to * rate)));
    if (b <= a)
        return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += double(samples[i]) * samples[i];
    // A steady sine of amplitude 0.5 gives about 0.354 (0.5 / √2), not 0.5.
    return std::sqrt(sum / double(b - a));
}

} // namespace vetest
