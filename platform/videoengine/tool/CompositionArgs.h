// A composition from command-line words, built through the engine calls:
//   scene:START-END              a main-track scene (seconds)
//   pip:START-END[:LEVEL]        a picture-in-picture scene
//   media:PATH[,key=value...]    a media in the last scene; keys: rect=l:t:r:b, crop=l:t:r:b,
//                                mode=0|1|3, angle=deg, flip=0..3, opacity=0..1, speed=x,
//                                cut=start:end (seconds), volume=0..10
//   caption:PATH:START-END[:l:t:r:b]
//   audio:PATH[:START]           an audio media from START seconds
//   gray:PATH:SECONDS / shader:PATH:SECONDS   the transition at the end of the last scene
#pragma once

#include "videoengine/VideoEngine.h"

#include <string>
#include <vector>

namespace vecli {

// Adds what the words describe to vv; false with a message in error on the first bad word.
bool buildComposition(HVIRTUALVIDEO vv, const std::vector<std::string>& words, std::string& error);

} // namespace vecli
