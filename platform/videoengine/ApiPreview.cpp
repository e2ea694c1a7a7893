// The preview calls. The player behind them is being built; until then they answer
// VE_ERROR_NOT_SUPPORTED (logged once per call).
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

#undef VE_NOT_BUILT

int64_t rdVEGetCurrentPlaybackTime(HVIRTUALVIDEO vv) {
    // Polled by timers of the GUI: an atomic read that never waits for the model lock.
    const std::shared_ptr<ve::Object> object = ve::findUnlocked(vv, ve::Kind::VirtualVideo);
    if (!object)
        return 0;
    return static_cast<const ve::VirtualVideo&>(*object).playhead.load();
}
