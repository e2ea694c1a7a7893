// Small owners for FFmpeg objects and the one way the engine opens an input file.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ve {

struct FormatCloser {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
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
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;

// Opens a local file and reads its stream information within a bounded probe. The path is always
// taken as a file name: no protocol prefix and no picture-sequence pattern ("%d") in it is
// interpreted. Returns an FFmpeg error code (0 on success).
int openInputFile(const std::string& path, FormatPtr& out, bool findStreamInfo = true);

// Opens a decoder for one stream; threads = 0 lets FFmpeg choose.
int openDecoder(const AVStream* stream, int threads, CodecPtr& out);

// The best stream of a kind, leaving out cover pictures attached to audio files; -1 when none.
int findStream(AVFormatContext* format, AVMediaType type);

// Clockwise display rotation of a stream (0, 90, 180 or 270) from its display matrix.
int streamRotation(const AVStream* stream);

std::string ffmpegErrorText(int error);

} // namespace ve
