// Mix checks with two sine sources: levels, volume factors, fades, mute, clipping and streaming.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioFilter.h"
#include "videoengine/audio/AudioMixer.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace AudioMixTest_cpp {

namespace {

class AudioMixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new vetest::TempDir();
        ASSERT_TRUE(vetest::makeTone(dir->file("quiet.wav"), 2.0, 0.25, 0));
        ASSERT_TRUE(vetest::makeTone(dir->file("loud.wav"), 2.0, 0.5, 0));
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override { vv = rdVEVirtualVideoCreate(); }
    void TearDown() override { rdVEVirtualVideoDestory(vv); }

    std::shared_ptr<ve::VirtualVideo> model() const {
        return std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
    }
    // Mixes [from, to) µs in blocks of 1024 frames.
    std::vector<float> mix(int64_t from, int64_t to, double master = 1) {
        ve::AudioMixer mixer(model());
        mixer.setMasterGain(master);
        const int64_t frames = ve::mixerFrameOf(to - from);
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        for (int64_t done = 0; done < frames; done += 1024) {
            const int n = static_cast<int>(std::min<int64_t>(1024, frames - done));
            EXPECT_EQ(mixer.mix(from + ve::mixerTimeOf(done), n, out.data() + done * 2), VE_RESULT_OK);
        }
        return out;
    }
    // RMS of the left channel over [from, to) µs of a mix that starts at 0.
    static double rms(const std::vector<float>& s, int64_t from, int64_t to) {
        double sum = 0;
        const int64_t a = ve::mixerFrameOf(from), b = ve::mixerFrameOf(to);
        for (int64_t i = a; i < b; ++i)
            sum += static_cast<double>(s[i * 2]) * s[i * 2];
        return std::sqrt(sum / static_cast<double>(b - a));
    }
    static double peak(const std::vector<float>& s) {
        double p = 0;
        for (float v : s)
            p = std::max(p, static_cast<double>(std::fabs(v)));
        return p;
    }

    static vetest::TempDir* dir;
    HVIRTUALVIDEO vv = nullptr;
};
vetest::TempDir* AudioMixTest::dir = nullptr;

constexpr double kSqrtHalf = 0.70710678;

TEST_F(AudioMixTest, LevelsAddAndFollowVolumeFactors) {
    HAUDIOMEDIA quiet = rdVEAddAudioMedia(vv, dir->file("quiet.wav").c_str(), 1.0, 0, 0, 0, 0);
    ASSERT_NE(quiet, nullptr);
    // The loud tone plays as a scene's media from 0.5 s on, in phase with the quiet one.
    HSCENE scene = rdVECreateScene(500000, 1500000);
    ASSERT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
    HMEDIA loud = rdVESceneAddMedia(scene, dir->file("loud.wav").c_str());
    ASSERT_NE(loud, nullptr);
    ASSERT_EQ(rdVESetMediaCutTime(loud, 500000, 2000000), VE_RESULT_OK);

    std::vector<float> out = mix(0, 2000000);
    EXPECT_NEAR(rms(out, 100000, 450000), 0.25 * kSqrtHalf, 0.01);
    EXPECT_NEAR(rms(out, 600000, 1400000), 0.75 * kSqrtHalf, 0.015);
    EXPECT_NEAR(rms(out, 1550000, 1950000), 0.25 * kSqrtHalf, 0.01);

    ASSERT_EQ(rdVESetAudioMediaVolFactor(quiet, 2.0), VE_RESULT_OK);
    ASSERT_EQ(rdVESetMediaFactor(loud, 0.0f), VE_RESULT_OK); // mute
    out = mix(0, 2000000);
    EXPECT_NEAR(rms(out, 600000, 1400000), 0.5 * kSqrtHalf, 0.01);

    // The master gain scales the whole mix.
    out = mix(0, 1000000, 0.5);
    EXPECT_NEAR(rms(out, 600000, 900000), 0.25 * kSqrtHalf, 0.01);
}

TEST_F(AudioMixTest, FadesRampTheLevel) {
    HAUDIOMEDIA tone = rdVEAddAudioMedia(vv, dir->file("loud.wav").c_str(), 1.0, 0, 0, 0, 0);
    ASSERT_EQ(rdVESetAudioMediaFadeTime(tone, 500000, 500000), VE_RESULT_OK);
    const std::vector<float> out = mix(0, 2000000);
    const double full = 0.5 * kSqrtHalf;
    EXPECT_LT(rms(out, 0, 50000), 0.1 * full);
    EXPECT_NEAR(rms(out, 225000, 275000), 0.5 * full, 0.05 * full);
    EXPECT_NEAR(rms(out, 800000, 1200000), full, 0.03 * full);
    EXPECT_NEAR(rms(out, 1725000, 1775000), 0.5 * full, 0.05 * full);
    EXPECT_LT(rms(out, 1950000, 2000000), 0.1 * full);
}

TEST_F(AudioMixTest, LoudSumIsClippedAndSilenceOutsideSpans) {
    HAUDIOMEDIA tone = rdVEAddAudioMedia(vv, dir->file("loud.wav").c_str(), 1.0, 0, 0, 500000, 500000);
    ASSERT_EQ(rdVESetAudioMediaVolFactor(tone, 10.0), VE_RESULT_OK);
    const std::vector<float> out = mix(0, 3000000);
    EXPECT_EQ(rms(out, 0, 490000), 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(peak(out)), 1.0f);
    EXPECT_EQ(rms(out, 2510000, 3000000), 0.0); // the tone ends at 0.5 s + 2 s
}

// A rising zero crossing count per second of the left channel over [from, to).
static double crossingsPerSecond(const std::vector<float>& out, int64_t from, int64_t to) {
    int crossings = 0;
    for (int64_t i = ve::mixerFrameOf(from) + 1; i < ve::mixerFrameOf(to); ++i)
        crossings += out[(i - 1) * 2] < 0 && out[i * 2] >= 0;
    return crossings * 1e6 / double(to - from);
}

// Speeds change the length and keep the 440 Hz pitch: 2x plays the 2 s tone in 1 s, 0.25x (a
// chain of tempo stages) stretches its first half second over 2 s.
TEST_F(AudioMixTest, SpeedChangesTheSpanAndKeepsThePitch) {
    HAUDIOMEDIA fast = rdVEAddAudioMedia(vv, dir->file("loud.wav").c_str(), 1.0, 0, 0, 0, 0);
    ASSERT_EQ(rdVESetAudioMediaPlaySpeed(fast, 2.0), VE_RESULT_OK);
    std::vector<float> out = mix(0, 1500000);
    EXPECT_NEAR(rms(out, 100000, 900000), 0.5 * kSqrtHalf, 0.02);
    EXPECT_EQ(rms(out, 1050000, 1500000), 0.0);
    EXPECT_NEAR(crossingsPerSecond(out, 100000, 900000), 440, 6);
    ASSERT_EQ(rdVEDeleteAudioMedia(fast), VE_RESULT_OK);

    HAUDIOMEDIA slow = rdVEAddAudioMedia(vv, dir->file("loud.wav").c_str(), 1.0, 0, 500000, 0, 0);
    ASSERT_EQ(rdVESetAudioMediaPlaySpeed(slow, 0.25), VE_RESULT_OK);
    out = mix(0, 2500000);
    EXPECT_NEAR(rms(out, 200000, 1800000), 0.5 * kSqrtHalf, 0.03);
    EXPECT_EQ(rms(out, 2050000, 2500000), 0.0);
    EXPECT_NEAR(crossingsPerSecond(out, 200000, 1800000), 440, 6);
}

TEST_F(AudioMixTest, BlocksStreamLikeOneLongMix) {
    rdVEAddAudioMedia(vv, dir->file("loud.wav").c_str(), 1.0, 0, 0, 0, 0);
    const std::vector<float> blocks = mix(0, 1000000);
    ve::AudioMixer mixer(model());
    std::vector<float> whole(blocks.size());
    ASSERT_EQ(mixer.mix(0, static_cast<int>(whole.size() / 2), whole.data()), VE_RESULT_OK);
    double worst = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(whole[i] - blocks[i])));
    EXPECT_LT(worst, 1e-4);
}

} // namespace

namespace {

// The energy centre of the left channel over frames [a, b), in µs of the mix.
double energyCentre(const std::vector<float>& s, int64_t a, int64_t b) {
    double energy = 0, moment = 0;
    for (int64_t i = std::max<int64_t>(0, a); i < std::min<int64_t>(b, int64_t(s.size() / 2)); ++i) {
        const double e = double(s[i * 2]) * s[i * 2];
        energy += e;
        moment += e * double(i);
    }
    return energy > 0 ? moment / energy * 1e6 / ve::AudioMixer::kSampleRate : -1;
}

} // namespace

// A beep each second of the source, played slower and faster: each beep's sound lies where the
// speed puts it, within 10 ms (the tempo filter's own shift is taken off), and at normal speed
// exactly where it was.
TEST_F(AudioMixTest, BeepsKeepTheirTimeAtEverySpeed) {
    const std::string beeps = dir->file("beeps.wav");
    ASSERT_TRUE(vetest::runFfmpeg(
        {"-f", "lavfi", "-i", "aevalsrc='if(lt(mod(t,1),0.05),0.5*sin(2*PI*1000*t),0)':s=48000:c=stereo:d=8",
         beeps}));
    for (const double speed : {0.5, 0.75, 1.0, 1.5, 2.0}) {
        HAUDIOMEDIA audio = rdVEAddAudioMedia(vv, beeps.c_str(), 1.0, 0, 0, 0, 0);
        ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, speed), VE_RESULT_OK);
        const int64_t length = int64_t(8e6 / speed);
        const std::vector<float> out = mix(0, length);
        for (int k = 1; k < 8; ++k) {
            const double ideal = (k + 0.025) * 1e6 / speed; // the beep's centre on the mix's clock
            const int64_t half = ve::mixerFrameOf(int64_t(0.4e6));
            const int64_t at = ve::mixerFrameOf(int64_t(ideal));
            const double centre = energyCentre(out, at - half, at + half);
            EXPECT_NEAR(centre, ideal, speed == 1.0 ? 50 : 10000) << "speed " << speed << ", beep " << k;
        }
        ASSERT_EQ(rdVEDeleteAudioMedia(audio), VE_RESULT_OK);
    }
}

} // namespace AudioMixTest_cpp
