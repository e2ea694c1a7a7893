// Helpers shared by the files that implement the rdVE... calls: argument checks that log why a
// value was refused, and the guard that keeps every exception inside the engine.
#pragma once

#include "videoengine/VideoEngine.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/model/Handles.h"

#include <cmath>
#include <new>
#include <string>

namespace ve {

int32_t refuse(const char* call, const char* why);
int32_t invalidHandle(const char* call);
int32_t exceptionResult(const char* call, bool outOfMemory);

// Runs edit on the handle's object under its owner lock; a null, destroyed or wrong-kind handle is
// refused. The setters validate their values first, so edit only stores.
template <class T, class Edit>
int32_t editLocked(const char* call, const VEHandle_* handle, Kind kind, Edit&& edit) {
    Locked lk(handle, kind);
    if (!lk)
        return invalidHandle(call);
    edit(lk.as<T>());
    return VE_RESULT_OK;
}

inline bool isFiniteValue(double v) {
    return std::isfinite(v);
}
// 0 ≤ start ≤ end.
inline bool validSpan(int64_t start, int64_t end) {
    return start >= 0 && end >= start;
}
inline bool validSpeed(double v) {
    return isFiniteValue(v) && v > 0.0 && v <= 100.0;
}
inline bool validVolume(double v) {
    return isFiniteValue(v) && v >= 0.0 && v <= 10.0;
}
inline bool validRect(const SLIDE_RECT& r) {
    return isFiniteValue(r.Left) && isFiniteValue(r.Top) && isFiniteValue(r.Right) &&
           isFiniteValue(r.Bottom) && r.Right >= r.Left && r.Bottom >= r.Top;
}
// A region of a source picture: inside 0..1 and not empty.
bool validSourceRegion(const SLIDE_RECT& r);
inline bool isZeroRect(const SLIDE_RECT& r) {
    return r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0;
}
bool validEqualizer(const int32_t* frequencies, const float* gains);
bool fileExists(const char* path);

} // namespace ve

// Every call body runs inside these, so nothing thrown ever crosses the interface.
#define VE_GUARD_BEGIN try {
#define VE_GUARD_END(failValue)                                                                              \
    }                                                                                                        \
    catch (const std::bad_alloc&) {                                                                          \
        ve::exceptionResult(__func__, true);                                                                 \
        return failValue;                                                                                    \
    }                                                                                                        \
    catch (...) {                                                                                            \
        ve::exceptionResult(__func__, false);                                                                \
        return failValue;                                                                                    \
    }
