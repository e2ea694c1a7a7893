// Reverse conversion: pictures and sound backwards, the chunked decoding under a small memory
// budget, stop and close from another thread while encoding, and misuse of the calls.
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/TestMedia.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/encode/ReverseEncoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <thread>

namespace ReverseTest_cpp {

using vetest::PatternClip;
using vetest::testMedia;

namespace {

// The pattern's left-half grey of every output picture runs from the source's last to its first.
void expectBackwards(const std::string& path) {
    const std::vector<double> greys = vetest::greysOfPictures(path, 20, 60);
    ASSERT_EQ(int(greys.size()), PatternClip::kFrames);
    for (int i = 0; i < PatternClip::kFrames; ++i)
        EXPECT_NEAR(greys[size_t(i)], PatternClip::leftGrey(PatternClip::kFrames - 1 - i), 6.0)
            << "picture " << i;
}

TEST(Reverse, ClipPlaysBackwardsWithItsSound) {
    ASSERT_TRUE(testMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("reversed.mp4");
    HMEDIAREVERSE job = rdVEMediaReverseCreate();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(rdVEMediaReverseSetInputFile(job, testMedia().clip.c_str()), VE_RESULT_OK);
    EXPECT_EQ(rdVEMediaReverseSetOutputPath(job, out.c_str()), VE_RESULT_OK);
    EXPECT_EQ(rdVEMediaReverseSetEnocdeThreads(job, 2), VE_RESULT_OK);
    EXPECT_EQ(rdVEMediaReverseEncode(job), VE_RESULT_OK);
    EXPECT_DOUBLE_EQ(rdVEMediaReverseGetProgress(job), 100.0);
    EXPECT_EQ(rdVEMediaReverseClose(job), VE_RESULT_OK);
    EXPECT_EQ(rdVEMediaReverseGetProgress(job), 0.0);

    const vetest::OutputInfo info = vetest::probeOutput(out);
    EXPECT_EQ(info.width, PatternClip::kWidth);
    EXPECT_EQ(info.height, PatternClip::kHeight);
    EXPECT_NEAR(info.fps, PatternClip::kFps, 0.01);
    EXPECT_TRUE(info.hasAudio);
    // The first picture is the source's last: its grey and the place of its bar.
    int w = 0, h = 0;
    const std::vector<uint8_t> first = vetest::firstPicture(out, w, h);
    ASSERT_EQ(w, PatternClip::kWidth);
    const int lastFrame = PatternClip::kFrames - 1;
    EXPECT_NEAR(vetest::greyAt(first, w, 20, 60), PatternClip::leftGrey(lastFrame), 6.0);
    EXPECT_GT(vetest::greyAt(first, w, PatternClip::barLeft(lastFrame) + 4, 60), 200);
    expectBackwards(out);
    // The pattern's sound is a sine of amplitude 1/8 throughout.
    EXPECT_NEAR(vetest::soundLevel(out, 0.3, 1.7), 0.125 / std::sqrt(2.0), 0.02);
}

TEST(Reverse, SmallMemoryBudgetSplitsGroupsAndKeepsTheOrder) {
    ASSERT_TRUE(testMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("chunks.mkv");
    ve::ReverseControl control;
    // Room for only a few pictures: each 25-picture group is written in parts of 4.
    const ve::ReverseResult r = ve::reverseMedia(testMedia().clip, out, 2, control, 1);
    ASSERT_EQ(r.result, VE_RESULT_OK) << r.detail;
    expectBackwards(out);
}

TEST(Reverse, SoundAloneIsReversed) {
    ASSERT_TRUE(testMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("reversed.wav");
    ve::ReverseControl control;
    // The source: 1 s of tone, then 1 s of silence.
    const ve::ReverseResult r = ve::reverseMedia(testMedia().wav, out, 1, control);
    ASSERT_EQ(r.result, VE_RESULT_OK) << r.detail;
    EXPECT_FALSE(vetest::probeOutput(out).hasVideo);
    EXPECT_LT(vetest::soundLevel(out, 0.1, 0.9), 0.01);
    EXPECT_NEAR(vetest::soundLevel(out, 1.1, 1.9), 0.5 / std::sqrt(2.0), 0.03);
}

TEST(Reverse, StopAndCloseFromAnotherThreadWhileEncoding) {
    ASSERT_TRUE(testMedia().ok);
    vetest::TempDir dir;
    const std::string source = dir.file("long.mp4");
    ASSERT_TRUE(vetest::makeLongClip(source, 20, 320, 240));
    const std::string out = dir.file("long-reversed.mp4");
    for (const bool closeAtOnce : {false, true}) {
        HMEDIAREVERSE job = rdVEMediaReverseCreate();
        ASSERT_EQ(rdVEMediaReverseSetInputFile(job, source.c_str()), VE_RESULT_OK);
        ASSERT_EQ(rdVEMediaReverseSetOutputPath(job, out.c_str()), VE_RESULT_OK);
        int32_t result = -100;
        std::thread encoder([&] { result = rdVEMediaReverseEncode(job); });
        while (rdVEMediaReverseGetProgress(job) <= 0.0 && result == -100)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double atStop = rdVEMediaReverseGetProgress(job);
        if (closeAtOnce) {
            EXPECT_EQ(rdVEMediaReverseClose(job), VE_RESULT_OK); // the encoder still holds the job
        } else {
            EXPECT_EQ(rdVEMediaReverseStop(job), VE_RESULT_OK);
        }
        encoder.join();
        EXPECT_NE(result, VE_RESULT_OK);
        if (!closeAtOnce) {
            // Promptly by the work done, whatever the machine's speed: the stop came as the first
            // progress did, and the job went no more than a quarter of the clip further.
            EXPECT_LT(rdVEMediaReverseGetProgress(job) - atStop, 25.0) << "the job went on after the stop";
            EXPECT_EQ(rdVEMediaReverseClose(job), VE_RESULT_OK);
        }
        EXPECT_EQ(rdVEMediaReverseClose(job), VE_ERROR_INVALID_HANDLE);
        // Written under a temporary name until whole: a stopped job leaves nothing under its name
        // or beside it.
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "only the source";
    }
}

TEST(Reverse, KeepsTheDisplayRotationAndNeverOverwritesTheSource) {
    ASSERT_TRUE(testMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("rotated.mp4");
    ve::ReverseControl control;
    ASSERT_EQ(ve::reverseMedia(testMedia().rotated, out, 1, control).result, VE_RESULT_OK);
    RD_VE_AUDIO_INFO audio{};
    RD_VE_VIDEO_INFO source{}, reversed{};
    int64_t duration = 0;
    ASSERT_EQ(rdVEGetMediaInfoLite(testMedia().rotated.c_str(), &duration, &audio, &source), VE_RESULT_OK);
    ASSERT_EQ(rdVEGetMediaInfoLite(out.c_str(), &duration, &audio, &reversed), VE_RESULT_OK);
    EXPECT_EQ(reversed.nRotation, source.nRotation);
    EXPECT_EQ(reversed.nWidth, source.nWidth);

    const std::string copy = dir.file("copy.mp4");
    std::filesystem::copy_file(testMedia().clip, copy);
    const auto size = std::filesystem::file_size(copy);
    ve::ReverseControl again;
    EXPECT_EQ(ve::reverseMedia(copy, copy, 1, again).result, VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(std::filesystem::file_size(copy), size);
}

TEST(Reverse, Misuse) {
    ASSERT_TRUE(testMedia().ok);
    HMEDIAREVERSE job = rdVEMediaReverseCreate();
    EXPECT_EQ(rdVEMediaReverseEncode(job), VE_ERROR_INVALID_ARGUMENT); // nothing set
    EXPECT_EQ(rdVEMediaReverseSetInputFile(job, testMedia().missing.c_str()), VE_ERROR_OPEN_FILE);
    EXPECT_EQ(rdVEMediaReverseSetInputFile(job, nullptr), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEMediaReverseSetOutputPath(job, "/tmp/out.nosuchtype"), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEMediaReverseSetEnocdeThreads(job, -1), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEMediaReverseClose(job), VE_RESULT_OK);
    EXPECT_EQ(rdVEMediaReverseSetInputFile(job, testMedia().clip.c_str()), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEMediaReverseStop(job), VE_ERROR_INVALID_HANDLE);

    // A file that is not media: the encode fails, nothing looks like success.
    vetest::TempDir dir;
    job = rdVEMediaReverseCreate();
    ASSERT_EQ(rdVEMediaReverseSetInputFile(job, testMedia().noise.c_str()), VE_RESULT_OK);
    ASSERT_EQ(rdVEMediaReverseSetOutputPath(job, dir.file("x.mp4").c_str()), VE_RESULT_OK);
    EXPECT_NE(rdVEMediaReverseEncode(job), VE_RESULT_OK);
    EXPECT_EQ(rdVEMediaReverseClose(job), VE_RESULT_OK);
}

} // namespace

} // namespace ReverseTest_cpp
