// The engine's own log hook: messages go to stderr unless the program installs a handler
// (veSetLogHandler), so the engine does not depend on the program's log.
#pragma once

#include <stdint.h>

namespace ve {

enum class LogLevel : int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3 };

void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Logs the message only the first time this key is seen in the process (for repeated calls of a
// layer that is not built).
void logOnce(const char* key, LogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Sends FFmpeg's own messages through the engine log (as debug: the engine reports what they
// mean in its own messages). Installed once, on the first file the engine opens.
void routeFfmpegLog();

} // namespace ve
