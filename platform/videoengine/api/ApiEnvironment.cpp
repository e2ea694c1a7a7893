// Engine environment: renderer check, picture cache, error notification.
#include "videoengine/api/ApiSupport.h"
#include "videoengine/decode/PictureCache.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/GpuShader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// The size of the caller's version buffer.
constexpr size_t kVersionBufferSize = 1024;
} // namespace

// The compositor draws on the CPU and shader materials fall back to CPU effects without a GL
// context, so the environment is always usable; the version text tells which path shaders take.
int32_t rdVECheckOpenGLEnv() {
    return 1;
}

int32_t rdVEGetOpenGLVersion(char* buffer) {
    if (!buffer)
        return ve::refuse(__func__, "null buffer");
    VE_GUARD_BEGIN
    const std::string text = ve::gpuShadersAvailable()
                                 ? ve::gpuShaderDescription()
                                 : "CPU compositor; shader materials fall back to CPU effects (" +
                                       ve::gpuShaderDescription() + ")";
    const size_t n = std::min(text.size(), kVersionBufferSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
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
