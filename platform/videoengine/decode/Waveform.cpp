/*
 * Decodes a file's audio from shortly before the asked range, keeps the loudest sample of each
 * time bucket, and turns those peaks into levels at the end. The loop takes frames from the
 * decoder and feeds it a packet whenever it runs dry, while a running clock in µs from the
 * stream's start decides which bucket a sample falls in. The output is zeroed once the arguments
 * pass and filled only on success, so a later failure leaves it silent.
 */
#include "videoengine/decode/Waveform.h"

#include "videoengine/VideoEngine.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/FfmpegUtil.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace ve {
namespace {

constexpr float kFloorDb = -60.0f;
constexpr float kTopLevel = 125.0f;
// Decoding starts this long before the first point (µs).
constexpr int64_t kPreRollUs = 500000;

} // namespace

// The negated test sends NaN to 0 too and keeps zero away from the logarithm. A peak of 0.1 is -20
// dB, which gives 125 × (1 - 20/60), about 83.3; 0.001 is -60 dB and gives 0, where the clamp
// holds anything quieter. Float audio can exceed 1.0 and then counts as full scale.
float peakToLevel(float peak) {
    if (!(peak > 0.0f))
        return 0.0f;
    const float db = 20.0f * std::log10(std::min(peak, 1.0f));
    return std::clamp(kTopLevel * (1.0f - db / kFloorDb), 0.0f, kTopLevel);
}

int computeAudioLevels(const std::string& path, int64_t start, int64_t timePerPoint, int count,
                       float* points) {
    if (!points || count <= 0 || timePerPoint <= 0 || start < 0)
        return VE_ERROR_INVALID_ARGUMENT;
    std::fill(points, points + count, 0.0f);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), ec))
        return VE_ERROR_OPEN_FILE;
    FormatPtr format;
    if (openInputFile(path, format) < 0)
        return VE_ERROR_OPEN_FILE;
    AVFormatContext* fmt = format.get();
    const int streamIndex = findStream(fmt, AVMEDIA_TYPE_AUDIO);
    if (streamIndex < 0)
        return VE_ERROR_OPEN_FILE;
    // Lets the demuxer drop the other streams' packets early. Some may still come through, hence
    // the stream check in the loop.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard = (static_cast<int>(i) == streamIndex) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* stream = fmt->streams[streamIndex];
    CodecPtr decoder;
    if (openDecoder(stream, 1, decoder) < 0)
        return VE_ERROR_DECODE;
    // Time stamps need not begin at 0: this offset is added to the seek target and taken off each
    // frame's stamp, so both sides count from the stream's start.
    const int64_t startTs = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (start > kPreRollUs) {
        // Decoding starts a little before the start: after a seek a decoder needs some frames to
        // fill its state (MP3's bit reservoir, AAC's overlap) before its samples are right. Samples
        // before the start are skipped below.
        const int64_t target = startTs + av_rescale_q(start - kPreRollUs, AV_TIME_BASE_Q, stream->time_base);
        // A failed seek is not an error: decoding then goes on from the demuxer's position, and
        // samples before the start are skipped.
        if (av_seek_frame(fmt, streamIndex, target, AVSEEK_FLAG_BACKWARD) >= 0)
            avcodec_flush_buffers(decoder.get());
    }

    // Samples are converted to interleaved floats with their own channel count: the peak over all
    // channels is taken, so channels in opposite phase do not cancel out as a mono mix would.
    SwrPtr swr;
    std::vector<float> samples;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return VE_ERROR_NO_MEMORY;
    std::vector<float> peaks(static_cast<size_t>(count), 0.0f);
    const int64_t end = start + timePerPoint * count; // µs, exclusive
    int64_t nextSampleTime = AV_NOPTS_VALUE;          // µs of the next sample, kept continuous
    bool draining = false;
    bool decodedAny = false;
    bool done = false;
    while (!done) {
        int ret = avcodec_receive_frame(decoder.get(), frame.get());
        if (ret == AVERROR(EAGAIN)) {
            if (draining)
                break;
            ret = av_read_frame(fmt, packet.get());
            if (ret < 0) {
                // An empty packet makes the decoder give out the frames it still holds; after them
                // it reports the end, which leaves the loop. A read error is treated like the end
                // of the file.
                avcodec_send_packet(decoder.get(), nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == streamIndex)
                avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            continue;
        }
        if (ret < 0)
            break;
        decodedAny = true;
        const int channels = frame->ch_layout.nb_channels;
        const int rate = frame->sample_rate;
        if (channels <= 0 || rate <= 0 || frame->nb_samples <= 0) {
            av_frame_unref(frame.get());
            continue;
        }
        // Built once, from the first usable frame. Input and output rates are equal, so only the
        // sample format changes.
        if (!swr) {
            SwrContext* context = nullptr;
            if (swr_alloc_set_opts2(&context, &frame->ch_layout, AV_SAMPLE_FMT_FLT, rate, &frame->ch_layout,
                                    static_cast<AVSampleFormat>(frame->format), rate, 0, nullptr) < 0 ||
                swr_init(context) < 0) {
                swr_free(&context);
                return VE_ERROR_DECODE;
            }
            swr.reset(context);
        }
        samples.resize(static_cast<size_t>(frame->nb_samples) * channels);
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(samples.data())};
        const int converted =
            swr_convert(swr.get(), outPlanes, frame->nb_samples,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        // The clock predicts where this frame starts. With 1,000,000 predicted, a stamp of
        // 1,020,000 is ignored as jitter, while 1,080,000 is over 50,000 away and is taken.
        int64_t frameTime = nextSampleTime;
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            const int64_t ts =
                av_rescale_q(frame->best_effort_timestamp - startTs, stream->time_base, AV_TIME_BASE_Q);
            // Follow the time stamps only across real gaps; small jitter would misplace samples.
            if (frameTime == AV_NOPTS_VALUE || std::llabs(ts - frameTime) > 50000)
                frameTime = ts;
        }
        if (frameTime == AV_NOPTS_VALUE)
            frameTime = 0;
        for (int i = 0; i < converted; ++i) {
            const int64_t t = frameTime + av_rescale(i, 1000000, rate);
            if (t >= end) {
                done = true;
                break;
            }
            if (t < start)
                continue;
            // The two checks above keep t within [start, end), so the index stays below count.
            // With start 1,000,000 and 20,000 per point, a sample at 1,045,000 goes to bucket 2.
            const int64_t bucket = (t - start) / timePerPoint;
            float peak = peaks[static_cast<size_t>(bucket)];
            const float* s = &samples[static_cast<size_t>(i) * channels];
            for (int c = 0; c < channels; ++c)
                peak = std::max(peak, std::fabs(s[c]));
            peaks[static_cast<size_t>(bucket)] = peak;
        }
        nextSampleTime = frameTime + av_rescale(frame->nb_samples, 1000000, rate);
        av_frame_unref(frame.get());
    }
    // Audio that decodes but has no samples in the range is still a success, with levels of 0.
    if (!decodedAny)
        return VE_ERROR_DECODE;
    for (int i = 0; i < count; ++i)
        points[i] = peakToLevel(peaks[static_cast<size_t>(i)]);
    return VE_RESULT_OK;
}

} // namespace ve
