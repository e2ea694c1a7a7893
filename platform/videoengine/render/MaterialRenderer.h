// Draws filter, video effect and shader transition materials onto the renderer's frames. Shader
// passes run on the GPU path (GpuShader); libavfilter passes and the fallbacks run on the CPU.
// Frames go to the GPU and back only while a shader material is on the frame.
//
// Without a GL context, or when a material's program does not compile, a filter passes the frame
// through unchanged and a shader transition crossfades; each such case is logged once per
// material and renderer. One MaterialRenderer belongs to one Renderer.
#pragma once

#include "videoengine/render/Compositor.h"

#include <memory>
#include <string>

namespace ve {

// A filter or video effect active on a frame.
struct FilterPlan {
    std::string path;
    double progress = 0; // 0 … 1 across its span
    double seconds = 0;  // since its start
};

class MaterialRenderer {
public:
    MaterialRenderer();
    ~MaterialRenderer();
    MaterialRenderer(const MaterialRenderer&) = delete;
    MaterialRenderer& operator=(const MaterialRenderer&) = delete;

    // Applies the filter to the frame in place; false when it was passed through (no GL, an
    // unreadable material, a program that does not compile).
    bool applyFilter(ImageView frame, const FilterPlan& filter);
    // Draws the shader transition between the outgoing and incoming frames at progress into dst
    // (which may be `from`); false when it was crossfaded instead.
    bool applyTransition(ImageView dst, ConstImageView from, ConstImageView to, const std::string& path,
                         double progress);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace ve
