// Sound inside a clip played slower or faster lies where the speed puts it: a source with a short
// tone burst every half second is played at several speeds, cut points and timeline places, and
// every burst's start and end in the output is measured against T + (t − I) ÷ s (T the clip's
// timeline start, I its cut start, t the source time, s the speed). A steady low tone keeps its
// level and pitch through the same tempo change.
#include "SoundOut.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioMixer.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace SpeedSoundTimingTest_cpp {

namespace {

constexpr int64_t kSecond = 1000000;
constexpr double kSpacing = 0.5;      // s of source between burst starts
constexpr double kBurst = 0.01;       // s
constexpr double kLevel = 0.5;        // the bursts' peak
constexpr double kTolerance = 0.005;  // s
constexpr double kSourceLength = 8.0; // s

const char* const kBursts = "aevalsrc='if(lt(mod(t,0.5),0.01),0.5*cos(2*PI*1000*t),0)':s=48000:c=stereo:d=8";

// Every half second a 10 ms burst of 1 kHz at full level from its first sample to its last: as a
// WAV file (an audio row) and as the sound of an MP4 clip (a clip on the main track).
bool makeBurstFiles(const vetest::TempDir& dir) {
    return vetest::runFfmpeg({"-f", "lavfi", "-i", kBursts, "-c:a", "pcm_s16le", dir.file("bursts.wav")}) &&
           vetest::runFfmpeg({"-f",       "lavfi",   "-i",        "color=c=gray:s=160x120:r=25:d=8",
                              "-f",       "lavfi",   "-i",        kBursts,
                              "-c:v",     "libx264", "-preset",   "veryfast",
                              "-pix_fmt", "yuv420p", "-c:a",      "aac",
                              "-b:a",     "192k",    "-shortest", dir.file("bursts.mp4")});
}

// The envelope of the sound: the mean of |x| over the millisecond around each sample (so that the
// tone's zero crossings do not count), zero outside the sound.
std::vector<float> envelope(const std::vector<float>& sound, int rate) {
    const int64_t half = rate / 2000, n = int64_t(sound.size());
    std::vector<float> env(sound.size());
    double sum = 0;
    for (int64_t i = -half; i < n + half; ++i) {
        if (i + half < n)
            sum += std::fabs(sound[size_t(i + half)]);
        if (i >= 0 && i < n)
            env[size_t(i)] = float(sum / double(2 * half + 1));
        if (i - half >= 0)
            sum -= std::fabs(sound[size_t(i - half)]);
    }
    return env;
}

// The first and the last moment (s) within [from, to) where the envelope is over a quarter of a
// burst's (|cos| averages 2/π of its peak); -1 when nowhere.
struct Span {
    double start = -1, end = -1;
};
Span burstSpan(const std::vector<float>& env, int rate, double from, double to) {
    const double threshold = 0.25 * kLevel * 2 / M_PI;
    Span span;
    const int64_t a = std::max<int64_t>(0, std::llround(from * rate));
    const int64_t b = std::min<int64_t>(int64_t(env.size()), std::llround(to * rate));
    for (int64_t i = a; i < b; ++i)
        if (env[size_t(i)] > threshold) {
            if (span.start < 0)
                span.start = double(i) / rate;
            span.end = double(i + 1) / rate;
        }
    return span;
}

struct Placement {
    double speed;
    int64_t cutStart, cutEnd; // I and the cut's end, µs of the source
    int64_t at;               // T, µs of the timeline
    bool filtered = false;    // noise suppression and an equalizer band before the tempo change
};

// Checks every burst of the clip heard from `heardFrom` (µs of the timeline) on, in a sound whose
// first sample is at `origin` µs of the timeline; returns the worst error (s) of a start or an end.
double checkBursts(const std::vector<float>& sound, int rate, const Placement& c, int64_t origin,
                   int64_t heardFrom) {
    const std::vector<float> env = envelope(sound, rate);
    double worst = 0;
    int bursts = 0;
    for (double t = 0; t < kSourceLength; t += kSpacing) {
        if (t < c.cutStart / 1e6 || t + kBurst > c.cutEnd / 1e6)
            continue;
        const double start = (c.at - origin + (t * 1e6 - c.cutStart) / c.speed) / 1e6;
        const double end = start + kBurst / c.speed;
        if (start < (heardFrom - origin) / 1e6)
            continue;
        // Up to half the bursts' spacing in the output either side.
        const double reach = kSpacing / c.speed / 2;
        const Span span = burstSpan(env, rate, start - reach, start + reach);
        if (span.start < 0) {
            ADD_FAILURE() << "no burst near " << start << " s";
            continue;
        }
        EXPECT_NEAR(span.start, start, kTolerance) << "the burst at " << t << " s of the source starts";
        EXPECT_NEAR(span.end, end, kTolerance) << "the burst at " << t << " s of the source ends";
        worst = std::max({worst, std::fabs(span.start - start), std::fabs(span.end - end)});
        ++bursts;
    }
    EXPECT_GE(bursts, 1);
    return worst;
}

const Placement kPlacements[] = {
    {1.0, 0, 8 * kSecond, 0},
    {0.5, 0, 8 * kSecond, 0},
    {0.75, 0, 8 * kSecond, 0},
    {1.5, 0, 8 * kSecond, 0},
    {2.0, 0, 8 * kSecond, 0},
    // An in-point between bursts, an out-point before the source's end, later on the timeline.
    {0.5, 1230000, 6 * kSecond, 700000},
    {0.75, 1230000, 7 * kSecond, 2 * kSecond},
    {1.5, 770000, 7600000, 1300000},
    {2.0, 2100000, 8 * kSecond, 333000},
    // The slowest and the fastest speed the clip's page offers.
    {0.1, 300000, 2 * kSecond, 500000},
    {10.0, 0, 8 * kSecond, 250000},
    // The filters' graph feeds the tempo change.
    {0.75, 1230000, 7 * kSecond, 2 * kSecond, true},
    {1.5, 770000, 7600000, 1300000, true},
};

const int32_t kBands[10] = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
const float kGains[10] = {0, 0, 0, 0, 0, 0, 0, 3, 0, 0};

std::string describe(const Placement& c) {
    return "speed " + std::to_string(c.speed) + ", cut " + std::to_string(c.cutStart) + " … " +
           std::to_string(c.cutEnd) + " µs, at " + std::to_string(c.at) + " µs" +
           (c.filtered ? ", filtered" : "");
}

// Beeps over a steady tone: a tone goes on all through, and every half second from 0.25 s a beep
// of another frequency lies over it for 40 ms, 3, 6 and 10 dB above the tone in turn. A rise or
// fall that small must still put the beep's start and end where the speed puts them.
struct ToneAndBeeps {
    int tone;     // Hz
    double level; // the tone's peak
    int beep;     // Hz
};
constexpr double kBeepAt = 0.25, kBeepLength = 0.04;
const double kBeepGains[3] = {1.4125, 1.9953, 3.1623}; // +3, +6, +10 dB over the tone

std::string toneAndBeepsSource(const ToneAndBeeps& s, double seconds) {
    const std::string level = std::to_string(s.level);
    const std::string gain = "(" + std::to_string(kBeepGains[0]) + "*eq(mod(floor(2*t),3),0)+" +
                             std::to_string(kBeepGains[1]) + "*eq(mod(floor(2*t),3),1)+" +
                             std::to_string(kBeepGains[2]) + "*eq(mod(floor(2*t),3),2))";
    return "aevalsrc='" + level + "*sin(2*PI*" + std::to_string(s.tone) + "*t)+gte(mod(t,0.5)," +
           std::to_string(kBeepAt) + ")*lt(mod(t,0.5)," + std::to_string(kBeepAt + kBeepLength) + ")*" +
           level + "*" + gain + "*cos(2*PI*" + std::to_string(s.beep) +
           "*t)':s=48000:c=stereo:d=" + std::to_string(seconds);
}

// The beep's part of the sound around each sample: its amplitude fitted at the beep's frequency
// over the 2 ms centred on the sample (whole periods of the tone and of the beep, so that the tone
// counts nothing).
std::vector<float> beepEnvelope(const std::vector<float>& sound, int rate, int frequency) {
    const int64_t half = rate / 1000, n = int64_t(sound.size());
    std::vector<float> env(sound.size());
    std::vector<double> c(sound.size() + 1), s(sound.size() + 1);
    for (int64_t i = 0; i < n; ++i) {
        const double phase = 2 * M_PI * frequency * double(i) / rate;
        c[size_t(i + 1)] = c[size_t(i)] + sound[size_t(i)] * std::cos(phase);
        s[size_t(i + 1)] = s[size_t(i)] + sound[size_t(i)] * std::sin(phase);
    }
    for (int64_t i = half; i + half <= n; ++i)
        env[size_t(i)] = float(
            2 *
            std::hypot(c[size_t(i + half)] - c[size_t(i - half)], s[size_t(i + half)] - s[size_t(i - half)]) /
            double(2 * half));
    return env;
}

// Checks every beep of the clip heard from `heardFrom` (µs of the timeline) on, in a sound whose
// first sample is at `origin` µs of the timeline: its start and end (where the beep's part is over
// half its own level) against where the speed puts them.
void checkBeeps(const std::vector<float>& sound, int rate, const ToneAndBeeps& s, const Placement& c,
                int64_t origin, int64_t heardFrom, double& worst) {
    const std::vector<float> env = beepEnvelope(sound, rate, s.beep);
    int beeps = 0;
    for (int k = 0; kBeepAt + 0.5 * k + kBeepLength <= c.cutEnd / 1e6; ++k) {
        const double t = kBeepAt + 0.5 * k;
        if (t < c.cutStart / 1e6)
            continue;
        const double start = (c.at - origin + (t * 1e6 - c.cutStart) / c.speed) / 1e6;
        const double end = start + kBeepLength / c.speed;
        if (start < (heardFrom - origin) / 1e6)
            continue;
        const double threshold = 0.5 * s.level * kBeepGains[k % 3];
        const double reach = kSpacing / c.speed / 2;
        const int64_t a = std::max<int64_t>(0, std::llround((start - reach) * rate));
        const int64_t b = std::min<int64_t>(int64_t(env.size()), std::llround((start + reach) * rate));
        double first = -1, last = -1;
        for (int64_t i = a; i < b; ++i)
            if (env[size_t(i)] > threshold) {
                if (first < 0)
                    first = double(i) / rate;
                last = double(i + 1) / rate;
            }
        if (first < 0) {
            ADD_FAILURE() << "no beep near " << start << " s";
            continue;
        }
        EXPECT_NEAR(first, start, kTolerance) << "the beep at " << t << " s of the source starts";
        EXPECT_NEAR(last, end, kTolerance) << "the beep at " << t << " s of the source ends";
        worst = std::max({worst, std::fabs(first - start), std::fabs(last - end)});
        ++beeps;
    }
    EXPECT_GE(beeps, 1);
}

const ToneAndBeeps kToneAndBeeps[] = {{1000, 0.1, 1500}, {500, 0.2, 2500}, {1000, 0.05, 3000}};

const Placement kBeepPlacements[] = {
    {0.5, 0, 3 * kSecond, 0},       {0.75, 120000, 3600000, 400000}, {1.5, 0, 6 * kSecond, 250000},
    {2.0, 1100000, 6 * kSecond, 0}, {0.1, 600000, 1800000, 300000},  {10.0, 0, 6 * kSecond, 100000},
};
} // namespace

// The export: the clip as an audio row and as a clip of the main track (after a still picture
// up to its start), written to a WAV file.
TEST(SpeedSoundTiming, EveryBurstOfASpedClipLiesWhereTheSpeedPutsItInTheExport) {
    vetest::TempDir dir;
    ASSERT_TRUE(makeBurstFiles(dir));
    soundout::writeGreyPicture(dir.file("grey.ppm"));
    for (const bool mainTrack : {false, true}) {
        for (const Placement& c : kPlacements) {
            SCOPED_TRACE(describe(c) + (mainTrack ? ", main track" : ", audio row"));
            const std::string out = dir.file("out.wav");
            const int64_t until = c.at + std::llround(double(c.cutEnd - c.cutStart) / c.speed);
            HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
            if (mainTrack) {
                if (c.at > 0) {
                    HSCENE still = rdVECreateScene(0, c.at);
                    rdVEAddScene(vv, still);
                    ASSERT_NE(rdVESceneAddMedia(still, dir.file("grey.ppm").c_str()), nullptr);
                }
                HSCENE scene = rdVECreateScene(c.at, until);
                HMEDIA clip = rdVESceneAddMedia(scene, dir.file("bursts.mp4").c_str());
                ASSERT_NE(clip, nullptr);
                ASSERT_EQ(rdVESetMediaCutTime(clip, c.cutStart, c.cutEnd), VE_RESULT_OK);
                ASSERT_EQ(rdVESetMediaPlaySpeed(clip, c.speed), VE_RESULT_OK);
                if (c.filtered) {
                    ASSERT_EQ(rdVESetMediaAudioNsLevel(clip, 2), VE_RESULT_OK);
                    ASSERT_EQ(rdVESetMediaAudioMediaEQ(clip, kBands, kGains), VE_RESULT_OK);
                }
                rdVEAddScene(vv, scene);
                ASSERT_EQ(rdVESetFrameSize(vv, 160, 120), VE_RESULT_OK);
            } else {
                HAUDIOMEDIA audio = rdVEAddAudioMedia(vv, dir.file("bursts.wav").c_str(), 1.0, c.cutStart,
                                                      c.cutEnd, c.at, until);
                ASSERT_NE(audio, nullptr);
                ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, c.speed), VE_RESULT_OK);
                if (c.filtered) {
                    ASSERT_EQ(rdVESetAudioMediaNsLevel(audio, 2), VE_RESULT_OK);
                    ASSERT_EQ(rdVESetAudioMediaEQ(audio, kBands, kGains), VE_RESULT_OK);
                }
            }
            int rate = 0;
            const std::vector<float> sound = soundout::exportedSound(vv, out, rate);
            ASSERT_GT(rate, 0);
            checkBursts(sound, rate, c, 0, 0);
        }
    }
}

// The player mixes its sound in blocks of 1024 frames from the play-head on, after a seek from
// anywhere inside the clip: the tempo change starts over there with every burst in its place.
TEST(SpeedSoundTiming, APlayFromInsideASpedClipHasItsBurstsInPlace) {
    vetest::TempDir dir;
    ASSERT_TRUE(makeBurstFiles(dir));
    for (const Placement& c : kPlacements) {
        const int64_t length = std::llround(double(c.cutEnd - c.cutStart) / c.speed);
        for (const int64_t playFrom : {c.at + length / 3 + 1234, c.at + length / 2 + 20000}) {
            SCOPED_TRACE(describe(c) + ", played from " + std::to_string(playFrom) + " µs");
            HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
            HAUDIOMEDIA audio = rdVEAddAudioMedia(vv, dir.file("bursts.wav").c_str(), 1.0, c.cutStart,
                                                  c.cutEnd, c.at, c.at + length);
            ASSERT_NE(audio, nullptr);
            ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, c.speed), VE_RESULT_OK);
            if (c.filtered) {
                ASSERT_EQ(rdVESetAudioMediaNsLevel(audio, 2), VE_RESULT_OK);
                ASSERT_EQ(rdVESetAudioMediaEQ(audio, kBands, kGains), VE_RESULT_OK);
            }
            std::vector<float> leftChannel;
            ASSERT_TRUE(soundout::playedLeftChannel(vv, playFrom, c.at + length, leftChannel));
            // The first burst may be cut by the play-head: from the next one on.
            checkBursts(leftChannel, ve::AudioMixer::kSampleRate, c, playFrom,
                        playFrom + std::llround(kSpacing * 1e6 / c.speed / 2));
            rdVEVirtualVideoDestory(vv);
        }
    }
}

// Beeps over a steady tone, in the export and in the player's blocks from a play-head inside the
// clip: each beep starts and ends where the speed puts it, however little it lifts the tone.
TEST(SpeedSoundTiming, BeepsOverASteadyToneLieWhereTheSpeedPutsThem) {
    vetest::TempDir dir;
    for (const ToneAndBeeps& s : kToneAndBeeps) {
        const std::string source = dir.file("beeps.wav");
        ASSERT_TRUE(
            vetest::runFfmpeg({"-f", "lavfi", "-i", toneAndBeepsSource(s, 6), "-c:a", "pcm_f32le", source}));
        for (const Placement& c : kBeepPlacements) {
            const std::string what = std::to_string(s.tone) + " Hz at " + std::to_string(s.level) +
                                     ", beeps of " + std::to_string(s.beep) + " Hz, " + describe(c);
            SCOPED_TRACE(what);
            const int64_t length = std::llround(double(c.cutEnd - c.cutStart) / c.speed);
            double exported = 0, played = 0;
            {
                const std::string out = dir.file("out.wav");
                HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
                HAUDIOMEDIA audio =
                    rdVEAddAudioMedia(vv, source.c_str(), 1.0, c.cutStart, c.cutEnd, c.at, c.at + length);
                ASSERT_NE(audio, nullptr);
                ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, c.speed), VE_RESULT_OK);
                int rate = 0;
                const std::vector<float> sound = soundout::exportedSound(vv, out, rate);
                ASSERT_GT(rate, 0);
                checkBeeps(sound, rate, s, c, 0, 0, exported);
            }
            {
                const int64_t playFrom = c.at + length / 3 + 1234;
                HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
                HAUDIOMEDIA audio =
                    rdVEAddAudioMedia(vv, source.c_str(), 1.0, c.cutStart, c.cutEnd, c.at, c.at + length);
                ASSERT_NE(audio, nullptr);
                ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, c.speed), VE_RESULT_OK);
                std::vector<float> leftChannel;
                ASSERT_TRUE(soundout::playedLeftChannel(vv, playFrom, c.at + length, leftChannel));
                rdVEVirtualVideoDestory(vv);
                checkBeeps(leftChannel, ve::AudioMixer::kSampleRate, s, c, playFrom,
                           playFrom + std::llround(kSpacing * 1e6 / c.speed / 2), played);
            }
            std::printf("%s: worst %.2f ms exported, %.2f ms played\n", what.c_str(), exported * 1e3,
                        played * 1e3);
        }
    }
}

// A beep a few dB over a steady tone next to the clip's cut points: starting a few milliseconds
// after the cut's start, ending a few before its end, or cut in two by them, at every speed the
// clip's page offers, in the export and in the player's blocks. Each beep edge inside the cut lies
// where the speed puts it. (A rise or fall soon after the sound starts was taken for the sound's
// own swings: a beep 10 ms into a cut played at 0.1× was heard 90 ms early, from the clip's start.)
TEST(SpeedSoundTiming, BeepsNextToTheCutPointsLieWhereTheSpeedPutsThem) {
    vetest::TempDir dir;
    struct Cut {
        double start, end; // s of the source
    };
    // The +3 dB beep at 1.75 … 1.79 s, a few ms inside either cut point; then cut points inside
    // the beeps at 1.75 … 1.79 and 2.25 … 2.29 s.
    std::vector<Cut> cuts;
    for (const double gap : {0.002, 0.005, 0.01, 0.02})
        cuts.push_back({1.75 - gap, 1.75 + kBeepLength + gap});
    cuts.push_back({1.78, 2.26});
    const double speeds[] = {0.1, 0.25, 0.5, 0.75, 1.5, 2.0, 4.0, 10.0};
    const int64_t at = 300000;
    for (const ToneAndBeeps& s : {kToneAndBeeps[0], kToneAndBeeps[1]}) {
        const std::string source = dir.file("beeps.wav");
        ASSERT_TRUE(
            vetest::runFfmpeg({"-f", "lavfi", "-i", toneAndBeepsSource(s, 3), "-c:a", "pcm_f32le", source}));
        for (const Cut& cut : cuts) {
            for (const double speed : speeds) {
                double worst[2] = {0, 0}; // exported, played
                const Placement c{speed, std::llround(cut.start * 1e6), std::llround(cut.end * 1e6), at};
                for (const bool player : {false, true}) {
                    SCOPED_TRACE(std::to_string(s.tone) + " Hz under " + std::to_string(s.beep) + " Hz, " +
                                 describe(c) + (player ? ", played" : ", exported"));
                    const int64_t length = std::llround(double(c.cutEnd - c.cutStart) / c.speed);
                    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
                    HAUDIOMEDIA audio =
                        rdVEAddAudioMedia(vv, source.c_str(), 1.0, c.cutStart, c.cutEnd, c.at, c.at + length);
                    ASSERT_NE(audio, nullptr);
                    ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, c.speed), VE_RESULT_OK);
                    std::vector<float> sound;
                    int rate = ve::AudioMixer::kSampleRate;
                    if (player) {
                        ve::AudioMixer mixer(std::static_pointer_cast<ve::VirtualVideo>(
                            ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
                        const int64_t frames = ve::mixerFrameOf(c.at + length);
                        std::vector<float> stereo(size_t(frames + 1024) * 2);
                        for (int64_t done = 0; done < frames; done += 1024)
                            ASSERT_EQ(mixer.mix(ve::mixerTimeOf(done), 1024, stereo.data() + done * 2),
                                      VE_RESULT_OK);
                        sound.resize(size_t(frames));
                        for (int64_t i = 0; i < frames; ++i)
                            sound[size_t(i)] = stereo[size_t(i) * 2];
                    } else {
                        const std::string out = dir.file("out.wav");
                        ASSERT_EQ(rdVESetOutPath(vv, out.c_str()), VE_RESULT_OK);
                        ASSERT_EQ(rdVEEditMedia(vv), VE_RESULT_OK);
                        sound = vetest::soundSamples(out, rate);
                        ASSERT_GT(rate, 0);
                    }
                    rdVEVirtualVideoDestory(vv);
                    // Each beep edge inside the cut: where the beep's part crosses half its level.
                    const std::vector<float> env = beepEnvelope(sound, rate, s.beep);
                    const double clipEnd = (c.at + length) / 1e6;
                    for (int k = 0; kBeepAt + 0.5 * k < cut.end; ++k) {
                        const double t = kBeepAt + 0.5 * k;
                        if (t + kBeepLength <= cut.start)
                            continue;
                        const double start = (c.at + (t * 1e6 - c.cutStart) / c.speed) / 1e6,
                                     end = start + kBeepLength / c.speed;
                        const double from = std::max(c.at / 1e6, start), to = std::min(clipEnd, end);
                        // A part of a beep shorter than the fit's 2 ms cannot be measured.
                        if (to - from < 0.003)
                            continue;
                        // Up to half the beeps' spacing in the output either side.
                        const double reach = kSpacing / c.speed / 2;
                        double first = -1, last = -1;
                        const double threshold = 0.5 * s.level * kBeepGains[k % 3];
                        for (int64_t i = std::llround((from - reach) * rate);
                             i < std::llround((to + reach) * rate); ++i)
                            if (i >= 0 && i < int64_t(env.size()) && env[size_t(i)] > threshold) {
                                if (first < 0)
                                    first = double(i) / rate;
                                last = double(i + 1) / rate;
                            }
                        if (first < 0) {
                            ADD_FAILURE() << "no beep at " << t << " s of the source";
                            continue;
                        }
                        if (t > cut.start) {
                            EXPECT_NEAR(first, start, kTolerance) << "the beep at " << t << " s starts";
                            worst[player ? 1 : 0] = std::max(worst[player ? 1 : 0], std::fabs(first - start));
                        }
                        if (t + kBeepLength < cut.end) {
                            EXPECT_NEAR(last, end, kTolerance) << "the beep at " << t << " s ends";
                            worst[player ? 1 : 0] = std::max(worst[player ? 1 : 0], std::fabs(last - end));
                        }
                    }
                }
                std::printf(
                    "%d Hz under %d Hz, cut %.3f … %.3f s, speed %.2f: worst %.2f ms exported, %.2f ms "
                    "played\n",
                    s.tone, s.beep, cut.start, cut.end, speed, worst[0] * 1e3, worst[1] * 1e3);
            }
        }
    }
}

// A steady low tone keeps its pitch and level through the tempo change: the tone's part in each
// 40 ms of the output (its amplitude fitted at its own frequency) stays within 5 % of the source's.
// (A level finder that took a low tone's zero crossings for ends of its sound cut it to pieces.)
TEST(SpeedSoundTiming, ASteadyLowToneKeepsItsLevelAndPitchAtEverySpeed) {
    vetest::TempDir dir;
    for (const double frequency : {55.0, 110.0, 1000.0}) {
        const std::string tone = dir.file("tone.wav");
        ASSERT_TRUE(vetest::runFfmpeg(
            {"-f", "lavfi", "-i",
             "aevalsrc='0.5*sin(2*PI*" + std::to_string(int(frequency)) + "*t)':s=48000:c=stereo:d=3", "-c:a",
             "pcm_f32le", tone}));
        for (const double speed : {0.5, 0.75, 1.5, 2.0}) {
            SCOPED_TRACE(std::to_string(frequency) + " Hz at speed " + std::to_string(speed));
            const int64_t length = std::llround(3e6 / speed);
            HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
            HAUDIOMEDIA audio = rdVEAddAudioMedia(vv, tone.c_str(), 1.0, 0, 3 * kSecond, 0, length);
            ASSERT_NE(audio, nullptr);
            ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, speed), VE_RESULT_OK);
            ve::AudioMixer mixer(
                std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
            const int64_t frames = ve::mixerFrameOf(length);
            std::vector<float> out(size_t(frames) * 2);
            for (int64_t done = 0; done < frames; done += 1024) {
                const int n = int(std::min<int64_t>(1024, frames - done));
                ASSERT_EQ(mixer.mix(ve::mixerTimeOf(done), n, out.data() + done * 2), VE_RESULT_OK);
            }
            rdVEVirtualVideoDestory(vv);
            // Whole periods of the tone, some 40 ms or more.
            const int window =
                int(std::lround(std::ceil(0.04 * frequency) / frequency * ve::AudioMixer::kSampleRate));
            double lowest = 1, highest = 0;
            // The steady middle: at the clip's ends the tone starts and stops (a level jump).
            const int64_t margin = ve::mixerFrameOf(100000);
            for (int64_t a = margin; a + window <= frames - margin; a += window) {
                double c = 0, s = 0;
                for (int i = 0; i < window; ++i) {
                    const double phase = 2 * M_PI * frequency * double(a + i) / ve::AudioMixer::kSampleRate;
                    c += out[size_t(a + i) * 2] * std::cos(phase);
                    s += out[size_t(a + i) * 2] * std::sin(phase);
                }
                const double amplitude = 2 * std::hypot(c, s) / window;
                lowest = std::min(lowest, amplitude);
                highest = std::max(highest, amplitude);
            }
            EXPECT_GT(lowest, 0.5 * 0.95);
            EXPECT_LT(highest, 0.5 * 1.05);
        }
    }
}

// A sound of even level keeps it at every speed, the slowest above all: the level of each 10 ms of
// the output (2.5 ms apart, over two periods where a tone's period is longer) stays over a share of
// the source's. A steady tone, a sweep (whose parts lying apart in time are never quite alike, so
// that windows crossing partly cancel) and notes struck every quarter second (each an edge, with
// the segments that go with them) and voice-like pulses (each dying away before the next, which
// are no ends of the sound); the notes' and the pulses' level is taken against the quietest of the
// source within 25 ms of the place. (Copies joined by what was not heard of them cancelled to a
// tenth of the level after edges of slowed clips; crossing windows lost 40 % of a sweep's level;
// each pulse taken for an end of the sound left slowed voices a tenth of their level.)
TEST(SpeedSoundTiming, ASteadyToneASweepAndNotesKeepTheirLevelAtEverySpeed) {
    vetest::TempDir dir;
    struct Sound {
        const char* name;
        std::string expression;
        double seconds;
        double window; // s over which the level is taken
        bool local;    // against the source's own level near the place
        double share;  // the lowest share of it allowed
    };
    const Sound sounds[] = {
        {"a 110 Hz tone", "0.3*sin(2*PI*110*t)", 2, 2.0 / 110, false, 0.9},
        {"a 440 Hz tone", "0.3*sin(2*PI*440*t)", 2, 0.01, false, 0.9},
        {"a sweep from 200 Hz to 8 kHz", "0.3*sin(2*PI*200*(exp(1.2296*t)-1)/1.2296)", 3, 0.01, false, 0.75},
        {"notes every quarter second",
         "0.3*exp(-4*mod(t,0.25))*min(1,mod(t,0.25)/"
         "0.003)*(sin(2*PI*F*mod(t,0.25))+0.5*sin(4*PI*F*mod(t,0.25)))",
         2, 0.01, true, 0.75},
        // A low voice: at each of its pulses, 10 ms apart, a formant rings and dies away.
        {"voice-like pulses", "0.3*exp(-600*mod(t,0.01))*sin(2*PI*700*mod(t,0.01))", 2, 0.01, true, 0.6},
    };
    // The slowest and the fastest speed the clip's page offers and some between.
    const double speeds[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.75, 1.5, 2.0, 4.0, 10.0};
    const int rate = ve::AudioMixer::kSampleRate;
    for (const Sound& sound : sounds) {
        std::string expression = sound.expression;
        // Each note a fifth above the last, within an octave from 220 Hz.
        const std::string note = "(220*pow(2,mod(5*floor(4*t),12)/12))";
        for (size_t at; (at = expression.find('F')) != std::string::npos;)
            expression.replace(at, 1, note);
        const std::string file = dir.file("sound.wav");
        ASSERT_TRUE(vetest::runFfmpeg(
            {"-f", "lavfi", "-i",
             "aevalsrc='" + expression + "':s=48000:c=stereo:d=" + std::to_string(sound.seconds), "-c:a",
             "pcm_f32le", file}));
        int sourceRate = 0;
        const std::vector<float> source = vetest::soundSamples(file, sourceRate);
        ASSERT_EQ(sourceRate, rate);
        const int window = int(std::lround(sound.window * rate));
        const auto levels = [window](const std::vector<float>& x) {
            std::vector<double> sums(x.size() + 1), level(x.size());
            for (size_t i = 0; i < x.size(); ++i)
                sums[i + 1] = sums[i] + double(x[i]) * x[i];
            for (size_t i = 0; i < x.size(); ++i) {
                const size_t a = i >= size_t(window / 2) ? i - size_t(window / 2) : 0;
                const size_t b = std::min(x.size(), a + size_t(window));
                level[i] = std::sqrt((sums[b] - sums[a]) / double(b - a));
            }
            return level;
        };
        const std::vector<double> sourceLevel = levels(source);
        const double even = 0.3 / std::sqrt(2.0);
        for (const double speed : speeds) {
            SCOPED_TRACE(std::string(sound.name) + " at speed " + std::to_string(speed));
            const int64_t cut = std::llround(sound.seconds * 1e6);
            const int64_t length = std::llround(double(cut) / speed);
            HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
            HAUDIOMEDIA audio = rdVEAddAudioMedia(vv, file.c_str(), 1.0, 0, cut, 0, length);
            ASSERT_NE(audio, nullptr);
            ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, speed), VE_RESULT_OK);
            ve::AudioMixer mixer(
                std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
            const int64_t frames = ve::mixerFrameOf(length);
            std::vector<float> stereo(static_cast<size_t>(frames) * 2);
            for (int64_t done = 0; done < frames; done += 1024) {
                const int n = int(std::min<int64_t>(1024, frames - done));
                ASSERT_EQ(mixer.mix(ve::mixerTimeOf(done), n, stereo.data() + done * 2), VE_RESULT_OK);
            }
            rdVEVirtualVideoDestory(vv);
            std::vector<float> leftChannel(static_cast<size_t>(frames));
            for (int64_t i = 0; i < frames; ++i)
                leftChannel[size_t(i)] = stereo[size_t(i) * 2];
            const std::vector<double> level = levels(leftChannel);
            // From 20 ms after the clip's start to 20 ms before its end.
            double lowest = 1e9, where = 0;
            for (int64_t o = rate / 50; o + rate / 50 < frames; o += rate / 400) {
                double reference = even;
                if (sound.local) {
                    const int64_t place = std::llround(double(o) * speed);
                    // Where the quietest within reach would lie past the sound's end (the last
                    // pulse dies away into it), there is nothing to hold the output to.
                    if (place + rate / 40 >= int64_t(source.size()))
                        continue;
                    reference = 1e9;
                    for (int64_t q = std::max<int64_t>(0, place - rate / 40);
                         q <= std::min<int64_t>(int64_t(source.size()) - 1, place + rate / 40); ++q)
                        reference = std::min(reference, sourceLevel[size_t(q)]);
                }
                if (level[size_t(o)] / reference < lowest) {
                    lowest = level[size_t(o)] / reference;
                    where = double(o) / rate;
                }
            }
            EXPECT_GT(lowest, sound.share) << "at " << where << " s of the clip";
            std::printf("%s at speed %.2f: lowest level %.2f of the source's\n", sound.name, speed, lowest);
        }
    }
}

} // namespace SpeedSoundTimingTest_cpp
