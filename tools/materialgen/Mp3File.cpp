/*
 * Encodes mono samples to an MP3 file with FFmpeg. Codec and stream are set up before the header
 * is written; then the samples pass through one reused frame, the encoder is flushed and the
 * trailer ends the file. Encoder owns the FFmpeg objects, so an early return releases whatever was
 * made so far.
 */
#include "Mp3File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace gen {

namespace {
struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() {
        // The file handle hangs on format, so it is closed before format is freed. The stream
        // needs no call of its own, as it goes with format.
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    // Writes every packet the encoder has ready; false on a write error.
    bool drain() {
        while (avcodec_receive_packet(codec, packet) == 0) {
            // Packet times count samples, but the muxer may choose another stream time base when
            // the header is written.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
        return true;
    }
};
} // namespace

bool SaveMp3(const std::vector<double>& samples, int rate, int bitRate, const QString& path) {
    const AVCodec* mp3 = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!mp3)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    Encoder e;
    if (avformat_alloc_output_context2(&e.format, nullptr, "mp3", name.constData()) < 0)
        return false;
    e.stream = avformat_new_stream(e.format, nullptr);
    e.codec = avcodec_alloc_context3(mp3);
    if (!e.stream || !e.codec)
        return false;
    e.codec->sample_rate = rate;
    e.codec->bit_rate = bitRate;
    e.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&e.codec->ch_layout, 1);
    e.codec->time_base = AVRational{1, rate};
    // The stream parameters are copied after opening, when the encoder has settled its own
    // settings.
    if (avcodec_open2(e.codec, mp3, nullptr) < 0 ||
        avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0)
        return false;
    e.stream->time_base = e.codec->time_base;
    if (avio_open(&e.format->pb, name.constData(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(e.format, nullptr) < 0)
        return false;
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.frame || !e.packet)
        return false;
    const int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1152;
    e.frame->nb_samples = frameSize;
    e.frame->format = e.codec->sample_fmt;
    e.frame->sample_rate = rate;
    if (av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout) < 0 ||
        av_frame_get_buffer(e.frame, 0) < 0)
        return false;
    for (size_t at = 0; at < samples.size(); at += size_t(frameSize)) {
        // The encoder may still hold a reference to the last frame's buffer, which must then not
        // be overwritten.
        if (av_frame_make_writable(e.frame) < 0)
            return false;
        auto* out = reinterpret_cast<float*>(e.frame->data[0]);
        for (int i = 0; i < frameSize; ++i) {
            const size_t k = at + size_t(i);
            // Places past the end are filled with silence: 3000 samples in frames of 1152 leave
            // 696 for the third, padded with 456 zeros.
            out[i] = k < samples.size() ? float(std::clamp(samples[k], -1.0, 1.0)) : 0.0f;
        }
        e.frame->pts = int64_t(at);
        if (avcodec_send_frame(e.codec, e.frame) < 0 || !e.drain())
            return false;
    }
    // A null frame makes the encoder hand out the packets it still holds back; without it the end
    // of the sound could be lost.
    if (avcodec_send_frame(e.codec, nullptr) < 0 || !e.drain())
        return false;
    return av_write_trailer(e.format) == 0;
}

} // namespace gen
