/*
 * Formats the engine's messages and FFmpeg's into 1024-byte buffers, cutting longer ones, and
 * passes them to one process-wide sink. log, logOnce and ffmpegLog all end in emit, which picks
 * the installed handler or stderr. One mutex covers the handler, its user pointer and the keys
 * logOnce has seen.
 */
#include "videoengine/common/EngineLog.h"

#include "videoengine/VideoEngine.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace ve {
namespace {

std::mutex g_logMutex;
VELogHandler g_handler = nullptr;
void* g_handlerUser = nullptr;
std::set<std::string> g_loggedOnce;

void emit(LogLevel level, const char* format, va_list args) {
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_handler) {
        // The handler runs with g_logMutex held, so its calls do not overlap; it must not log or
        // call veSetLogHandler itself, since the mutex is not recursive.
        g_handler(static_cast<int32_t>(level), text, g_handlerUser);
        return;
    }
    static const char* const kNames[] = {"debug", "info", "warning", "error"};
    if (level == LogLevel::Debug)
        return;
    fprintf(stderr, "videoengine %s: %s\n", kNames[static_cast<int>(level)], text);
}

void ffmpegLog(void* object, int level, const char* format, va_list args) {
    // FFmpeg's level numbers grow as severity falls, so this drops info, verbose and debug lines.
    if (level > AV_LOG_WARNING)
        return;
    char text[1024];
    int prefix = 1;
    char line[1024];
    av_log_format_line2(object, level, format, args, line, sizeof line, &prefix);
    const size_t n = strlen(line);
    if (n > 0 && line[n - 1] == '\n')
        line[n - 1] = '\0';
    snprintf(text, sizeof text, "ffmpeg: %s", line);
    log(LogLevel::Debug, "%s", text);
}

} // namespace

void routeFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(ffmpegLog); });
}

void log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(level, format, args);
    va_end(args);
}

void logOnce(const char* key, LogLevel level, const char* format, ...) {
    {
        // The lock ends with this block because emit takes the same mutex.
        std::lock_guard<std::mutex> lock(g_logMutex);
        if (!g_loggedOnce.insert(key).second)
            return;
    }
    va_list args;
    va_start(args, format);
    emit(level, format, args);
    va_end(args);
}

} // namespace ve

void veSetLogHandler(VELogHandler handler, void* user) {
    std::lock_guard<std::mutex> lock(ve::g_logMutex);
    ve::g_handler = handler;
    ve::g_handlerUser = user;
}
