// Encoding calls (being built).
#include "ApiSupport.h"
#include "Handles.h"

// Defines a whole function that does no work and returns what notSupported gives; #call turns the
// function's name into the text passed along.
#define VE_NOT_BUILT(call, ...)                                                                              \
    int32_t call(__VA_ARGS__) {                                                                              \
        return ve::notSupported(#call);                                                                      \
    }
// The parameters have no names because nothing reads them, but their types must match the
// declarations in VideoEngine.h.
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
#undef VE_NOT_BUILT

int32_t rdVEEditProgressEx(HVIRTUALVIDEO) {
    // Written out rather than made by the macro: the result is a progress figure, so the call is
    // reported but the caller gets 0 instead of an error code.
    ve::notSupported("rdVEEditProgressEx");
    return 0;
}
