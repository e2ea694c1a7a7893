#include "engine/EngineEnvironment.h"

#include "core/AllocatorRelease.h"

#include "videoengine/VideoEngine.h"
#include "videoengine/decode/PictureCache.h"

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

bool CheckCaptionPicture(const QString& file) {
    return ve::checkPictureAhead(file.toUtf8().toStdString()); // named as the captions name it
}

void ReleaseClosedProjectMemory() {
    rdVEImageCacheClear();
    ReturnFreeMemoryToSystem();
}

} // namespace eb
