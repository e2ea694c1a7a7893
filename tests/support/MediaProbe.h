#pragma once
// What the engine holds for one media of the timeline's virtual video, copied under its lock: the
// window suites look at what the panel sent, not at what the panel says it sent.
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vetest {

struct MediaState {
    int32_t angle = 0;
    ve::Flip flip{};
    ve::DisplayMode mode{};
    uint32_t colour = 0;
    double speed = 0;
    ve::AudioSettings audio;
    std::string path;
    ve::PictureEffects effects;
    std::vector<VIDEO_KEY_FRAME_PARAM> keyFrames;
};

inline MediaState stateOf(HMEDIA m) {
    ve::Locked lk(m, ve::Kind::Media);
    EXPECT_TRUE(static_cast<bool>(lk));
    if (!lk)
        return {};
    const ve::Media& x = lk.as<ve::Media>();
    return {x.angle, x.flip, x.displayMode, x.backgroundColour, x.speed,
            x.audio, x.path, x.effects,     x.keyFrames};
}

} // namespace vetest
