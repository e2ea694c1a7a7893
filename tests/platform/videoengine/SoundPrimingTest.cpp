// Compressed sound starts where FFmpeg's own decode of the file puts it: AAC (MP4 and M4A), MP3
// and Opus (Ogg and WebM) carry encoder priming before their first sample, and their decoders need packets
// before a seek's target to be right by it. Short bursts at known source times are cut at in-points on the
// file's first sample, near it and in the middle, exported and mixed after a seek; every burst's onset must
// lie within a millisecond of the same burst in FFmpeg's decode.
#include "SoundOut.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioMixer.h"
#include "videoengine/encode/ReverseEncoder.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace SoundPrimingTest_cpp {

namespace {

constexpr int kRate = 48000;
constexpr double kLength = 3.0; // s of source
constexpr double kBurstTimes[] = {0, 0.06, 0.5, 1.2, 2.0};
constexpr double kTolerance = 0.001; // s
constexpr double kThreshold = 0.15;  // |x| that marks a burst (its peak is 0.5)

// 5 ms of 1 kHz at half level from each burst time on, starting on the wave's crest.
const char* const kBursts =
    "aevalsrc='if(lt(t,0.005)+between(t,0.06,0.065)+between(t,0.5,0.505)+between(t,1.2,1.205)+"
    "between(t,2,2.005),0.5*cos(2*PI*1000*t),0)':s=48000:c=stereo:d=3";

struct Format {
    const char* file;
    std::vector<std::string> codec;
    bool video = false; // a picture too: the clip goes on the main track
};

const Format kFormats[] = {
    {"aac.m4a", {"-c:a", "aac", "-b:a", "192k"}},         {"aac.mp4", {"-c:a", "aac", "-b:a", "192k"}, true},
    {"lame.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}}, {"opus.opus", {"-c:a", "libopus", "-b:a", "128k"}},
    {"opus.webm", {"-c:a", "libopus", "-b:a", "128k"}},
};

// In-points (µs): the file's first sample, inside the decoder's pre-roll from the start, just
// before a burst in the middle.
const int64_t kInPoints[] = {0, 40000, 1190000};

class SoundPrimingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new vetest::TempDir();
        for (const Format& f : kFormats) {
            std::vector<std::string> args = {"-f", "lavfi", "-i", kBursts};
            if (f.video)
                args.insert(args.end(), {"-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25:d=3", "-c:v",
                                         "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
            args.insert(args.end(), f.codec.begin(), f.codec.end());
            args.push_back(dir->file(f.file));
            ASSERT_TRUE(vetest::runFfmpeg(args)) << f.file;
            // FFmpeg's own decode, the reference every onset is measured against.
            ASSERT_TRUE(vetest::runFfmpeg({"-i", dir->file(f.file), "-vn", "-ar", "48000", "-c:a",
                                           "pcm_f32le", dir->file(std::string(f.file) + ".ref.wav")}));
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    // The first sample (s) of a burst within 20 ms of `near` s; -1 when none.
    static double onset(const std::vector<float>& sound, int rate, double near) {
        const int64_t a = std::max<int64_t>(0, std::llround((near - 0.02) * rate));
        const int64_t b = std::min<int64_t>(int64_t(sound.size()), std::llround((near + 0.02) * rate));
        for (int64_t i = a; i < b; ++i)
            if (std::fabs(sound[size_t(i)]) > kThreshold)
                return double(i) / rate;
        return -1;
    }

    // The onsets of FFmpeg's decode of a file (s of the source).
    static std::vector<double> referenceOnsets(const Format& f) {
        int rate = 0;
        const std::vector<float> ref =
            vetest::soundSamples(dir->file(std::string(f.file) + ".ref.wav"), rate);
        EXPECT_EQ(rate, kRate);
        std::vector<double> onsets;
        for (double t : kBurstTimes)
            onsets.push_back(onset(ref, rate, t));
        return onsets;
    }

    // Every burst the cut [inPoint, until) holds must start in `sound` (whose sample 0 is source
    // time `inPoint`) where the reference has it; returns the worst error (s).
    static double compare(const std::vector<float>& sound, int rate, const Format& f, int64_t inPoint,
                          double until) {
        const std::vector<double> ref = referenceOnsets(f);
        double worst = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            if (kBurstTimes[i] * 1e6 < inPoint || kBurstTimes[i] + 0.01 > until)
                continue;
            EXPECT_GE(ref[i], 0) << "FFmpeg's decode has no burst near " << kBurstTimes[i] << " s";
            const double heard = onset(sound, rate, ref[i] - inPoint / 1e6);
            const double got = heard < 0 ? -1 : heard + inPoint / 1e6;
            EXPECT_NEAR(got, ref[i], kTolerance) << "the burst at " << kBurstTimes[i] << " s";
            worst = std::max(worst, std::fabs(got - ref[i]));
        }
        return worst;
    }

    static vetest::TempDir* dir;
};
vetest::TempDir* SoundPrimingTest::dir = nullptr;

std::string describe(const Format& f, int64_t inPoint) {
    return std::string(f.file) + ", in-point " + std::to_string(inPoint) + " µs";
}

} // namespace

// The export: the cut placed at the timeline's start, as an audio row (or a clip of the main track
// when the file has a picture), written to a WAV file.
TEST_F(SoundPrimingTest, EveryBurstOfTheExportStartsWhereFfmpegDecodesIt) {
    for (const Format& f : kFormats) {
        for (const int64_t in : kInPoints) {
            SCOPED_TRACE(describe(f, in));
            const int64_t end = int64_t(kLength * 1e6) - 100000;
            const std::string out = dir->file("out.wav");
            HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
            if (f.video) {
                HSCENE scene = rdVECreateScene(0, end - in);
                HMEDIA clip = rdVESceneAddMedia(scene, dir->file(f.file).c_str());
                ASSERT_NE(clip, nullptr);
                ASSERT_EQ(rdVESetMediaCutTime(clip, in, end), VE_RESULT_OK);
                rdVEAddScene(vv, scene);
                ASSERT_EQ(rdVESetFrameSize(vv, 160, 120), VE_RESULT_OK);
            } else {
                ASSERT_NE(rdVEAddAudioMedia(vv, dir->file(f.file).c_str(), 1.0, in, end, 0, end - in),
                          nullptr);
            }
            int rate = 0;
            const std::vector<float> sound = soundout::exportedSound(vv, out, rate);
            ASSERT_GT(rate, 0);
            const double worst = compare(sound, rate, f, in, end / 1e6);
            std::printf("export %-10s in %7lld µs: worst onset error %.3f ms\n", f.file, (long long)in,
                        worst * 1e3);
        }
    }
}

// The player's mix: a read elsewhere first, so that the cut's start is reached by a seek.
TEST_F(SoundPrimingTest, EveryBurstOfTheMixAfterASeekStartsWhereFfmpegDecodesIt) {
    for (const Format& f : kFormats) {
        if (f.video)
            continue; // the same sound reader as the M4A file
        for (const int64_t in : kInPoints) {
            SCOPED_TRACE(describe(f, in));
            const int64_t end = int64_t(kLength * 1e6) - 100000;
            HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
            ASSERT_NE(rdVEAddAudioMedia(vv, dir->file(f.file).c_str(), 1.0, in, end, 0, end - in), nullptr);
            {
                ve::AudioMixer mixer(
                    std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
                std::vector<float> elsewhere(1024 * 2);
                ASSERT_EQ(mixer.mix(1500000 - in, 1024, elsewhere.data()), VE_RESULT_OK);
                // 0.3 s from the cut's start, left channel only.
                const int frames = int(0.3 * kRate);
                std::vector<float> stereo(size_t(frames) * 2);
                for (int done = 0; done < frames; done += 1024) {
                    const int n = std::min(1024, frames - done);
                    ASSERT_EQ(mixer.mix(ve::mixerTimeOf(done), n, stereo.data() + done * 2), VE_RESULT_OK);
                }
                std::vector<float> firstChannel(static_cast<size_t>(frames));
                for (int i = 0; i < frames; ++i)
                    firstChannel[size_t(i)] = stereo[size_t(i) * 2];
                const double worst = compare(firstChannel, kRate, f, in, in / 1e6 + 0.3);
                std::printf("mix    %-10s in %7lld µs: worst onset error %.3f ms\n", f.file, (long long)in,
                            worst * 1e3);
            }
            rdVEVirtualVideoDestory(vv);
        }
    }
}

// Reversal: read backwards piece by piece, each piece's sound decoded from a seek before it; the
// last piece reaches the file's first sample. In the reversed sound each burst ends where its
// onset lies in FFmpeg's decode, counted from the end (measured from the burst at 1.2 s: the two
// decodes' lengths may differ by the encoder's padding at the end).
TEST_F(SoundPrimingTest, EveryBurstOfAReversedFileEndsWhereFfmpegStartsIt) {
    for (const Format& f : kFormats) {
        // The MP4 file: the same sound reader as the M4A file, and the output's AAC would be
        // decoded again. WebM: its pieces are placed by millisecond packet times, a millisecond's
        // play either way.
        if (f.video || std::string(f.file).find(".webm") != std::string::npos)
            continue;
        SCOPED_TRACE(f.file);
        const std::string out = dir->file("reversed.wav");
        ve::ReverseControl control;
        const ve::ReverseResult r = ve::reverseMedia(dir->file(f.file), out, 1, control);
        ASSERT_EQ(r.result, VE_RESULT_OK) << r.detail;
        int rate = 0;
        const std::vector<float> reversed = vetest::soundSamples(out, rate);
        ASSERT_GT(rate, 0);
        const int64_t n = int64_t(reversed.size());
        // The source time (s, counted from the reversed sound's end) of the last sample over the
        // threshold within `reach` s of source time `near`; -1 when none.
        auto sourceOnset = [&](double near, double reach) {
            const int64_t a = std::max<int64_t>(0, n - 1 - std::llround((near + reach) * rate));
            const int64_t b = std::min<int64_t>(n, n - 1 - std::llround((near - reach) * rate) + 1);
            for (int64_t j = b - 1; j >= a; --j)
                if (std::fabs(reversed[size_t(j)]) > kThreshold)
                    return double(n - 1 - j) / rate;
            return -1.0;
        };
        const std::vector<double> ref = referenceOnsets(f);
        const size_t anchor = 3; // the burst at 1.2 s
        const double anchorAt = sourceOnset(ref[anchor], 0.1);
        ASSERT_GE(anchorAt, 0) << "no burst near 1.2 s";
        double worst = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            const double at = sourceOnset(ref[i] - ref[anchor] + anchorAt, 0.005);
            const double got = at < 0 ? -1 : at - anchorAt + ref[anchor];
            EXPECT_NEAR(got, ref[i], kTolerance) << "the burst at " << kBurstTimes[i] << " s";
            worst = std::max(worst, std::fabs(got - ref[i]));
        }
        std::printf("reverse %-10s: worst onset error %.3f ms\n", f.file, worst * 1e3);
    }
}

} // namespace SoundPrimingTest_cpp
