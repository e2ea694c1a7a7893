// The one way the engine opens an input file, and small FFmpeg helpers (the owners of FFmpeg
// objects are in EngineShared.h).
#pragma once

#include "videoengine/common/EngineShared.h"

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ve {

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
