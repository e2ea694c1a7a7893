// Waveform levels of a known tone and of silence.
#include "videoengine/decode/Waveform.h"
#include "support/TestMedia.h"
#include "videoengine/VideoEngine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace WaveformTest_cpp {

using vetest::testMedia;

// The scale is linear in decibels: level = 125 * (1 + dB / 60), held to 0..125. A peak of 0.5 is
// about -6.02 dBFS, which gives roughly 112.5.
TEST(Waveform, LevelScale) {
    EXPECT_FLOAT_EQ(ve::peakToLevel(1.0f), 125.0f);
    EXPECT_FLOAT_EQ(ve::peakToLevel(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ve::peakToLevel(0.001f), 0.0f); // -60 dBFS
    EXPECT_NEAR(ve::peakToLevel(0.5f), 125.0f * (1.0f - 6.0206f / 60.0f), 0.01f);
    EXPECT_FLOAT_EQ(ve::peakToLevel(4.0f), 125.0f); // clipped samples
    // NaN fails every ordered comparison, so a plain range clamp could let it through; it has to
    // come out as silence.
    EXPECT_FLOAT_EQ(ve::peakToLevel(std::nanf("")), 0.0f);
}

TEST(Waveform, ToneThenSilence) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    // 40 buckets of 50 ms over the 2 s file: 20 of tone at half scale, 20 of silence.
    std::vector<float> points(40, -1.0f);
    // The -1 fill is no valid level, so a point the call left unwritten would fail the checks
    // below.
    ASSERT_EQ(rdVECreateAudioDBPoint(m.wav.c_str(), 0, 50000, 40, points.data()), VE_RESULT_OK);
    const float toneLevel = ve::peakToLevel(0.5f);
    // Points 19 and 20 touch the change from tone to silence at 1 s (20 * 50 ms) and are left
    // unchecked.
    for (int i = 0; i < 19; ++i)
        EXPECT_NEAR(points[i], toneLevel, 0.5f) << i;
    for (int i = 21; i < 40; ++i)
        EXPECT_EQ(points[i], 0.0f) << i;
}

TEST(Waveform, StartsAtTheGivenTimeAndPadsPastTheEnd) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    // From 0.5 s, 100 ms per point: 5 points of tone, 10 of silence, then 5 past the end.
    std::vector<float> points(20, -1.0f);
    // Running past the end is still a success: points 15 to 19 cover 2.0 to 2.5 s and must be
    // written as 0.
    ASSERT_EQ(rdVECreateAudioDBPoint(m.wav.c_str(), 500000, 100000, 20, points.data()), VE_RESULT_OK);
    // A level of 100 is -12 dBFS, so this only tells tone from silence.
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(points[i], 100.0f) << i;
    for (int i = 5; i < 20; ++i)
        EXPECT_EQ(points[i], 0.0f) << i;
}

TEST(Waveform, CompressedAudioComesClose) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    std::vector<float> points(8);
    // The range 0.1 to 0.9 s stays inside the tone, away from both edges. The tolerance of 3
    // levels is 1.44 dB, room for lossy coding.
    ASSERT_EQ(rdVECreateAudioDBPoint(m.mp3.c_str(), 100000, 100000, 8, points.data()), VE_RESULT_OK);
    for (float p : points)
        EXPECT_NEAR(p, ve::peakToLevel(0.5f), 3.0f);
}

TEST(Waveform, CompressedAudioFromAStartAboveZeroHasNoGapAtItsStart) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    // Short points right after a seek into the MP3: its decoder must be running before the start.
    for (int64_t start : {40000, 200000, 333000, 600000}) {
        // Even the latest start ends at 0.8 s (600 ms + 10 * 20 ms), so every point lies in the
        // tone and a low one means missing audio.
        std::vector<float> points(10);
        ASSERT_EQ(rdVECreateAudioDBPoint(m.mp3.c_str(), start, 20000, 10, points.data()), VE_RESULT_OK);
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(points[size_t(i)], ve::peakToLevel(0.5f), 3.0f)
                << "from " << start << " µs, point " << i;
    }
}

TEST(Waveform, BadInputs) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    std::vector<float> points(4, 7.0f);
    // Each call breaks one argument and keeps the others valid.
    EXPECT_EQ(rdVECreateAudioDBPoint(m.wav.c_str(), 0, 0, 4, points.data()), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVECreateAudioDBPoint(m.wav.c_str(), 0, 1000, 0, points.data()), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVECreateAudioDBPoint(m.wav.c_str(), -1, 1000, 4, points.data()), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVECreateAudioDBPoint(m.wav.c_str(), 0, 1000, 4, nullptr), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVECreateAudioDBPoint(nullptr, 0, 1000, 4, points.data()), VE_ERROR_INVALID_ARGUMENT);
    for (const std::string& path : {m.noise, m.truncated, m.missing, m.png}) {
        EXPECT_EQ(rdVECreateAudioDBPoint(path.c_str(), 0, 1000, 4, points.data()), VE_ERROR_OPEN_FILE)
            << path;
        // A failed open still clears the output: the first pass must replace the initial 7 with 0.
        EXPECT_EQ(points[0], 0.0f);
    }
}

} // namespace WaveformTest_cpp
