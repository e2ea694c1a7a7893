// Noise suppression, equalizer and voice effects in the mix and in a sound-only export: a 700 Hz
// tone (with and without white noise) measured by fitting the tone and taking what remains as noise.
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioMixer.h"
#include "videoengine/decode/AudioSource.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace AudioFilterTest_cpp {

namespace {

constexpr double kToneHz = 700; // 1200 samples (the noise suppressor's delay) are half a period
constexpr int64_t kSecond = 1000000;

// The tone's amplitude and phase and the RMS of the rest, over samples [a, b) of one channel.
struct ToneFit {
    double amplitude = 0, phase = 0, residual = 0;
};
ToneFit fitTone(const std::vector<float>& s, size_t a, size_t b, int rate, int stride) {
    const double w = 2 * M_PI * kToneHz / rate;
    double sinSum = 0, cosSum = 0;
    for (size_t i = a; i < b; ++i) {
        sinSum += s[i * stride] * std::sin(w * i);
        cosSum += s[i * stride] * std::cos(w * i);
    }
    const double n = static_cast<double>(b - a);
    const double x = 2 * sinSum / n, y = 2 * cosSum / n;
    double rest = 0;
    for (size_t i = a; i < b; ++i) {
        const double r = s[i * stride] - x * std::sin(w * i) - y * std::cos(w * i);
        rest += r * r;
    }
    return {std::hypot(x, y), std::atan2(y, x), std::sqrt(rest / n)};
}

class AudioFilterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new vetest::TempDir();
        // Tone of 0.3 with (noisy) or without (clean) uniform white noise of ±0.05.
        auto make = [](const std::string& path, double noise) {
            char channel[128], expr[320];
            snprintf(channel, sizeof channel, "0.3*sin(2*PI*%g*t)+%g*(2*random(%%d)-1)", kToneHz, noise);
            char left[128], right[128];
            snprintf(left, sizeof left, channel, 0);
            snprintf(right, sizeof right, channel, 1);
            snprintf(expr, sizeof expr, "aevalsrc=%s|%s:s=48000:c=stereo:d=3", left, right);
            return vetest::runFfmpeg({"-f", "lavfi", "-i", expr, path});
        };
        ASSERT_TRUE(make(dir->file("noisy.wav"), 0.05));
        ASSERT_TRUE(make(dir->file("clean.wav"), 0));
        // The clean tone from 0.5 s to 1.5 s only, for effects that act after the sound.
        ASSERT_TRUE(
            vetest::runFfmpeg({"-i", dir->file("clean.wav"), "-af",
                               "volume=enable='not(between(t,0.5,1.5))':volume=0", dir->file("burst.wav")}));
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override { vv = rdVEVirtualVideoCreate(); }
    void TearDown() override { rdVEVirtualVideoDestory(vv); }

    HAUDIOMEDIA add(const char* name) {
        return rdVEAddAudioMedia(vv, dir->file(name).c_str(), 1.0, 0, 3 * kSecond, 0, 3 * kSecond);
    }
    // The first 3 s mixed in blocks of 1024 frames.
    std::vector<float> mix() {
        ve::AudioMixer mixer(
            std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
        const int64_t frames = ve::mixerFrameOf(3 * kSecond);
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        for (int64_t done = 0; done < frames; done += 1024) {
            const int n = static_cast<int>(std::min<int64_t>(1024, frames - done));
            EXPECT_EQ(mixer.mix(ve::mixerTimeOf(done), n, out.data() + done * 2), VE_RESULT_OK);
        }
        return out;
    }
    // Left channel over 1 s … 2.5 s (after the noise tracker settled).
    static ToneFit fit(const std::vector<float>& s) { return fitTone(s, 48000, 120000, 48000, 2); }

    static vetest::TempDir* dir;
    HVIRTUALVIDEO vv = nullptr;
};
vetest::TempDir* AudioFilterTest::dir = nullptr;

TEST_F(AudioFilterTest, NoiseSuppressionLowersTheNoiseAndKeepsTheToneInPlace) {
    HAUDIOMEDIA audio = add("noisy.wav");
    ASSERT_NE(audio, nullptr);
    const ToneFit off = fit(mix());
    EXPECT_NEAR(off.residual, 0.05 / std::sqrt(3.0), 0.003); // RMS of the uniform noise
    ASSERT_EQ(rdVESetAudioMediaNsLevel(audio, 4), VE_RESULT_OK);
    const ToneFit on = fit(mix());
    EXPECT_LT(on.residual, off.residual / 4); // at least 12 dB less noise
    EXPECT_NEAR(on.amplitude, off.amplitude, 0.1 * off.amplitude);
    // Same phase: the suppressor's delay is taken off again.
    EXPECT_LT(std::fabs(std::remainder(on.phase - off.phase, 2 * M_PI)), 0.2);
}

TEST_F(AudioFilterTest, EqualizerBandCutsTheToneOfAMedia) {
    HSCENE scene = rdVECreateScene(0, 3 * kSecond);
    ASSERT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
    HMEDIA media = rdVESceneAddMedia(scene, dir->file("clean.wav").c_str());
    ASSERT_NE(media, nullptr);
    const ToneFit flat = fit(mix());
    int32_t frequencies[32] = {31, 63, 125, 250, 500, 700, 2000, 4000, 8000, 16000};
    float gains[32] = {};
    gains[5] = -30;
    ASSERT_EQ(rdVESetMediaAudioMediaEQ(media, frequencies, gains), VE_RESULT_OK);
    const ToneFit cut = fit(mix());
    EXPECT_NEAR(flat.amplitude, 0.3, 0.01);
    EXPECT_LT(cut.amplitude, flat.amplitude * 0.05); // more than 26 dB down
}

TEST_F(AudioFilterTest, EveryVoiceEffectChangesTheSound) {
    HAUDIOMEDIA audio = add("burst.wav");
    ASSERT_NE(audio, nullptr);
    const std::vector<float> plain = mix();
    const double level = 0.3 / 2; // RMS of the tone over the half of 0.5 s … 2.5 s it sounds
    for (int effect = 1; effect < 16; ++effect) {
        SCOPED_TRACE(effect);
        ASSERT_EQ(rdVESetAudioMediaEffect(audio, effect), VE_RESULT_OK);
        const std::vector<float> changed = mix();
        double diff = 0, power = 0;
        for (size_t i = 24000; i < 120000; ++i) {
            diff += std::pow(changed[i * 2] - plain[i * 2], 2);
            power += std::pow(changed[i * 2], 2);
        }
        EXPECT_GT(std::sqrt(diff / 96000), 0.1 * level);  // at least -20 dB of difference
        EXPECT_GT(std::sqrt(power / 96000), 0.3 * level); // and still sounding
    }
}

TEST_F(AudioFilterTest, NeutralSettingsPassTheDecodedSamplesUnchanged) {
    HAUDIOMEDIA audio = add("noisy.wav");
    ASSERT_NE(audio, nullptr);
    // Set and taken back: the mix is the decoder's output bit for bit.
    int32_t frequencies[32] = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    float gains[32] = {};
    ASSERT_EQ(rdVESetAudioMediaNsLevel(audio, 3), VE_RESULT_OK);
    ASSERT_EQ(rdVESetAudioMediaEffect(audio, 6), VE_RESULT_OK);
    ASSERT_EQ(rdVESetAudioMediaNsLevel(audio, 0), VE_RESULT_OK);
    ASSERT_EQ(rdVESetAudioMediaEffect(audio, 0), VE_RESULT_OK);
    ASSERT_EQ(rdVESetAudioMediaEQ(audio, frequencies, gains), VE_RESULT_OK);
    const std::vector<float> mixed = mix();
    auto source = ve::AudioSource::open(dir->file("noisy.wav"), 1.0);
    ASSERT_TRUE(source);
    std::vector<float> decoded(mixed.size());
    source->read(0, static_cast<int>(decoded.size() / 2), decoded.data());
    EXPECT_TRUE(mixed == decoded);
}

TEST_F(AudioFilterTest, AudioExtractionWithNoiseSuppressionIsQuieterThanTheSource) {
    HAUDIOMEDIA audio = add("noisy.wav");
    ASSERT_NE(audio, nullptr);
    // Mono 16 kHz MP3 of the noisy tone without and with suppression level 2.
    auto extract = [&](int level, const std::string& out) {
        EXPECT_EQ(rdVESetAudioMediaNsLevel(audio, level), VE_RESULT_OK);
        EXPECT_EQ(rdVESetOutPath(vv, out.c_str()), VE_RESULT_OK);
        EXPECT_EQ(rdVESetAudioCodec(vv, "mp3"), VE_RESULT_OK);
        EXPECT_EQ(rdVESetAudioBitrate(vv, 128), VE_RESULT_OK);
        EXPECT_EQ(rdVESetAudioSamples(vv, 16000), VE_RESULT_OK);
        EXPECT_EQ(rdVESetAudioChannels(vv, 1), VE_RESULT_OK);
        EXPECT_EQ(rdVEEditMedia(vv), VE_RESULT_OK);
        int rate = 0;
        const std::vector<float> samples = vetest::soundSamples(out, rate);
        EXPECT_EQ(rate, 16000);
        return samples.size() >= 40000 ? fitTone(samples, 16000, 40000, 16000, 1) : ToneFit{};
    };
    const ToneFit source = extract(0, dir->file("plain.mp3"));
    const ToneFit suppressed = extract(2, dir->file("speech.mp3"));
    EXPECT_GT(source.residual, 0.005);
    EXPECT_LT(suppressed.residual, source.residual / 2); // level 2: 12 dB
    EXPECT_NEAR(suppressed.amplitude, source.amplitude, 0.1 * source.amplitude);
}

} // namespace

} // namespace AudioFilterTest_cpp
