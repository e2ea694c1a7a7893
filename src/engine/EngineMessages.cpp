/*
 * Installs one handler for engine messages: level 2 and above go to Qt's warning output, lower
 * levels are written to the program's log.
 */
#include "engine/EngineMessages.h"

#include "core/Log.h"
#include "videoengine/VideoEngine.h"

#include <QString>

namespace eb {

void RouteEngineMessagesToLog() {
    veSetLogHandler(
        [](int32_t level, const char* message, void*) {
            if (level >= 2)
                qWarning("videoengine: %s", message);
            else
                WriteLog(QStringLiteral("videoengine: ") + QString::fromUtf8(message));
        },
        nullptr);
}

} // namespace eb
