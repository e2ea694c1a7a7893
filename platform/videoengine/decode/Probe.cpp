#include "videoengine/decode/Probe.h"

#include "videoengine/VideoEngine.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/FfmpegUtil.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace ve {
namespace {

int64_t streamDurationUs(const AVStream* stream) {
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
        return 0;
    return av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q);
}

std::string longName(AVCodecID id) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
    return descriptor && descriptor->long_name ? descriptor->long_name : "";
}

bool isPictureDemuxer(const AVInputFormat* format) {
    const std::string name = format->name;
    return name == "image2" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0);
}

double rationalOrZero(AVRational r) {
    return (r.num > 0 && r.den > 0) ? av_q2d(r) : 0.0;
}

} // namespace

int probeMedia(const std::string& path, MediaInfo& info) {
    info = MediaInfo();
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::u8path(path), ec))
        return VE_ERROR_OPEN_FILE;
    FormatPtr format;
    int ret = openInputFile(path, format);
    if (ret < 0) {
        log(LogLevel::Info, "cannot open %s: %s", path.c_str(), ffmpegErrorText(ret).c_str());
        return VE_ERROR_OPEN_FILE;
    }
    AVFormatContext* fmt = format.get();
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO)
            ++info.audioStreams;
        else if (par->codec_type == AVMEDIA_TYPE_VIDEO &&
                 !(fmt->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            ++info.videoStreams;
    }

    const int videoIndex = findStream(fmt, AVMEDIA_TYPE_VIDEO);
    if (videoIndex >= 0) {
        const AVStream* stream = fmt->streams[videoIndex];
        const AVCodecParameters* par = stream->codecpar;
        if (par->width > 0 && par->height > 0) {
            info.hasVideo = true;
            info.videoCodec = avcodec_get_name(par->codec_id);
            info.videoCodecLong = longName(par->codec_id);
            info.rotation = streamRotation(stream);
            AVRational sar = par->sample_aspect_ratio;
            if (sar.num <= 0 || sar.den <= 0)
                sar = stream->sample_aspect_ratio;
            const double pixelAspect = (sar.num > 0 && sar.den > 0) ? av_q2d(sar) : 1.0;
            double aspect = pixelAspect * par->width / par->height;
            info.width = par->width;
            info.height = par->height;
            if (info.rotation == 90 || info.rotation == 270) {
                std::swap(info.width, info.height);
                aspect = 1.0 / aspect;
            }
            info.aspect = aspect;
            info.frameRate = rationalOrZero(stream->avg_frame_rate);
            if (info.frameRate <= 0)
                info.frameRate = rationalOrZero(stream->r_frame_rate);
            info.videoBitrate = par->bit_rate;
            info.videoDuration = streamDurationUs(stream);
            info.stillPicture = isPictureDemuxer(fmt->iformat);
        }
    }

    const int audioIndex = findStream(fmt, AVMEDIA_TYPE_AUDIO);
    if (audioIndex >= 0) {
        const AVStream* stream = fmt->streams[audioIndex];
        const AVCodecParameters* par = stream->codecpar;
        info.channels = par->ch_layout.nb_channels;
        info.sampleRate = par->sample_rate;
        if (info.channels > 0 && info.sampleRate > 0) {
            info.hasAudio = true;
            info.audioCodec = avcodec_get_name(par->codec_id);
            info.audioCodecLong = longName(par->codec_id);
            info.audioBitrate = par->bit_rate;
            info.audioDuration = streamDurationUs(stream);
        }
    }
    if (!info.hasVideo && !info.hasAudio)
        return VE_ERROR_OPEN_FILE;

    if (info.stillPicture) {
        // One frame: short enough for the import's picture rule (below 50,000 µs), never 0, so a
        // picture always probes as a valid media.
        const double fps = info.frameRate > 0 ? info.frameRate : 25.0;
        info.duration = info.videoDuration = static_cast<int64_t>(1000000.0 / fps + 0.5);
    } else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
        info.duration = fmt->duration;
    } else {
        info.duration = std::max(info.videoDuration, info.audioDuration);
    }
    // Containers such as Matroska carry only an overall bit rate: the picture gets what the sound
    // does not use.
    if (info.hasVideo && !info.stillPicture && info.videoBitrate <= 0 && fmt->bit_rate > 0)
        info.videoBitrate = std::max<int64_t>(0, fmt->bit_rate - info.audioBitrate);
    return VE_RESULT_OK;
}

} // namespace ve
