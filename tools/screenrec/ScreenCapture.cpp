/*
 * Grabs pictures from an X11 display, decodes them, converts them to YUV 4:2:0 and encodes them
 * into a video file. RecordScreen builds that chain from input to output and then runs it in one
 * blocking loop until the stop flag, the frame limit or a failed read ends it. Everything it opens
 * belongs to a TCapture, so an early return needs no cleanup of its own. Each converted picture
 * goes through drain, which is called once more without a picture to empty the encoder before the
 * trailer is written. The stop flag may be set from another thread.
 */
#include "ScreenCapture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QByteArray>
#include <QFile>

namespace rec {

// DISPLAY is not consulted: a Wayland session that also offers an X server still counts as
// Wayland.
bool IsWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) ==
               0;
}

namespace {
// Everything the recording holds, freed in one place.
struct TCapture {
    AVFormatContext* in = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFormatContext* out = nullptr;
    AVCodecContext* encoder = nullptr;
    // Made when the first picture arrives, as its size and format are known for certain only then.
    SwsContext* sws = nullptr;
    AVFrame* raw = nullptr;
    AVFrame* yuv = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    // The FFmpeg free functions accept null, so this works however far the setup got.
    ~TCapture() {
        sws_freeContext(sws);
        av_frame_free(&raw);
        av_frame_free(&yuv);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avcodec_free_context(&encoder);
        avformat_close_input(&in);
        // The file is closed first, because its handle is stored in the context freed next.
        if (out) {
            if (out->pb)
                avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }
};

// Sends one frame, or null to flush, and writes the packets that are ready. The encoder may hold
// frames back, so one call can write none or several.
bool drain(TCapture& c, AVFrame* frame, AVStream* stream) {
    if (avcodec_send_frame(c.encoder, frame) < 0)
        return false;
    AVPacket* pkt = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(c.encoder, pkt) >= 0) {
        // The encoder counts in frames, while the muxer may have chosen a finer unit. With 1/15
        // and 1/15360, frame 30 becomes 30720; both mean 2 seconds.
        av_packet_rescale_ts(pkt, c.encoder->time_base, stream->time_base);
        pkt->stream_index = stream->index;
        if (av_interleaved_write_frame(c.out, pkt) < 0)
            ok = false;
    }
    av_packet_free(&pkt);
    return ok;
}
} // namespace

bool RecordScreen(const QString& display, const QString& outFile, double maxSeconds, int fps,
                  const std::atomic<bool>& stop, QString& error) {
    if (IsWaylandSession()) {
        error = QStringLiteral("Screen recording is not supported on Wayland.");
        return false;
    }
    av_log_set_level(AV_LOG_ERROR);
    // Capture devices are found by name only after this registration.
    avdevice_register_all();
    const AVInputFormat* grab = av_find_input_format("x11grab");
    if (!grab) {
        error = QStringLiteral("This FFmpeg has no X11 capture.");
        return false;
    }
    TCapture c;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "framerate", QByteArray::number(fps).constData(), 0);
    av_dict_set(&options, "draw_mouse", "1", 0);
    const QByteArray source = display.toUtf8();
    const int opened = avformat_open_input(&c.in, source.constData(), grab, &options);
    // Opening leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(c.in, nullptr) < 0 || c.in->nb_streams < 1) {
        error = QStringLiteral("The screen %1 could not be opened.").arg(display);
        return false;
    }
    const AVCodecParameters* par = c.in->streams[0]->codecpar;
    const AVCodec* dec = avcodec_find_decoder(par->codec_id);
    c.decoder = dec ? avcodec_alloc_context3(dec) : nullptr;
    if (!c.decoder || avcodec_parameters_to_context(c.decoder, par) < 0 ||
        avcodec_open2(c.decoder, dec, nullptr) < 0) {
        error = QStringLiteral("The screen pictures cannot be read.");
        return false;
    }
    // 4:2:0 stores colour at half size in both directions, so the size is rounded down to even:
    // 1367 becomes 1366.
    const int w = par->width & ~1, h = par->height & ~1;
    const QByteArray path = outFile.toUtf8();
    if (avformat_alloc_output_context2(&c.out, nullptr, nullptr, path.constData()) < 0 || !c.out) {
        error = QStringLiteral("No file of this kind can be written: ") + outFile;
        return false;
    }
    const AVCodec* enc = avcodec_find_encoder_by_name("libx264");
    if (!enc)
        enc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    c.encoder = avcodec_alloc_context3(enc);
    c.encoder->width = w;
    c.encoder->height = h;
    c.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, which lets the loop use its frame counter as the timestamp.
    c.encoder->time_base = {1, fps};
    c.encoder->framerate = {fps, 1};
    c.encoder->gop_size = fps * 2;
    // Formats such as MP4 keep the codec headers in the file header; the flag works only if set
    // before the encoder is opened.
    if (c.out->oformat->flags & AVFMT_GLOBALHEADER)
        c.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (QByteArray(enc->name) == "libx264")
        av_opt_set(c.encoder->priv_data, "preset", "veryfast", 0);
    AVStream* stream = avformat_new_stream(c.out, nullptr);
    if (!stream || avcodec_open2(c.encoder, enc, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, c.encoder) < 0) {
        error = QStringLiteral("The encoder could not be set up.");
        return false;
    }
    stream->time_base = c.encoder->time_base;
    if (avio_open(&c.out->pb, path.constData(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(c.out, nullptr) < 0) {
        error = QStringLiteral("The file could not be written: ") + outFile;
        return false;
    }
    c.headerWritten = true;
    c.raw = av_frame_alloc();
    c.yuv = av_frame_alloc();
    c.packet = av_packet_alloc();
    c.yuv->format = AV_PIX_FMT_YUV420P;
    c.yuv->width = w;
    c.yuv->height = h;
    if (av_frame_get_buffer(c.yuv, 0) < 0) {
        error = QStringLiteral("Out of memory.");
        return false;
    }
    // Rounded to the nearest frame: 2.5 seconds at 15 a second gives 38. Zero means no limit.
    const int64_t maxFrames = maxSeconds > 0 ? int64_t(maxSeconds * fps + 0.5) : 0;
    int64_t written = 0;
    bool ok = true;
    while (ok && !stop.load() && (maxFrames == 0 || written < maxFrames)) {
        // A failed read ends the recording, but what has been written so far is still finished as
        // a file.
        if (av_read_frame(c.in, c.packet) < 0)
            break;
        if (avcodec_send_packet(c.decoder, c.packet) >= 0) {
            while (avcodec_receive_frame(c.decoder, c.raw) >= 0) {
                c.sws =
                    sws_getCachedContext(c.sws, c.raw->width, c.raw->height, AVPixelFormat(c.raw->format), w,
                                         h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
                // The encoder may still refer to the last picture's buffer; this provides a fresh
                // one in that case, so that picture is not overwritten.
                if (!c.sws || av_frame_make_writable(c.yuv) < 0) {
                    ok = false;
                    break;
                }
                sws_scale(c.sws, c.raw->data, c.raw->linesize, 0, c.raw->height, c.yuv->data,
                          c.yuv->linesize);
                c.yuv->pts = written++;
                ok = drain(c, c.yuv, stream) && ok;
            }
        }
        av_packet_unref(c.packet);
    }
    // The call stands before "&& ok" so that the flush happens after an error too.
    ok = drain(c, nullptr, stream) && ok;
    // The trailer completes the file and is attempted even after an error. A recording without a
    // single frame counts as failed.
    ok = av_write_trailer(c.out) == 0 && ok && written > 0;
    if (!ok)
        error = QStringLiteral("The recording failed.");
    return ok;
}

} // namespace rec
