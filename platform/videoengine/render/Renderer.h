// The frame renderer: the picture of a virtual video at any time and size. Preview players and
// encoders each own a Renderer; it keeps its own decoders and picture caches, so two consumers of
// one virtual video never share decoding state.
//
// Thread safety: one Renderer serves one thread at a time; different Renderers (also of the same
// virtual video) run in parallel. render() takes VirtualVideo::lock() only while it copies what the
// frame needs, so model edits from other threads wait at most for that copy, never for decoding.
#pragma once

#include "videoengine/common/YuvFromBgra.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ve {

class VirtualVideo;
class RendererPrivate;

class Renderer {
public:
    explicit Renderer(std::shared_ptr<VirtualVideo> vv);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the composition at timeline time t (µs) into a caller-owned buffer of width × height
    // pixels, premultiplied BGRA (bytes B, G, R, A; colour already multiplied by alpha), rows of
    // stride bytes (≥ width × 4). Every pixel is written: where nothing is drawn the frame is opaque
    // black. Returns VE_RESULT_OK, VE_ERROR_INVALID_ARGUMENT (bad size or buffer) or
    // VE_ERROR_INVALID_HANDLE (the virtual video was destroyed). A media that cannot be decoded is
    // left out of the frame (and reported once through the error-notify callback).
    //
    // next: the time the caller renders next, never earlier than t (a player that skips late
    // frames knows which one it takes next); the clips read that frame ahead while this one is
    // drawn and shown, so playing on never asks a clip for a frame before the one it read ahead.
    // -1: unknown, the clips guess from the last step (rendering every frame in turn, as an export).
    int render(int64_t t, int width, int height, uint8_t* out, int stride, int64_t next = -1);

    // renderYuv's answer for a frame it cannot draw straight into 4:2:0: render() draws it.
    static constexpr int kNeedsBgra = 2; // not a VE_* result

    // Draws the composition at t straight into 4:2:0 planes (8-bit, limited range, in matrix) of an
    // even width × height, when its bottom layer is a plain 4:2:0 video in that matrix and range
    // that fills the frame unchanged at its own size and every layer above is blended normally (no
    // transition): the video's samples are copied as decoded and only the pixels the layers above
    // cover are converted, which spares converting the whole frame to BGRA and back. Returns
    // kNeedsBgra, having written nothing, for any other frame (render() with the same arguments
    // then draws it without building its plan again), else as render().
    int renderYuv(int64_t t, int width, int height, uint8_t* const planes[3], const int strides[3],
                  YuvMatrix matrix = YuvMatrix::Bt601, int64_t next = -1);

    // A play paused with the clips' decoders standing at t, the frame it renders next, and next
    // the one after it (on its grid): each clip's source decodes on from there while the preview
    // stands still and holds the pictures at this size for the Play that goes on
    // (VideoSource::decodeOnWhilePaused). Returns at once.
    void decodeOnWhilePaused(int64_t t, int64_t next, int width, int height);

    // Drops decoders and cached pictures (after a seek far away, or to free memory); the next
    // render() opens what it needs again.
    void clearCaches();

    // Decoders are opened with this many frame threads each (0: FFmpeg chooses). Takes effect for
    // decoders opened afterwards.
    void setDecoderThreads(int threads);
    // The renderer is only ever asked later times (an export): its sources keep no frame for a
    // step back. Takes effect for sources opened afterwards.
    void setForwardOnly(bool on);

    // A playing preview behind its clock: the clips of the frames rendered while this is on decode
    // without the loop filter, where their codec allows (see SnapshotReader::setSkipLoopFilter),
    // for the frames that name the frame rendered next (render()'s next); a render without a
    // next frame (paused, an export) always gets exact pictures. Off by default.
    void setSkipLoopFilter(bool on);
    // Whether a clip's picture in the frame render drew last was decoded without the loop filter.
    bool lastFrameRough() const;

    // A dragged play head (paused): the clips of the frames rendered while this is on answer with
    // the picture nearest the time that they can make at once (see VideoSource::nearestTime), and
    // read nothing ahead. The frame is a stand-in: render it again with this off for the exact one.
    void setNearestFrames(bool on);

    // Each video source may keep this many bytes of recently shown frames, so that a paused
    // preview looking back and forth near the play-head does not decode from a key frame each
    // time (0, the default, for consumers that only read forward). Takes effect for decoders
    // opened afterwards.
    void setRecentFrameBudget(size_t bytesPerSource);

    // Where decoding the frame at t may start anew: the timeline time (at or before t) of the
    // last key frame at or before its time in the clip that costs the most to decode in that frame
    // (the largest picture). A player far behind jumps there instead of decoding every frame on the
    // way; the lighter clips decode from their own key frames. -1 when no clip of the frame lists
    // its key frames (stills, MPEG streams) or the virtual video is gone.
    int64_t restartTime(int64_t t);

    // Seeks the clips' decoders made so far, closed ones included (for tests and figures), and of
    // those the seeks to a time before the frame the clip had in hand.
    int64_t sourceSeeks() const;
    int64_t sourceSeeksBack() const;
    // Frames the clips' decoders decoded so far, closed ones included (for tests and figures).
    int64_t decodedFrames() const;

private:
    std::unique_ptr<RendererPrivate> d;
};

} // namespace ve
