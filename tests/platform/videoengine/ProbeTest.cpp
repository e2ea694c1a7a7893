// Probing: the information blocks the import reads, for every kind of file it meets.
#include "support/TestMedia.h"
#include "videoengine/ModelBuild.h"
#include "videoengine/VideoEngine.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace ProbeTest_cpp {

using vetest::testMedia;

namespace {

struct Probed {
    int32_t result = 0;
    int64_t duration = -1;
    RD_VE_AUDIO_INFO audio;
    RD_VE_VIDEO_INFO video;
};

Probed probe(const std::string& path) {
    Probed p;
    std::memset(&p.audio, 0, sizeof p.audio);
    std::memset(&p.video, 0, sizeof p.video);
    p.result = rdVEGetMediaInfoLite(path.c_str(), &p.duration, &p.audio, &p.video);
    return p;
}

} // namespace

TEST(Probe, InformationBlocksKeepTheirOffsets) {
    // The program reads these bytes at fixed places.
    EXPECT_EQ(offsetof(RD_VE_AUDIO_INFO, szCodecName), 4u);
    EXPECT_EQ(offsetof(RD_VE_AUDIO_INFO, nChannels), 132u);
    EXPECT_EQ(offsetof(RD_VE_AUDIO_INFO, nSampleRate), 136u);
    EXPECT_EQ(offsetof(RD_VE_AUDIO_INFO, nBitrate), 140u);
    EXPECT_EQ(offsetof(RD_VE_VIDEO_INFO, szCodecName), 4u);
    EXPECT_EQ(offsetof(RD_VE_VIDEO_INFO, nWidth), 132u);
    EXPECT_EQ(offsetof(RD_VE_VIDEO_INFO, nHeight), 136u);
    EXPECT_EQ(offsetof(RD_VE_VIDEO_INFO, nBitrate), 140u);
    EXPECT_EQ(offsetof(RD_VE_VIDEO_INFO, dbFrameRate), 144u);
    EXPECT_EQ(offsetof(RD_VE_VIDEO_INFO, dbAspect), 152u);
    EXPECT_EQ(offsetof(VIDEO_KEY_FRAME_PARAM, rtShow), 8u);
    EXPECT_EQ(offsetof(VIDEO_KEY_FRAME_PARAM, alpha), 28u);
    EXPECT_EQ(offsetof(RD_VE_TEXT_PARAM, szText), 52u);
    EXPECT_EQ(offsetof(RD_VE_TEXT_PARAM, nFontSize), 2228u);
    EXPECT_EQ(offsetof(RD_VE_TEXT_PARAM, clrRect), 2296u);
}

TEST(Probe, VideoWithSound) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    const Probed p = probe(m.clip);
    ASSERT_EQ(p.result, VE_RESULT_OK);
    EXPECT_NEAR(p.duration, 2000000, 50000);
    EXPECT_STREQ(p.video.szCodecName, "h264");
    EXPECT_EQ(p.video.nWidth, 160);
    EXPECT_EQ(p.video.nHeight, 120);
    EXPECT_NEAR(p.video.dbFrameRate, 25.0, 1e-6);
    EXPECT_NEAR(p.video.dbAspect, 160.0 / 120.0, 1e-6);
    EXPECT_GT(p.video.nBitrate, 0);
    EXPECT_EQ(p.video.bStillPicture, 0);
    EXPECT_STREQ(p.audio.szCodecName, "aac");
    EXPECT_EQ(p.audio.nChannels, 1);
    EXPECT_EQ(p.audio.nSampleRate, 44100);
    EXPECT_GT(p.audio.nBitrate, 0);
}

TEST(Probe, RotationAndSampleAspectGiveTheDisplayedShape) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    const Probed rotated = probe(m.rotated);
    ASSERT_EQ(rotated.result, VE_RESULT_OK);
    EXPECT_EQ(rotated.video.nWidth, 90);
    EXPECT_EQ(rotated.video.nHeight, 160);
    EXPECT_EQ(rotated.video.nRotation, 270);
    EXPECT_NEAR(rotated.video.dbAspect, 90.0 / 160.0, 1e-6);
    EXPECT_EQ(rotated.audio.nChannels, 0); // no sound: both audio values stay 0
    EXPECT_EQ(rotated.audio.nSampleRate, 0);

    const Probed wide = probe(m.anamorphic);
    ASSERT_EQ(wide.result, VE_RESULT_OK);
    EXPECT_EQ(wide.video.nWidth, 120);
    EXPECT_EQ(wide.video.nHeight, 90);
    EXPECT_NEAR(wide.video.dbAspect, 16.0 / 9.0, 1e-6);
}

TEST(Probe, PicturesAreStillsOfOneFrame) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    struct Case {
        std::string path;
        const char* codec;
    };
    for (const Case& c :
         {Case{m.png, "png"}, Case{m.jpg, "mjpeg"}, Case{m.bmp, "bmp"}, Case{m.webp, "webp"}}) {
        SCOPED_TRACE(c.path);
        const Probed p = probe(c.path);
        ASSERT_EQ(p.result, VE_RESULT_OK);
        EXPECT_STREQ(p.video.szCodecName, c.codec);
        EXPECT_EQ(p.video.nWidth, 64);
        EXPECT_EQ(p.video.nHeight, 48);
        EXPECT_EQ(p.video.bStillPicture, 1);
        // Positive but below the import's 50,000 µs picture limit.
        EXPECT_GT(p.duration, 0);
        EXPECT_LT(p.duration, 50000);
        EXPECT_EQ(p.audio.nChannels, 0);
    }
}

TEST(Probe, AnimatedGifHasALength) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    const Probed p = probe(m.gif);
    ASSERT_EQ(p.result, VE_RESULT_OK);
    EXPECT_STREQ(p.video.szCodecName, "gif");
    EXPECT_EQ(p.video.bStillPicture, 0);
    EXPECT_NEAR(p.duration, 1000000, 150000);
}

TEST(Probe, AudioOnlyFileHasNoPicture) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    const Probed p = probe(m.mp3);
    ASSERT_EQ(p.result, VE_RESULT_OK);
    EXPECT_STREQ(p.audio.szCodecName, "mp3");
    EXPECT_EQ(p.audio.nChannels, 2);
    EXPECT_EQ(p.audio.nSampleRate, 44100);
    EXPECT_NEAR(p.duration, 1000000, 80000);
    EXPECT_EQ(p.video.nWidth, 0);
    EXPECT_EQ(p.video.nHeight, 0);
    EXPECT_EQ(p.video.szCodecName[0], '\0');
}

TEST(Probe, DamagedOrMissingFilesFailAndLeaveTheBlocksAlone) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    for (const std::string& path : {m.truncated, m.noise, m.missing}) {
        SCOPED_TRACE(path);
        const Probed p = probe(path);
        EXPECT_EQ(p.result, VE_ERROR_OPEN_FILE);
        EXPECT_EQ(p.duration, -1);
        EXPECT_EQ(p.video.nWidth, 0);
        EXPECT_EQ(p.audio.nChannels, 0);
    }
    EXPECT_EQ(rdVEGetMediaInfoLite(nullptr, nullptr, nullptr, nullptr), VE_ERROR_INVALID_ARGUMENT);
}

TEST(Probe, PathIsTakenLiterally) {
    // A file name with a picture-sequence pattern or a protocol-like prefix is still just a file.
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    vetest::TempDir dir;
    const std::string odd = dir.file("frame%03d.png");
    ASSERT_TRUE(vetest::makePicture(m.png + ".tmp.png", 8, 8));
    std::filesystem::rename(m.png + ".tmp.png", odd);
    const Probed p = probe(odd);
    ASSERT_EQ(p.result, VE_RESULT_OK);
    EXPECT_EQ(p.video.nWidth, 8);
    EXPECT_EQ(probe("concat:" + m.clip + "|" + m.clip).result, VE_ERROR_OPEN_FILE);
}

TEST(Probe, AFileProbedBeforeAnswersAgainUntilItChanges) {
    // Many items of a project use the same file: its second probe gives the same answer, and a
    // file replaced under the same name (another picture, another size and time) is probed anew,
    // as is one that became unreadable.
    vetest::TempDir dir;
    const std::string path = dir.file("still.png");
    ASSERT_TRUE(vetest::makePicture(path, 8, 6));
    const Probed first = probe(path), again = probe(path);
    ASSERT_EQ(first.result, VE_RESULT_OK);
    ASSERT_EQ(again.result, VE_RESULT_OK);
    EXPECT_EQ(again.video.nWidth, 8);
    EXPECT_EQ(again.video.nHeight, 6);
    EXPECT_EQ(again.duration, first.duration);

    const std::string other = dir.file("other.png");
    ASSERT_TRUE(vetest::makePicture(other, 24, 10));
    std::filesystem::rename(other, path); // a new file (inode) under the old name
    const Probed replaced = probe(path);
    ASSERT_EQ(replaced.result, VE_RESULT_OK);
    EXPECT_EQ(replaced.video.nWidth, 24);
    EXPECT_EQ(replaced.video.nHeight, 10);

    FILE* f = std::fopen(path.c_str(), "wb"); // truncated in place: same inode, another size
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_EQ(probe(path).result, VE_ERROR_OPEN_FILE);
    std::filesystem::remove(path);
    EXPECT_EQ(probe(path).result, VE_ERROR_OPEN_FILE);
}

TEST(Probe, AModelBuildLooksAtEachFileOnceAndForgetsAtItsEnd) {
    // A big project's items share a few files: inside one build a file checked once is taken as
    // it was (its replacement is not seen, on this thread only); after the build it is looked at
    // again, and nested builds end with the outer one.
    vetest::TempDir dir;
    const std::string path = dir.file("still.png"), other = dir.file("other.png");
    ASSERT_TRUE(vetest::makePicture(path, 8, 6));
    ASSERT_TRUE(vetest::makePicture(other, 24, 10));

    ASSERT_EQ(rdVEModelBuildBegin(), VE_RESULT_OK);
    ASSERT_EQ(probe(path).video.nWidth, 8);
    std::filesystem::rename(other, path);
    ASSERT_EQ(rdVEModelBuildBegin(), VE_RESULT_OK); // nested
    EXPECT_EQ(probe(path).video.nWidth, 8) << "checked once in this build";
    ASSERT_EQ(rdVEModelBuildEnd(), VE_RESULT_OK);
    EXPECT_EQ(probe(path).video.nWidth, 8) << "the outer build still runs";
    Probed elsewhere;
    std::thread([&] { elsewhere = probe(path); }).join();
    EXPECT_EQ(elsewhere.video.nWidth, 24) << "another thread checks for itself";
    ASSERT_EQ(rdVEModelBuildEnd(), VE_RESULT_OK);
    EXPECT_EQ(probe(path).video.nWidth, 24) << "the build's end forgets what it checked";

    // A file missing when first asked in a build is not remembered as there.
    const std::string late = dir.file("late.png");
    ASSERT_EQ(rdVEModelBuildBegin(), VE_RESULT_OK);
    EXPECT_EQ(probe(late).result, VE_ERROR_OPEN_FILE);
    ASSERT_TRUE(vetest::makePicture(late, 12, 4));
    EXPECT_EQ(probe(late).video.nWidth, 12);
    ASSERT_EQ(rdVEModelBuildEnd(), VE_RESULT_OK);
    EXPECT_EQ(rdVEModelBuildEnd(), VE_RESULT_OK) << "an end without a begin is harmless";
    EXPECT_EQ(probe(path).video.nWidth, 24);
}

} // namespace ProbeTest_cpp
