// The preview player and the encoders are later layers of the engine. Until they exist their
// calls answer VE_ERROR_NOT_SUPPORTED (logged once per call), so no caller takes a step that was
// never done for a success.
#include "ApiSupport.h"
#include "Handles.h"
#include "Model.h"

#define VE_NOT_BUILT(call, ...)                                                                              \
    int32_t call(__VA_ARGS__) {                                                                              \
        return ve::notSupported(#call);                                                                      \
    }

VE_NOT_BUILT(rdVESetDisplayRatio, HVIRTUALVIDEO, float)
VE_NOT_BUILT(rdVESetPreviewWindowsHwnd, HVIRTUALVIDEO, ve::FrameSink*)
VE_NOT_BUILT(rdVEPreviewInit, HVIRTUALVIDEO)
VE_NOT_BUILT(rdVESetPreviewPlayFinishCallback, HVIRTUALVIDEO, VEPlayFinishCallback, int32_t)
VE_NOT_BUILT(rdVEPreview, HVIRTUALVIDEO)
VE_NOT_BUILT(rdVEPreviewConintue, HVIRTUALVIDEO)
VE_NOT_BUILT(rdVEPreviewPause, HVIRTUALVIDEO)
VE_NOT_BUILT(rdVEPreviewStop, HVIRTUALVIDEO)
VE_NOT_BUILT(rdVEPreviewSeek, HVIRTUALVIDEO, int64_t)
VE_NOT_BUILT(rdVEPreviewRefresh, HVIRTUALVIDEO)
VE_NOT_BUILT(rdVESetVolume, HVIRTUALVIDEO, double)
VE_NOT_BUILT(rdVESetPreviewFullScreen, HVIRTUALVIDEO, int32_t)

VE_NOT_BUILT(rdVESetFrameSize, HVIRTUALVIDEO, int32_t, int32_t)
VE_NOT_BUILT(rdVESetFrameAppendBlackSize, HVIRTUALVIDEO, int32_t, int32_t, int32_t, int32_t)
VE_NOT_BUILT(rdVESetOutPath, HVIRTUALVIDEO, const char*)
VE_NOT_BUILT(rdVESetVideoProfile, HVIRTUALVIDEO, const char*)
VE_NOT_BUILT(rdVESetVideoCodec, HVIRTUALVIDEO, const char*)
VE_NOT_BUILT(rdVESetFPS, HVIRTUALVIDEO, double)
VE_NOT_BUILT(rdVESetVideoBitrate, HVIRTUALVIDEO, int32_t)
VE_NOT_BUILT(rdVESetAudioCodec, HVIRTUALVIDEO, const char*)
VE_NOT_BUILT(rdVESetAudioBitrate, HVIRTUALVIDEO, int32_t)
VE_NOT_BUILT(rdVESetAudioSamples, HVIRTUALVIDEO, int32_t)
VE_NOT_BUILT(rdVESetAudioChannels, HVIRTUALVIDEO, int32_t)
VE_NOT_BUILT(rdVEEditMedia, HVIRTUALVIDEO)
VE_NOT_BUILT(rdVEEditStop, HVIRTUALVIDEO)
VE_NOT_BUILT(rdVEMediaReverseSetInputFile, HMEDIAREVERSE, const char*)
VE_NOT_BUILT(rdVEMediaReverseSetOutputPath, HMEDIAREVERSE, const char*)
VE_NOT_BUILT(rdVEMediaReverseSetEnocdeThreads, HMEDIAREVERSE, int32_t)
VE_NOT_BUILT(rdVEMediaReverseEncode, HMEDIAREVERSE)
VE_NOT_BUILT(rdVEMediaReverseStop, HMEDIAREVERSE)
VE_NOT_BUILT(rdVEMediaReverseClose, HMEDIAREVERSE)

#undef VE_NOT_BUILT

// Progress and clock reads: no work runs, so they stay at 0 (and log once).
int32_t rdVEEditProgressEx(HVIRTUALVIDEO) {
    ve::notSupported("rdVEEditProgressEx");
    return 0;
}

double rdVEMediaReverseGetProgress(HMEDIAREVERSE) {
    ve::notSupported("rdVEMediaReverseGetProgress");
    return 0.0;
}

int64_t rdVEGetCurrentPlaybackTime(HVIRTUALVIDEO vv) {
    // Polled by timers of the GUI: an atomic read that never waits for the model lock. The
    // play-head stays at 0 until a player moves it.
    const std::shared_ptr<ve::Object> object = ve::findUnlocked(vv, ve::Kind::VirtualVideo);
    if (!object)
        return 0;
    return static_cast<const ve::VirtualVideo&>(*object).playhead.load();
}

HMEDIAREVERSE rdVEMediaReverseCreate() {
    ve::notSupported("rdVEMediaReverseCreate");
    return nullptr;
}
