#pragma once
// The engine's side of the timeline's readers (timeline/EngineReaders.h) and of its keyframe
// records: the only place where they meet the engine's C interface.
#include "timeline/Keyframes.h"
#include "videoengine/VideoEngine.h"

#include <vector>

namespace eb {

// Sets the timeline's readers to the engine's (once; later calls keep the first set).
void InstallEngineReaders();

// The timeline's keyframe array as the engine's records.
std::vector<VIDEO_KEY_FRAME_PARAM> EngineKeyFrames(const std::vector<tl::TKeyFrameParam>& frames);

} // namespace eb
