// Filter, video effect and transition materials as the renderer runs them, read from their files:
// a fragment file (.frag) alone, or a config.json naming shader passes, libavfilter passes and
// parameters. Read once per file and kept (read again when the file changes).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ve {

// A shader parameter: a constant, or key values over the material's progress (0 … 1 of a filter's
// span or of a transition), linear between keys and held before the first and after the last.
struct ParamTrack {
    std::string name;
    int components = 1;
    std::vector<std::pair<double, std::array<float, 4>>> keys; // by progress
    std::array<float, 4> at(double progress) const;
};

struct MaterialPass {
    enum class Kind { Shader, AvFilter };
    Kind kind = Kind::Shader;
    std::string fragment; // shaders: the material's GLSL text
    std::string avfilter; // libavfilter passes: the filter chain
    std::vector<ParamTrack> params;
    std::vector<std::pair<std::string, std::string>> textures; // sampler name → picture file
};

struct FilterMaterial {
    std::vector<MaterialPass> passes;
    double period = 0; // seconds; time wraps modulo it when above 0
};

struct TransitionMaterial {
    bool grey = false;     // a grey-image wipe
    std::string image;     // grey: the picture
    double softness = 0.1; // grey
    MaterialPass pass;     // shader
};

// Parses a config.json text of a filter or video effect; folder resolves the file names in it.
// Null when it is not a valid material (see the engine's README for the format).
std::shared_ptr<const FilterMaterial> parseFilterConfig(const std::string& text, const std::string& folder);
std::shared_ptr<const TransitionMaterial> parseTransitionConfig(const std::string& text,
                                                                const std::string& folder);

// The material of a file: a .frag file is one shader pass; any other name is read as a config.json.
std::shared_ptr<const FilterMaterial> loadFilterMaterial(const std::string& path);
// A .frag file, a config.json, or a picture (a grey-image wipe).
std::shared_ptr<const TransitionMaterial> loadTransitionMaterial(const std::string& path);

// Whether a libavfilter chain uses only filters that read nothing but the frame they are given
// (no file, no command, no second input): the passes of a downloaded material are held to these.
bool isAllowedFilterChain(const std::string& chain);

} // namespace ve
