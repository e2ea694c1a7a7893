// The GPU path of shader materials: OpenGL ES 3 through EGL without a window (Mesa's surfaceless
// platform; its software rasteriser runs it where there is no GPU). A GpuShader owns one context
// and the textures of its passes; it is made current only for a pass and released after it, so
// one renderer may be driven from different threads in turn (never two at once).
#pragma once

#include "videoengine/render/Compositor.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ve {

// Whether a context can be had (asked once per process; false also while switched off).
bool gpuShadersAvailable();
// The GL version and renderer found, or why there is none.
std::string gpuShaderDescription();
// Switches the GPU path off and on for the whole process (tests and benchmarks of the fallback).
void setGpuShadersEnabled(bool enabled);

struct ShaderInput {
    std::string name;        // the sampler uniform
    ConstImageView image;    // premultiplied BGRA (frames) or BGRA pictures
    bool frame = true;       // frames are read swizzled by the program; pictures are uploaded as RGBA
    uint64_t pictureKey = 0; // pictures: uploaded once per key
};

struct ShaderUniform {
    std::string name;
    int components = 1; // 1 … 4 floats
    bool integer = false;
    float values[4] = {0, 0, 0, 0};
};

class GpuShader {
public:
    GpuShader();
    ~GpuShader();
    GpuShader(const GpuShader&) = delete;
    GpuShader& operator=(const GpuShader&) = delete;

    // Runs the fragment program (a complete GLSL ES 3.00 text) over out's size and reads the result
    // into out. out may be one of the inputs. False, with the reason in error, when no context can be
    // had or the program does not compile or link.
    bool run(const std::string& fragment, const std::vector<ShaderInput>& inputs,
             const std::vector<ShaderUniform>& uniforms, ImageView out, std::string& error);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace ve
