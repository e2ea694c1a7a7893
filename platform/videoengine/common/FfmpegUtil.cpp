#include "videoengine/common/FfmpegUtil.h"

#include "videoengine/common/EngineLog.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>

namespace ve {

int openInputFile(const std::string& path, FormatPtr& out, bool findStreamInfo) {
    out.reset();
    routeFfmpegLog();
    if (path.empty())
        return AVERROR(ENOENT);
    AVDictionary* options = nullptr;
    // Enough for the stream parameters of ordinary files; keeps a folder import quick.
    av_dict_set(&options, "probesize", "2000000", 0);
    av_dict_set(&options, "analyzeduration", "2000000", 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "pattern_type", "none", 0);
    AVFormatContext* format = nullptr;
    const std::string url = "file:" + path;
    int ret = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (ret < 0)
        return ret;
    out.reset(format);
    if (findStreamInfo) {
        ret = avformat_find_stream_info(format, nullptr);
        if (ret < 0) {
            out.reset();
            return ret;
        }
    }
    return 0;
}

int openDecoder(const AVStream* stream, int threads, CodecPtr& out) {
    out.reset();
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return AVERROR_DECODER_NOT_FOUND;
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return AVERROR(ENOMEM);
    int ret = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (ret < 0)
        return ret;
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    ret = avcodec_open2(context.get(), codec, nullptr);
    if (ret < 0)
        return ret;
    out = std::move(context);
    return 0;
}

int findStream(AVFormatContext* format, AVMediaType type) {
    int best = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != type)
            continue;
        if (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        if (best < 0 || (stream->disposition & AV_DISPOSITION_DEFAULT))
            best = static_cast<int>(i);
        if (stream->disposition & AV_DISPOSITION_DEFAULT)
            break;
    }
    return best;
}

int streamRotation(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    int clockwise = static_cast<int>(std::lround(-counterClockwise)) % 360;
    if (clockwise < 0)
        clockwise += 360;
    // Only quarter turns are honoured; anything else is shown unrotated.
    return (clockwise % 90 == 0) ? clockwise : 0;
}

std::string ffmpegErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

} // namespace ve
