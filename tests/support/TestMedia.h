// The media files shared by the engine tests, made once per test run.
#pragma once

#include "support/MediaFixtures.h"

#include <string>

namespace vetest {

struct TestMedia {
    std::string clip;       // PatternClip
    std::string rotated;    // makeRotatedClip
    std::string anamorphic; // makeAnamorphicClip
    std::string png, jpg, bmp, webp, gif;
    std::string mp3;       // 1 s tone at 0.5, 44.1 kHz stereo
    std::string wav;       // 1 s tone at 0.5, then 1 s of silence
    std::string truncated; // the first 4 KiB of the clip
    std::string cutShort;  // the clip with its index in front, cut off after 60 % of its bytes
    std::string noise;     // random bytes named .mp4
    std::string missing;   // a path that does not exist
    bool ok = false;       // every file was made
};

const TestMedia& testMedia();

} // namespace vetest
