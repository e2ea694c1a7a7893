/*
 * Turns refused arguments, bad handles and caught exceptions into a log line plus the matching
 * error code, so a call can log and return in one statement. The argument checks only answer true
 * or false and leave the logging to their caller.
 */
#include "videoengine/api/ApiSupport.h"

#include "videoengine/model/Model.h"

#include <filesystem>

namespace ve {

int32_t refuse(const char* call, const char* why) {
    log(LogLevel::Warning, "%s refused: %s", call, why);
    return VE_ERROR_INVALID_ARGUMENT;
}

int32_t invalidHandle(const char* call) {
    log(LogLevel::Warning, "%s: invalid handle", call);
    return VE_ERROR_INVALID_HANDLE;
}

int32_t exceptionResult(const char* call, bool outOfMemory) {
    log(LogLevel::Error, "%s failed: %s", call, outOfMemory ? "out of memory" : "internal error");
    return outOfMemory ? VE_ERROR_NO_MEMORY : VE_RESULT_FAILED;
}

bool validSourceRegion(const SLIDE_RECT& r) {
    constexpr float kSlack = 1e-4f; // rounding of fractions computed from pixels
    // A right edge of 1.00005 passes, 1.001 does not. The strict comparisons reject empty regions,
    // which validRect allows.
    return validRect(r) && r.Left >= -kSlack && r.Top >= -kSlack && r.Right <= 1 + kSlack &&
           r.Bottom <= 1 + kSlack && r.Right > r.Left && r.Bottom > r.Top;
}

bool validEqualizer(const int32_t* frequencies, const float* gains) {
    if (!frequencies || !gains)
        return false;
    for (int i = 0; i < Equalizer::kBands; ++i) {
        if (frequencies[i] < 10 || frequencies[i] > 24000)
            return false;
        if (!isFiniteValue(gains[i]) || gains[i] < -30.0f || gains[i] > 30.0f)
            return false;
    }
    return true;
}

bool fileExists(const char* path) {
    if (!path || !*path)
        return false;
    // With an error code passed in, a failed lookup gives false instead of throwing; a directory
    // gives false too.
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), ec);
}

} // namespace ve
