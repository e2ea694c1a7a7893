// The media files shared by the engine tests, made once per test run.
#pragma once

#include "support/MediaFixtures.h"

#include <string>
#include <vector>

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
    // The sources of the frame-exact tables: IndexClip files at the constant rates 23.976, 24, 25,
    // 29.97, 30, 50, 59.94 and 60 (2 s each), then the variable-rate clip (rate 0/0).
    struct IndexSource {
        std::string name, path;
        int rateNum = 0, rateDen = 0;
    };
    std::vector<IndexSource> indexClips;
    // MPEG program streams (makeProgramStreamIndexClip): with B-frames, without sound first.
    struct ProgramStreamSource {
        std::string name, path;
        ProgramStreamKind kind;
    };
    std::vector<ProgramStreamSource> programStreams;
    bool ok = false; // every file was made
};

const TestMedia& testMedia();

} // namespace vetest
