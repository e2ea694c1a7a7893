// One output file: the container chosen by the path's extension, a video encoder fed with BGRA
// pictures and an audio encoder fed with float stereo at 48 kHz. Every failure is returned as the
// error-notify code it stands for (VE_ERROR_CREATE_OUTPUT_FILE, VE_ERROR_OPEN_VIDEO_ENCODER, ...),
// with a text for the log in error().
#pragma once

#include "videoengine/common/YuvFromBgra.h"
#include "videoengine/encode/EncoderSettings.h"

#include <cstdint>
#include <memory>
#include <string>

struct AVFrame;

namespace ve {

class MuxerPrivate;

class Muxer {
public:
    Muxer();
    ~Muxer(); // a file still open is closed without its trailer and removed
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;

    // Creates the file with a picture stream (video) and a sound stream (audio) as asked. The
    // picture is settings.width × height plus the borders. Returns 0 or a notify code.
    int open(const EncoderSettings& settings, bool video, bool audio);

    int frameWidth() const;  // with borders
    int frameHeight() const; // with borders
    bool isGif() const;      // pictures go through paletteFrame() first, then writeVideo()

    // GIF only: the first pass, every picture of the export once, then endPalette().
    int paletteFrame(const uint8_t* bgra, int stride);
    int endPalette();

    // The next picture (frameWidth × frameHeight, opaque BGRA) and the next sound samples.
    int writeVideo(const uint8_t* bgra, int stride);
    // writeVideo in two steps, so that the caller may draw into its buffer again while the encoder
    // works: takeVideo converts (or copies) the picture into the encoder's own frame and reads it no
    // more; encodeTakenVideo encodes what was taken.
    int takeVideo(const uint8_t* bgra, int stride);
    // Whether the encoder's pictures are 8-bit 4:2:0 (limited range, in yuvMatrix()) of frameWidth ×
    // frameHeight, so that takeVideoYuv can hand it pictures drawn that way.
    bool takesYuv420() const;
    // The matrix the pictures are converted with and tagged as: BT.709 for frames of 720 lines and
    // more, BT.601 below (primaries and transfer tagged alike).
    YuvMatrix yuvMatrix() const;
    // takeVideo for a picture drawn into a 4:2:0 frame of frameWidth × frameHeight: lent to the
    // encoder, not copied. The encoder holds a reference until encodeTakenVideo returns (longer
    // for an encoder that keeps its input frames): draw into it again only while it is writable
    // (av_frame_is_writable).
    int takeVideoFrame(const AVFrame* frame);
    int encodeTakenVideo();
    int writeAudio(const float* stereo48k, int frames);

    // Drains the encoders, writes the trailer, closes the file and, when all went well, gives it
    // the target's name (the file is written under a temporary name beside it until then). With
    // drain false (a failed or stopped export) the file is closed and removed: the target is never
    // touched. Returns 0 or a notify code.
    int finish(bool drain);

    const std::string& error() const;
    // errno of the output file's operation that failed (ENOSPC, EFBIG, ENAMETOOLONG ...); 0 when
    // no file operation failed.
    int systemError() const;

private:
    std::unique_ptr<MuxerPrivate> d;
};

} // namespace ve
