// The fragment programs of shader materials: the parameters a material declares, and the whole
// GLSL ES 3.00 program the GPU path compiles around a filter's filterColor(uv) or a transition's
// transition(uv). Plain text work, no GL: tests read it without a context.
#pragma once

#include <string>
#include <vector>

namespace ve {

enum class ShaderKind { Filter, Transition };

// A `uniform` the material declares itself. Floats and vectors take their default from a comment
// `// = value` on their line (numbers, or a constructor such as vec3(1.0, 0.5, 0.2)); samplers are
// bound to pictures by a video effect's config.
struct UniformDecl {
    enum class Type { Float, Int, Bool, Sampler };
    std::string name;
    Type type = Type::Float;
    int components = 1; // 1 … 4 for float and vecN
    float defaults[4] = {0, 0, 0, 0};
};

// The uniforms declared in a material's text, in order. Names the engine provides itself
// (progress, time, …) are left out: the engine sets them.
std::vector<UniformDecl> parseUniforms(const std::string& fragment);

// The complete fragment program for a material's text: the engine's declarations and helpers,
// the material, and main(). The material's own declarations of the engine's names are removed.
std::string assembleFragment(ShaderKind kind, const std::string& material);

// The vertex program shared by every pass: one triangle that covers the frame, uv (0, 0) at the
// frame's top-left corner.
const char* vertexProgram();

} // namespace ve
