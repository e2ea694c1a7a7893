// A clip's sound starts on the first sample of its cut and stops at the cut's end, at every speed:
// beeps that begin exactly on a cut's first sample are measured in exported WAV and M4A files
// (the first and the last sample over a threshold), with the next beep just past the cut.
#include "SoundOut.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace SoundEdgesTest_cpp {

namespace {

constexpr int64_t kSecond = 1000000;
constexpr double kThreshold = 0.05; // the beeps are 0.5; a leak or a fade shows well above this

// 8 s of 48 kHz stereo: a 100 ms cosine beep (full level on its first sample) at each whole second.
bool makeBeeps(const std::string& path, const std::vector<std::string>& codec) {
    std::vector<std::string> args = {
        "-f", "lavfi", "-i", "aevalsrc='if(lt(mod(t,1),0.1),0.5*cos(2*PI*1000*t),0)':s=48000:c=stereo:d=8"};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path);
    return vetest::runFfmpeg(args);
}

// The first and the last sample over the threshold within [from, to) seconds; -1 when none.
struct Edges {
    double first = -1, last = -1;
};
Edges edges(const std::vector<float>& sound, int rate, double from, double to) {
    Edges e;
    const int64_t a = std::max<int64_t>(0, std::llround(from * rate));
    const int64_t b = std::min<int64_t>(int64_t(sound.size()), std::llround(to * rate));
    for (int64_t i = a; i < b; ++i)
        if (std::fabs(sound[size_t(i)]) > kThreshold) {
            if (e.first < 0)
                e.first = double(i) / rate;
            e.last = double(i + 1) / rate;
        }
    return e;
}

struct Case {
    const char* source; // the beep file's extension ("mp4": a video clip with AAC at 44.1 kHz)
    const char* output; // the export's
    double speed;
};

} // namespace

TEST(SoundEdges, AClipSoundsFromItsFirstSampleToItsCutAtEverySpeed) {
    vetest::TempDir dir;
    ASSERT_TRUE(makeBeeps(dir.file("beeps.wav"), {"-c:a", "pcm_s16le"}));
    ASSERT_TRUE(makeBeeps(dir.file("beeps.m4a"), {"-c:a", "aac", "-b:a", "192k"}));
    soundout::writeGreyPicture(dir.file("grey.ppm"));
    ASSERT_TRUE(vetest::runFfmpeg(
        {"-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25:d=8", "-f", "lavfi", "-i",
         "aevalsrc='if(lt(mod(t,1),0.1),0.5*cos(2*PI*1000*t),0)':s=44100:c=stereo:d=8", "-c:v", "libx264",
         "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", dir.file("beeps.mp4")}));
    const Case cases[] = {
        {"wav", "wav", 1.0}, {"m4a", "wav", 1.0}, {"wav", "m4a", 1.0}, {"mp4", "mp4", 1.0},
        {"wav", "wav", 0.5}, {"m4a", "wav", 0.5}, {"wav", "wav", 1.5}, {"mp4", "mp4", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " → " + c.output + " at " + std::to_string(c.speed));
        const std::string out = dir.file(std::string("out.") + c.output);
        // The cut 2.0 … 4.99 s: beeps start on its first sample and at 3 and 4 s; the next one,
        // at 5 s, lies 10 ms past its end. On the timeline from 0.5 s, as a clip of its own.
        const int64_t cutStart = 2 * kSecond, cutEnd = 4990000, at = kSecond / 2;
        const double length = double(cutEnd - cutStart) / c.speed / 1e6;
        const std::string source = dir.file(std::string("beeps.") + c.source);
        const int64_t until = at + std::llround(length * 1e6);
        HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
        if (std::string(c.source) == "mp4") {
            // A clip on the main track after half a second of a picture.
            HSCENE still = rdVECreateScene(0, at);
            rdVEAddScene(vv, still);
            ASSERT_NE(rdVESceneAddMedia(still, dir.file("grey.ppm").c_str()), nullptr);
            HSCENE scene = rdVECreateScene(at, until);
            HMEDIA clip = rdVESceneAddMedia(scene, source.c_str());
            ASSERT_NE(clip, nullptr);
            ASSERT_EQ(rdVESetMediaCutTime(clip, cutStart, cutEnd), VE_RESULT_OK);
            ASSERT_EQ(rdVESetMediaPlaySpeed(clip, c.speed), VE_RESULT_OK);
            rdVEAddScene(vv, scene);
            ASSERT_EQ(rdVESetFrameSize(vv, 160, 120), VE_RESULT_OK);
        } else {
            HAUDIOMEDIA audio = rdVEAddAudioMedia(vv, source.c_str(), 1.0, cutStart, cutEnd, at, until);
            ASSERT_NE(audio, nullptr);
            ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, c.speed), VE_RESULT_OK);
        }
        int rate = 0;
        const std::vector<float> sound = soundout::exportedSound(vv, out, rate);
        ASSERT_GT(rate, 0);
        const double start = at / 1e6, end = start + length, beep = 0.1 / c.speed;
        // Nothing before the clip; its first beep from its first sample.
        const Edges first = edges(sound, rate, 0.0, start + beep + 0.05);
        EXPECT_NEAR(first.first, start, 0.002) << "the clip's first sample";
        // At normal speed the beeps inside start and stop where they were. (The tempo filter
        // spreads a beep over its windows: other tests place its energy.)
        for (int k = 1; c.speed == 1.0 && k <= 2; ++k) {
            const double on = start + k;
            const Edges e = edges(sound, rate, on - 0.2, on + beep + 0.1);
            EXPECT_NEAR(e.first, on, 0.002) << "beep " << k << " starts";
            EXPECT_NEAR(e.last, on + beep, 0.002) << "beep " << k << " ends";
        }
        // The clip's end: the beep past its cut never leaks in, nor anything after it.
        const Edges tail = edges(sound, rate, start + 2 / c.speed + beep + 0.03, end + 0.5);
        EXPECT_LT(tail.first, 0) << "sound at " << tail.first << " s, the clip ends at " << end << " s";
    }
}

} // namespace SoundEdgesTest_cpp
