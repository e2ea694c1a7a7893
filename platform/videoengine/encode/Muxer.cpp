#include "videoengine/encode/Muxer.h"

#include "videoengine/VideoEngine.h"
#include "videoengine/common/BgraConverter.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/FfmpegUtil.h"
#include "videoengine/common/YuvFromBgra.h"
#include "videoengine/encode/EncoderGif.h"
#include "videoengine/encode/OutputTemp.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace ve {

namespace {

// The pixel format an encoder gets: 4:2:0 when it takes it (what players expect), else its first.
AVPixelFormat pickPixelFormat(const AVCodec* codec) {
    if (!codec->pix_fmts)
        return AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_YUV420P)
            return *f;
    return codec->pix_fmts[0];
}

int pickSampleRate(const AVCodec* codec, int wanted) {
    if (!codec->supported_samplerates)
        return wanted;
    int best = codec->supported_samplerates[0];
    for (const int* r = codec->supported_samplerates; *r; ++r) {
        if (*r == wanted)
            return wanted;
        if (std::abs(*r - wanted) < std::abs(best - wanted))
            best = *r;
    }
    return best;
}

// Bands for the BGRA → YUV conversion: up to 4 for pictures of 640 × 360 or more, fewer on a small
// machine or when the encoder's threads are limited; small pictures are not worth a thread.
int conversionBands(int width, int height, int encoderThreads) {
    if (int64_t(width) * height < 640 * 360)
        return 1;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    int bands = std::clamp(cores / 2, 1, 4);
    if (encoderThreads > 0)
        bands = std::min(bands, encoderThreads);
    return bands;
}

// Holds the picture stream to its bit rate over every stretch of `window` seconds. Without it
// x264's and the MPEG family's average-rate control spend on detailed parts what still ones saved
// (a still start, then detail: 4.7 times the chosen rate), and libvpx's realtime mode misses the
// rate by as much even with a cap, so VP8/VP9 are set to a constant rate (they do not pad). The
// buffer is the window's worth of bits: the encoder may run ahead by what it holds (about 0.9 of
// it at the start), which is why a short export gets a shorter window.
void capVideoRate(AVCodecContext* video, const AVCodec* codec, double window) {
    if (window <= 0 || video->bit_rate <= 0)
        return;
    const std::string name = codec->name;
    int64_t buffer = std::llround(double(video->bit_rate) * window);
    if (codec->id == AV_CODEC_ID_MPEG1VIDEO) // its sequence header holds 10 bits of 16 kbit units
        buffer = std::min<int64_t>(buffer, 1023 * 16384);
    video->rc_max_rate = video->bit_rate;
    video->rc_buffer_size = int(std::min<int64_t>(buffer, INT_MAX));
    if (name == "libvpx" || name == "libvpx-vp9")
        video->rc_min_rate = video->bit_rate;
}

} // namespace

class MuxerPrivate {
public:
    EncoderSettings settings;
    std::string error;
    FormatPtr format; // an output context: freed with avformat_free_context below
    OutputTemp temp;  // what is written until it is whole; removed unless renamed to the target
    bool headerWritten = false;
    bool finished = false;
    int frameWidth = 0, frameHeight = 0;
    YuvMatrix matrix = YuvMatrix::Bt601;

    AVStream* videoStream = nullptr;
    CodecPtr video;
    SwsPtr scaler;
    std::unique_ptr<YuvBandConverter> yuv; // BGRA → 4:2:0 when the encoder takes 4:2:0
    FramePtr videoFrame{av_frame_alloc()};
    FramePtr source{av_frame_alloc()};
    FramePtr lentFrame{av_frame_alloc()}; // a caller's 4:2:0 frame taken by reference
    int64_t nextVideoPts = 0;
    bool videoTaken = false; // videoFrame (or the GIF mapper) holds a picture not yet encoded
    std::unique_ptr<EncoderGif> gif;

    AVStream* audioStream = nullptr;
    CodecPtr audio;
    SwrPtr resampler;
    FifoPtr fifo;
    FramePtr audioFrame{av_frame_alloc()};
    std::vector<uint8_t*> convertPlanes;
    std::vector<uint8_t> convertBuffer;
    int convertCapacity = 0;
    int64_t nextAudioPts = 0;

    PacketPtr packet{av_packet_alloc()};

    int systemError = 0; // errno of the output file's operation that failed

    int fail(int code, const std::string& text) {
        error = text;
        log(LogLevel::Error, "export: %s", text.c_str());
        return code;
    }
    // A failure of the output file itself: its errno (an FFmpeg result AVERROR(errno), or errno
    // itself when positive) is kept for the user's message (a full disk, a name too long).
    int failFile(int code, const std::string& text, int result) {
        const int err = result < 0 ? -result : result;
        if (err > 0 && err < 4096 && !systemError) // FFmpeg's own codes lie far beyond errno's
            systemError = err;
        return fail(code, text);
    }

    ~MuxerPrivate() {
        // Closes without a trailer: only reached when the export ended without finish().
        if (format) {
            if (format->pb && !(format->oformat->flags & AVFMT_NOFILE))
                avio_closep(&format->pb);
            avformat_free_context(format.release());
        }
    }

    int openVideo(const AVCodec* codec);
    int openAudio(const AVCodec* codec);
    int writePackets(AVCodecContext* codec, AVStream* stream, int failCode);
    int encodeVideo(AVFrame* frame);
    int encodeAudio(AVFrame* frame);
    int encodeFifo(bool last);
};

int MuxerPrivate::openVideo(const AVCodec* codec) {
    video.reset(avcodec_alloc_context3(codec));
    if (!video)
        return fail(VE_ERROR_ALLOC_MEM, "no memory for the video encoder");
    const bool isGifCodec = codec->id == AV_CODEC_ID_GIF;
    const AVRational rate = frameRateOf(settings.fps);
    video->width = frameWidth;
    video->height = frameHeight;
    video->framerate = rate;
    video->time_base = av_inv_q(rate);
    video->sample_aspect_ratio = {1, 1};
    video->pix_fmt = isGifCodec ? AV_PIX_FMT_PAL8 : pickPixelFormat(codec);
    video->thread_count = settings.threads;
    if (!isGifCodec) {
        video->bit_rate = int64_t(settings.videoKbps) * 1000;
        video->gop_size = std::max(1, int(settings.fps * 2 + 0.5));
        // The RGB → YUV conversion below uses this matrix in limited range; say so, so players
        // match it.
        const bool hd = matrix == YuvMatrix::Bt709;
        video->color_range = AVCOL_RANGE_MPEG;
        video->colorspace = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        video->color_primaries = hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
        video->color_trc = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
    }
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    const std::string name = codec->name;
    if (name == "libx264" || name == "libx265")
        av_dict_set(&options, "preset", "veryfast", 0);
    if (name == "libx265")
        av_dict_set(&options, "x265-params", "log-level=error", 0);
    if (name == "libvpx-vp9" || name == "libvpx") {
        // libvpx's default ("good", cpu-used 1) is far too slow for an editor's export.
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "row-mt", "1", 0);
    }
    if (name == "mpeg4" || name == "wmv2" || name == "flv" || name == "msmpeg4")
        video->mb_decision = FF_MB_DECISION_RD;
    if (!isGifCodec)
        capVideoRate(video.get(), codec, settings.rateWindowSeconds);
    if (!settings.profile.empty() && codec->priv_class &&
        av_opt_set(video->priv_data, "profile", settings.profile.c_str(), 0) < 0)
        log(LogLevel::Warning, "export: profile \"%s\" not taken by %s", settings.profile.c_str(),
            codec->name);
    int ret = avcodec_open2(video.get(), codec, &options);
    av_dict_free(&options);
    if (ret < 0)
        return fail(VE_ERROR_OPEN_VIDEO_ENCODER, std::string("cannot open the video encoder ") + codec->name +
                                                     ": " + ffmpegErrorText(ret));
    videoStream = avformat_new_stream(format.get(), nullptr);
    if (!videoStream)
        return fail(VE_ERROR_ALLOC_MEM, "no memory for the video stream");
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = rate;
    avcodec_parameters_from_context(videoStream->codecpar, video.get());
    const std::string container = format->oformat->name;
    if (codec->id == AV_CODEC_ID_HEVC && (container == "mp4" || container == "mov"))
        videoStream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1'); // the tag Apple's players require
    if (settings.rotation % 360 != 0) {
        // Players turn the picture by the display matrix, as they did the source's.
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(videoStream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9));
        if (matrix)
            av_display_rotation_set(matrix, double(settings.rotation));
    }

    if (isGifCodec) {
        gif = std::make_unique<EncoderGif>(frameWidth, frameHeight, rate.num, rate.den);
        return 0;
    }
    // Its buffer is made by the first BGRA picture: an export whose pictures are all drawn as
    // 4:2:0 frames of their own (lent, not copied) never needs it.
    videoFrame->format = video->pix_fmt;
    videoFrame->width = frameWidth;
    videoFrame->height = frameHeight;
    if (video->pix_fmt == AV_PIX_FMT_YUV420P) {
        // No general scaler needed. A large picture is converted in bands on a few threads: on the
        // encoder's thread a whole 1080p pass would hold back the encoder's intake.
        yuv = std::make_unique<YuvBandConverter>(conversionBands(frameWidth, frameHeight, settings.threads));
        return 0;
    }
    SwsContext* sws = sws_alloc_context();
    if (!sws)
        return fail(VE_ERROR_ALLOC_MEM, "no memory for the colour converter");
    scaler.reset(sws);
    av_opt_set_int(sws, "srcw", frameWidth, 0);
    av_opt_set_int(sws, "srch", frameHeight, 0);
    av_opt_set_int(sws, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(sws, "dstw", frameWidth, 0);
    av_opt_set_int(sws, "dsth", frameHeight, 0);
    av_opt_set_int(sws, "dst_format", video->pix_fmt, 0);
    av_opt_set_int(sws, "sws_flags", SWS_BILINEAR, 0);
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    av_opt_set_int(sws, "threads", settings.threads > 0 ? settings.threads : cores, 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0)
        return fail(VE_ERROR_OPEN_VIDEO_ENCODER, "no colour conversion to the encoder's pixel format");
    // Into YUV with the tagged matrix in limited range (the RGB side's table is not used).
    const int* table = sws_getCoefficients(swsMatrix(matrix));
    sws_setColorspaceDetails(sws, table, 1, table, 0, 0, 1 << 16, 1 << 16);
    return 0;
}

int MuxerPrivate::openAudio(const AVCodec* codec) {
    audio.reset(avcodec_alloc_context3(codec));
    if (!audio)
        return fail(VE_ERROR_ALLOC_MEM, "no memory for the audio encoder");
    audio->sample_rate = pickSampleRate(codec, settings.sampleRate);
    audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&audio->ch_layout, settings.channels);
    audio->bit_rate = int64_t(settings.audioKbps) * 1000;
    audio->time_base = {1, audio->sample_rate};
    audio->thread_count = settings.threads;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(audio.get(), codec, nullptr);
    if (ret < 0)
        return fail(VE_ERROR_OPEN_AUDIO_ENCODER, std::string("cannot open the audio encoder ") + codec->name +
                                                     ": " + ffmpegErrorText(ret));
    audioStream = avformat_new_stream(format.get(), nullptr);
    if (!audioStream)
        return fail(VE_ERROR_ALLOC_MEM, "no memory for the audio stream");
    audioStream->time_base = audio->time_base;
    avcodec_parameters_from_context(audioStream->codecpar, audio.get());

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swr = nullptr;
    ret = swr_alloc_set_opts2(&swr, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &stereo,
                              AV_SAMPLE_FMT_FLT, kMixerRate, 0, nullptr);
    resampler.reset(swr);
    if (ret < 0 || swr_init(swr) < 0)
        return fail(VE_ERROR_OPEN_AUDIO_ENCODER, "no sound conversion to the encoder's format");
    fifo.reset(av_audio_fifo_alloc(audio->sample_fmt, audio->ch_layout.nb_channels, 4096));
    if (!fifo)
        return fail(VE_ERROR_ALLOC_MEM, "no memory for the sound queue");
    return 0;
}

int MuxerPrivate::writePackets(AVCodecContext* codec, AVStream* stream, int failCode) {
    for (;;) {
        int ret = avcodec_receive_packet(codec, packet.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0)
            return fail(failCode, std::string("encoding failed: ") + ffmpegErrorText(ret));
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        ret = av_interleaved_write_frame(format.get(), packet.get());
        if (ret >= 0 && format->pb && format->pb->error < 0)
            ret = format->pb->error;
        if (ret < 0)
            return failFile(VE_ERROR_WRITE_FRAME,
                            "cannot write to " + settings.path + ": " + ffmpegErrorText(ret), ret);
    }
}

int MuxerPrivate::encodeVideo(AVFrame* frame) {
    int ret = avcodec_send_frame(video.get(), frame);
    if (ret < 0 && ret != AVERROR_EOF)
        return fail(VE_ERROR_ENCODE_VIDEO, std::string("video encoding failed: ") + ffmpegErrorText(ret));
    return writePackets(video.get(), videoStream, VE_ERROR_ENCODE_VIDEO);
}

int MuxerPrivate::encodeAudio(AVFrame* frame) {
    int ret = avcodec_send_frame(audio.get(), frame);
    if (ret < 0 && ret != AVERROR_EOF)
        return fail(VE_ERROR_ENCODE_AUDIO, std::string("audio encoding failed: ") + ffmpegErrorText(ret));
    return writePackets(audio.get(), audioStream, VE_ERROR_ENCODE_AUDIO);
}

// Encodes whole encoder frames from the queue; with last, also the rest as a shorter frame.
int MuxerPrivate::encodeFifo(bool last) {
    const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
    while (av_audio_fifo_size(fifo.get()) >= frameSize || (last && av_audio_fifo_size(fifo.get()) > 0)) {
        const int n = std::min(frameSize, av_audio_fifo_size(fifo.get()));
        // One buffer of a whole encoder frame, used again for the next frame unless the encoder
        // still holds it.
        if (!audioFrame->buf[0] || !av_frame_is_writable(audioFrame.get())) {
            av_frame_unref(audioFrame.get());
            audioFrame->nb_samples = frameSize;
            audioFrame->format = audio->sample_fmt;
            audioFrame->sample_rate = audio->sample_rate;
            av_channel_layout_copy(&audioFrame->ch_layout, &audio->ch_layout);
            if (av_frame_get_buffer(audioFrame.get(), 0) < 0)
                return fail(VE_ERROR_ALLOC_MEM, "no memory for a sound frame");
        }
        audioFrame->nb_samples = n;
        av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(audioFrame->data), n);
        audioFrame->pts = nextAudioPts;
        nextAudioPts += n;
        if (int code = encodeAudio(audioFrame.get()))
            return code;
    }
    return 0;
}

Muxer::Muxer() : d(std::make_unique<MuxerPrivate>()) {}
Muxer::~Muxer() = default;

int Muxer::open(const EncoderSettings& settings, bool video, bool audio) {
    routeFfmpegLog();
    d->settings = settings;
    const Borders& b = settings.borders;
    d->frameWidth = makeEven(settings.width + b.left + b.right);
    d->frameHeight = makeEven(settings.height + b.top + b.bottom);
    d->matrix = yuvMatrixForHeight(d->frameHeight);
    const AVOutputFormat* oformat = outputFormatFor(settings.path);
    if (!oformat)
        return d->fail(VE_ERROR_CREATE_OUTPUT_FILE, "no container for the file name " + settings.path);
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, oformat, nullptr, nullptr) < 0 || !context)
        return d->fail(VE_ERROR_ALLOC_MEM, "no memory for the output file");
    d->format.reset(context);

    if (video) {
        // No codec set: the one the codec table gives the extension, else the container's own.
        const std::string name =
            settings.videoCodec.empty() ? defaultVideoCodecFor(settings.path) : settings.videoCodec;
        const AVCodec* codec =
            name.empty() ? avcodec_find_encoder(oformat->video_codec) : findVideoEncoder(name);
        if (!codec)
            return d->fail(VE_ERROR_OPEN_VIDEO_ENCODER, "no video encoder \"" + settings.videoCodec + "\"");
        if (avformat_query_codec(oformat, codec->id, FF_COMPLIANCE_NORMAL) == 0)
            return d->fail(VE_ERROR_OPEN_VIDEO_ENCODER,
                           std::string("a ") + oformat->name + " file cannot hold " + codec->name);
        if (int code = d->openVideo(codec))
            return code;
    }
    if (audio) {
        const std::string name =
            settings.audioCodec.empty() ? defaultAudioCodecFor(settings.path) : settings.audioCodec;
        const AVCodec* codec =
            name.empty() ? avcodec_find_encoder(oformat->audio_codec) : findAudioEncoder(name);
        if (!codec)
            return d->fail(VE_ERROR_OPEN_AUDIO_ENCODER, "no audio encoder \"" + settings.audioCodec + "\"");
        if (avformat_query_codec(oformat, codec->id, FF_COMPLIANCE_NORMAL) == 0)
            return d->fail(VE_ERROR_OPEN_AUDIO_ENCODER,
                           std::string("a ") + oformat->name + " file cannot hold " + codec->name);
        if (int code = d->openAudio(codec))
            return code;
    }
    if (!d->videoStream && !d->audioStream)
        return d->fail(VE_ERROR_CREATE_OUTPUT_FILE, "nothing to write into " + settings.path);

    if (!(oformat->flags & AVFMT_NOFILE)) {
        // Written under a temporary name beside the target, renamed only once whole.
        if (!d->temp.create(settings.path))
            return d->failFile(VE_ERROR_CREATE_OUTPUT_FILE,
                               "cannot create " + settings.path + ": " + d->temp.error(),
                               d->temp.errorNumber());
        // The path is a plain file name: no protocol prefix is interpreted.
        const std::string url = "file:" + d->temp.path();
        int ret = avio_open(&context->pb, url.c_str(), AVIO_FLAG_WRITE);
        if (ret < 0)
            return d->failFile(VE_ERROR_CREATE_OUTPUT_FILE,
                               "cannot create " + settings.path + ": " + ffmpegErrorText(ret), ret);
    }
    int ret = avformat_write_header(context, nullptr);
    if (ret < 0 && context->pb && context->pb->error < 0) // the file opened but takes no bytes (full disk)
        return d->failFile(VE_ERROR_WRITE_FRAME,
                           "cannot write to " + settings.path + ": " + ffmpegErrorText(ret), ret);
    if (ret < 0)
        return d->fail(VE_ERROR_CREATE_OUTPUT_FILE,
                       "cannot write the header of " + settings.path + ": " + ffmpegErrorText(ret));
    d->headerWritten = true;
    // A full disk shows only when bytes are written. Some muxers write nothing until the first
    // packet (GIF waits for its palette, which takes a whole pass over the export): write one
    // byte now and go back, so the fault comes before the work.
    if (AVIOContext* pb = context->pb) {
        const bool probe = avio_tell(pb) == 0 && (pb->seekable & AVIO_SEEKABLE_NORMAL);
        if (probe)
            avio_w8(pb, 0);
        avio_flush(pb);
        if (pb->error < 0)
            return d->failFile(VE_ERROR_WRITE_FRAME,
                               "cannot write to " + settings.path + ": " + ffmpegErrorText(pb->error),
                               pb->error);
        if (probe && avio_seek(pb, 0, SEEK_SET) < 0)
            return d->fail(VE_ERROR_WRITE_FRAME, "cannot write to " + settings.path);
    }
    return 0;
}

int Muxer::frameWidth() const {
    return d->frameWidth;
}
int Muxer::frameHeight() const {
    return d->frameHeight;
}
bool Muxer::isGif() const {
    return d->gif != nullptr;
}

int Muxer::paletteFrame(const uint8_t* bgra, int stride) {
    int ret = d->gif ? d->gif->addStatistics(bgra, stride) : AVERROR(EINVAL);
    if (ret < 0)
        return d->fail(VE_ERROR_ENCODE_VIDEO, "palette statistics failed: " + ffmpegErrorText(ret));
    return 0;
}

int Muxer::endPalette() {
    int ret = d->gif ? d->gif->endStatistics() : AVERROR(EINVAL);
    if (ret < 0)
        return d->fail(VE_ERROR_ENCODE_VIDEO, "palette failed: " + ffmpegErrorText(ret));
    return 0;
}

int Muxer::writeVideo(const uint8_t* bgra, int stride) {
    if (int code = takeVideo(bgra, stride))
        return code;
    return encodeTakenVideo();
}

int Muxer::takeVideo(const uint8_t* bgra, int stride) {
    if (!d->video)
        return 0;
    if (d->gif) {
        // The palette mapper copies the picture.
        const int ret = d->gif->mapPush(bgra, stride);
        if (ret < 0)
            return d->fail(VE_ERROR_ENCODE_VIDEO, "palette mapping failed: " + ffmpegErrorText(ret));
        d->videoTaken = true;
        return 0;
    }
    // The encoder may still hold the previous frame's buffer: write into a fresh one then.
    const int made = d->videoFrame->buf[0] ? av_frame_make_writable(d->videoFrame.get())
                                           : av_frame_get_buffer(d->videoFrame.get(), 0);
    if (made < 0)
        return d->fail(VE_ERROR_ALLOC_MEM, "no memory for a video frame");
    if (d->yuv) {
        d->yuv->convert(bgra, stride, d->frameWidth, d->frameHeight, d->videoFrame->data,
                        d->videoFrame->linesize, d->matrix);
        d->videoTaken = true;
        return 0;
    }
    // The picture is lent to the converter as a counted buffer that frees nothing: a frame
    // without a buffer would be copied whole (a fresh 8 MB at 1080p, page faults and all) by the
    // reference the converter takes of its input.
    AVFrame* src = d->source.get();
    src->format = AV_PIX_FMT_BGRA;
    src->width = d->frameWidth;
    src->height = d->frameHeight;
    src->data[0] = const_cast<uint8_t*>(bgra);
    src->linesize[0] = stride;
    src->buf[0] = av_buffer_create(
        const_cast<uint8_t*>(bgra), size_t(stride) * size_t(d->frameHeight), [](void*, uint8_t*) {}, nullptr,
        AV_BUFFER_FLAG_READONLY);
    if (!src->buf[0]) {
        src->data[0] = nullptr;
        return d->fail(VE_ERROR_ALLOC_MEM, "no memory for a video frame");
    }
    int ret = sws_scale_frame(d->scaler.get(), d->videoFrame.get(), src);
    av_buffer_unref(&src->buf[0]);
    src->data[0] = nullptr;
    if (ret < 0)
        return d->fail(VE_ERROR_ENCODE_VIDEO, "colour conversion failed: " + ffmpegErrorText(ret));
    d->videoTaken = true;
    return 0;
}

YuvMatrix Muxer::yuvMatrix() const {
    return d->matrix;
}

bool Muxer::takesYuv420() const {
    return d->video && !d->gif && d->yuv;
}

int Muxer::takeVideoFrame(const AVFrame* frame) {
    if (!takesYuv420())
        return d->fail(VE_ERROR_ENCODE_VIDEO, "the encoder takes no 4:2:0 pictures");
    if (!frame || frame->format != AV_PIX_FMT_YUV420P || frame->width != d->frameWidth ||
        frame->height != d->frameHeight)
        return d->fail(VE_ERROR_ENCODE_VIDEO, "a 4:2:0 picture of the wrong size or kind");
    if (!d->lentFrame)
        return d->fail(VE_ERROR_ALLOC_MEM, "no memory for a video frame");
    av_frame_unref(d->lentFrame.get());
    if (av_frame_ref(d->lentFrame.get(), frame) < 0)
        return d->fail(VE_ERROR_ALLOC_MEM, "no memory for a video frame");
    d->videoTaken = true;
    return 0;
}

int Muxer::encodeTakenVideo() {
    if (!d->video || !d->videoTaken)
        return 0;
    d->videoTaken = false;
    if (d->gif) {
        for (;;) {
            av_frame_unref(d->videoFrame.get());
            const int ret = d->gif->mapPull(d->videoFrame.get());
            if (ret == AVERROR(EAGAIN))
                return 0;
            if (ret < 0)
                return d->fail(VE_ERROR_ENCODE_VIDEO, "palette mapping failed: " + ffmpegErrorText(ret));
            d->videoFrame->pts = d->nextVideoPts++;
            if (int code = d->encodeVideo(d->videoFrame.get()))
                return code;
        }
    }
    if (d->lentFrame && d->lentFrame->buf[0]) {
        d->lentFrame->pts = d->nextVideoPts++;
        const int code = d->encodeVideo(d->lentFrame.get());
        av_frame_unref(d->lentFrame.get()); // the caller's to draw into again
        return code;
    }
    d->videoFrame->pts = d->nextVideoPts++;
    return d->encodeVideo(d->videoFrame.get());
}

int Muxer::writeAudio(const float* stereo48k, int frames) {
    if (!d->audio || frames <= 0)
        return 0;
    const int capacity = swr_get_out_samples(d->resampler.get(), frames);
    if (capacity > d->convertCapacity) {
        const int channels = d->audio->ch_layout.nb_channels;
        const int planes = av_sample_fmt_is_planar(d->audio->sample_fmt) ? channels : 1;
        int lineSize = 0;
        const int bytes = av_samples_get_buffer_size(&lineSize, channels, capacity, d->audio->sample_fmt, 0);
        if (bytes < 0)
            return d->fail(VE_ERROR_ALLOC_MEM, "sound buffer size");
        d->convertBuffer.assign(size_t(bytes), 0);
        d->convertPlanes.assign(size_t(planes), nullptr);
        av_samples_fill_arrays(d->convertPlanes.data(), &lineSize, d->convertBuffer.data(), channels,
                               capacity, d->audio->sample_fmt, 0);
        d->convertCapacity = capacity;
    }
    const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(stereo48k)};
    const int converted =
        swr_convert(d->resampler.get(), d->convertPlanes.data(), d->convertCapacity, in, frames);
    if (converted < 0)
        return d->fail(VE_ERROR_ENCODE_AUDIO, "sound conversion failed");
    if (converted > 0 && av_audio_fifo_write(d->fifo.get(), reinterpret_cast<void**>(d->convertPlanes.data()),
                                             converted) < converted)
        return d->fail(VE_ERROR_ALLOC_MEM, "no memory for the sound queue");
    return d->encodeFifo(false);
}

int Muxer::finish(bool drain) {
    if (d->finished || !d->format)
        return 0;
    d->finished = true;
    int code = 0;
    if (drain && d->video) {
        if (d->gif) {
            int ret = d->gif->mapEnd();
            while (ret >= 0 && !code) {
                av_frame_unref(d->videoFrame.get());
                ret = d->gif->mapPull(d->videoFrame.get());
                if (ret >= 0) {
                    d->videoFrame->pts = d->nextVideoPts++;
                    code = d->encodeVideo(d->videoFrame.get());
                }
            }
        }
        if (!code)
            code = d->encodeVideo(nullptr);
    }
    if (drain && d->audio && !code) {
        // What the resampler still holds, then the last shorter frame, then the encoder's delay.
        const int capacity = d->convertCapacity;
        if (capacity > 0) {
            const int rest = swr_convert(d->resampler.get(), d->convertPlanes.data(), capacity, nullptr, 0);
            if (rest > 0)
                av_audio_fifo_write(d->fifo.get(), reinterpret_cast<void**>(d->convertPlanes.data()), rest);
        }
        code = d->encodeFifo(true);
        if (!code)
            code = d->encodeAudio(nullptr);
    }
    AVFormatContext* context = d->format.get();
    if (d->headerWritten) {
        int ret = av_write_trailer(context);
        if (ret >= 0 && context->pb && context->pb->error < 0)
            ret = context->pb->error;
        if (ret < 0 && !code)
            code = d->failFile(VE_ERROR_WRITE_FRAME,
                               "cannot finish " + d->settings.path + ": " + ffmpegErrorText(ret), ret);
    }
    if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) {
        int ret = avio_closep(&context->pb);
        if (ret < 0 && !code)
            code = d->failFile(VE_ERROR_WRITE_FRAME,
                               "cannot close " + d->settings.path + ": " + ffmpegErrorText(ret), ret);
    }
    avformat_free_context(d->format.release());
    if (!d->temp.path().empty()) {
        if (drain && !code) {
            if (!d->temp.commit())
                code =
                    d->failFile(VE_ERROR_WRITE_FRAME,
                                "cannot name the finished file " + d->settings.path + ": " + d->temp.error(),
                                d->temp.errorNumber());
        } else {
            d->temp.discard();
        }
    }
    return code;
}

const std::string& Muxer::error() const {
    return d->error;
}

int Muxer::systemError() const {
    return d->systemError;
}

} // namespace ve
