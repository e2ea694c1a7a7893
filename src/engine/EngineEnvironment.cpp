#include "engine/EngineEnvironment.h"

#include "core/AllocatorRelease.h"

#include "videoengine/VideoEngine.h"

namespace eb {

bool EngineOpenGLUsable() {
    return rdVECheckOpenGLEnv() != 0;
}

QString EngineOpenGLVersion() {
    char version[1024] = {};
    rdVEGetOpenGLVersion(version);
    version[sizeof(version) - 1] = 0; // whatever the engine wrote, the text ends in the buffer
    return QString::fromLocal8Bit(version);
}

void EngineImageCacheClear() {
    rdVEImageCacheClear();
}

void ReleaseClosedProjectMemory() {
    rdVEImageCacheClear();
    ReturnFreeMemoryToSystem();
}

} // namespace eb
