#pragma once
// The sound of a project as the engine's export writes it and as the player's mixer gives it, for
// the suites that place sound in time.
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioMixer.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace soundout {

// A 16 × 12 mid-grey picture (binary PPM): a still before a clip on the main track.
inline void writeGreyPicture(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "P6\n16 12\n255\n" << std::string(16 * 12 * 3, '\x80');
}

// Exports the project vv holds to out (its extension picks the format) and destroys vv: the first
// channel's samples of the file written, with its sample rate; none and a rate of 0 when the
// export failed (a failure of the test).
inline std::vector<float> exportedSound(HVIRTUALVIDEO vv, const std::string& out, int& rate) {
    rate = 0;
    const int32_t path = rdVESetOutPath(vv, out.c_str());
    const int32_t written = path == VE_RESULT_OK ? rdVEEditMedia(vv) : path;
    rdVEVirtualVideoDestory(vv);
    EXPECT_EQ(path, VE_RESULT_OK) << out;
    EXPECT_EQ(written, VE_RESULT_OK) << "the export to " << out;
    if (written != VE_RESULT_OK)
        return {};
    return vetest::soundSamples(out, rate);
}

// The left channel the player's mixer gives for vv from the play head `from` to `to` (µs), mixed
// in the blocks of 1024 frames a play asks for (at ve::AudioMixer::kSampleRate). False when a
// block failed (a failure of the test).
inline bool playedLeftChannel(HVIRTUALVIDEO vv, int64_t from, int64_t to, std::vector<float>& left) {
    ve::AudioMixer mixer(
        std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
    const int64_t frames = ve::mixerFrameOf(to - from);
    std::vector<float> stereo(size_t(frames + 1024) * 2);
    for (int64_t done = 0; done < frames; done += 1024) {
        const int32_t r = mixer.mix(from + ve::mixerTimeOf(done), 1024, stereo.data() + done * 2);
        EXPECT_EQ(r, VE_RESULT_OK) << "the block " << done << " frames after " << from << " µs";
        if (r != VE_RESULT_OK)
            return false;
    }
    left.assign(size_t(frames), 0.0f);
    for (int64_t i = 0; i < frames; ++i)
        left[size_t(i)] = stereo[size_t(i) * 2];
    return true;
}

} // namespace soundout
