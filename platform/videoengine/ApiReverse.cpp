// Reverse conversion calls (being built).
#include "ApiSupport.h"
#include "Handles.h"

// Covers the calls that return int32_t; the two below return a double and a handle, so they are
// written out.
#define VE_NOT_BUILT(call, ...)                                                                              \
    int32_t call(__VA_ARGS__) {                                                                              \
        return ve::notSupported(#call);                                                                      \
    }
VE_NOT_BUILT(rdVEMediaReverseSetInputFile, HMEDIAREVERSE, const char*)
VE_NOT_BUILT(rdVEMediaReverseSetOutputPath, HMEDIAREVERSE, const char*)
VE_NOT_BUILT(rdVEMediaReverseSetEnocdeThreads, HMEDIAREVERSE, int32_t)
VE_NOT_BUILT(rdVEMediaReverseEncode, HMEDIAREVERSE)
VE_NOT_BUILT(rdVEMediaReverseStop, HMEDIAREVERSE)
VE_NOT_BUILT(rdVEMediaReverseClose, HMEDIAREVERSE)
#undef VE_NOT_BUILT

double rdVEMediaReverseGetProgress(HMEDIAREVERSE) {
    // The result of notSupported is dropped, since a negative code would read as a progress value.
    ve::notSupported("rdVEMediaReverseGetProgress");
    return 0.0;
}

// Null is the failure answer here, so callers must check the handle before using it.
HMEDIAREVERSE rdVEMediaReverseCreate() {
    ve::notSupported("rdVEMediaReverseCreate");
    return nullptr;
}
