// The one way the engine opens an input file, and small FFmpeg helpers (the owners of FFmpeg
// objects are in EngineShared.h).
#pragma once

#include "videoengine/VideoEngine.h"
#include "videoengine/common/EngineShared.h"

#include <functional>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ve {

// How long opening an input and reading its stream information may take in all.
constexpr int kOpenInputTimeoutMs = 15000;

// The one way the engine opens a user's media file (probe, snapshots, waveform, the renderer's video
// and audio sources, the picture cache, reverse encoding): it opens only the named file.
// - The path is always taken as a file name: no protocol prefix and no picture-sequence pattern
//   ("%d") in it is interpreted; it must name a regular file (a FIFO or device would block).
// - Formats that open further files are refused before their header is read: playlists (HLS,
//   DASH), concatenation lists, IMF compositions, subtitle pairs (VobSub .idx/.sub), multi-file
//   recordings, SDP/RTSP descriptions; QuickTime external data references stay off.
// - Any other open the demuxer asks for (now or while reading) is refused unless it is the named
//   file itself (a single picture is read that way).
// - Opening and reading the stream information must end within timeoutMs (then AVERROR_EXIT);
//   reading afterwards is not bounded.
// Returns an FFmpeg error code: 0 on success, kRefusedInput for a refused format.
int openInputFile(const std::string& path, FormatPtr& out, bool findStreamInfo = true,
                  int timeoutMs = kOpenInputTimeoutMs);

// The error of an input refused because its format would open further files.
constexpr int kRefusedInput = FFERRTAG('R', 'E', 'F', 'U');

// True for the demuxers that openInputFile refuses.
bool opensFurtherFiles(const AVInputFormat* format);

// The most pixels a decoder allocates for one frame: the picture limit of VideoEngine.h plus the
// row padding of a frame VE_MAX_PICTURE_SIDE high (decoders round the width up to 64). A bigger
// frame fails to decode (AVERROR(EINVAL)) instead of taking memory.
constexpr int64_t kMaxDecodePixels = VE_MAX_PICTURE_PIXELS + 64LL * VE_MAX_PICTURE_SIDE;

// Opens a decoder for one stream (its frames bounded by kMaxDecodePixels); threads = 0 lets
// FFmpeg choose. beforeOpen, when given, sets the context up further before it opens (its frame
// threads copy it then).
int openDecoder(const AVStream* stream, int threads, CodecPtr& out,
                const std::function<void(AVCodecContext*)>& beforeOpen = {});

// Seeks a sound stream so that the packets read next start at or before `ts` (its time base),
// which may lie before the stream's start time. Compressed sound keeps packets before its first
// sample (AAC's encoder priming in MP4, Opus's pre-skip): a decoder that starts on the packet at
// the start time lacks the one before it and fades its first samples in, so a target before the
// start reaches the file's first packet, where the demuxer has the priming dropped. Demuxers that
// refuse a time before the start (MP3) are sent to the start instead. Returns an FFmpeg error
// code; the caller flushes its decoder.
int seekSoundBefore(AVFormatContext* format, int stream, int64_t ts);

// The best stream of a kind, leaving out cover pictures attached to audio files; -1 when none.
int findStream(AVFormatContext* format, AVMediaType type);

// Clockwise display rotation of a stream (0, 90, 180 or 270) from its display matrix.
int streamRotation(const AVStream* stream);

std::string ffmpegErrorText(int error);

} // namespace ve
