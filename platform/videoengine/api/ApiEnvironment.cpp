// Engine environment: renderer check, picture cache, error notification.
#include "videoengine/api/ApiSupport.h"
#include "videoengine/decode/PictureCache.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <cstring>

namespace {
// The compositor draws on the CPU, so no graphics driver is required; the version text says so.
constexpr char kRendererVersion[] = "Vantelo CPU compositor 1.0";
} // namespace

int32_t rdVECheckOpenGLEnv() {
    return 1;
}

int32_t rdVEGetOpenGLVersion(char* buffer) {
    if (!buffer)
        return ve::refuse(__func__, "null buffer");
    std::memcpy(buffer, kRendererVersion, sizeof kRendererVersion);
    return VE_RESULT_OK;
}

int32_t rdVEImageCacheClear() {
    VE_GUARD_BEGIN
    ve::clearPictureCache();
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetErrorNotifyCB(HVIRTUALVIDEO vv, VEErrorNotifyCallback callback) {
    VE_GUARD_BEGIN
    ve::Locked lk(vv, ve::Kind::VirtualVideo);
    if (!lk)
        return ve::invalidHandle(__func__);
    lk.as<ve::VirtualVideo>().errorCallback = callback;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}
