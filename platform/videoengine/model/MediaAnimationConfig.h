// Media animations from their config.json: key frames of offset, scale, angle and alpha over
// 0 … 1 of the animation, each segment eased as its starting key says.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ve {

struct AnimationKey {
    double t = 0;
    double x = 0, y = 0; // offsets in fractions of the frame
    double scale = 1;
    double angle = 0; // clockwise degrees added
    double alpha = 1; // opacity factor
    int ease = 0;     // 0 linear, 1 easeIn, 2 easeOut, 3 easeInOut (cubic)
};

struct AnimationConfig {
    std::vector<AnimationKey> keys; // by t
    // The values at progress p (clamped to 0 … 1).
    AnimationKey at(double p) const;
};

// Parses the text of a config.json; null when it is not a valid animation.
std::shared_ptr<const AnimationConfig> parseAnimationConfig(const std::string& text);
// The config of a file, read once and kept by path (read again when the file changes); null when
// it cannot be read.
std::shared_ptr<const AnimationConfig> loadAnimationConfig(const std::string& path);

} // namespace ve
