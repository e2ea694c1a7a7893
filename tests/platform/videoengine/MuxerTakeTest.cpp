// Muxer::takeVideo reads the caller's picture once: the export draws the next picture into the same
// buffer while the encoder encodes what it took. Whatever the buffer holds after takeVideo never
// reaches the file, whichever way the picture is taken (the 4:2:0 converter, FFmpeg's scaler for
// an encoder that wants another format, the GIF palette mapper).
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "videoengine/encode/Muxer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace MuxerTakeTest_cpp {

using namespace ve;

namespace {

struct TakeCase {
    const char* file;
    const char* videoCodec;
};

TEST(MuxerTake, ThePictureIsReadOnceTaken) {
    const TakeCase cases[] = {{"yuv.mp4", "libx264"}, {"rgb.mov", "png"}, {"palette.gif", "gif"}};
    constexpr int kPictures = 6;
    for (const TakeCase& c : cases) {
        vetest::TempDir dir;
        EncoderSettings s;
        s.path = dir.file(c.file);
        s.videoCodec = c.videoCodec;
        s.width = 64;
        s.height = 48;
        s.fps = 10;
        s.videoKbps = 2000;
        s.threads = 2;
        Muxer muxer;
        ASSERT_EQ(muxer.open(s, true, false), 0) << c.file << ": " << muxer.error();
        const int w = muxer.frameWidth(), h = muxer.frameHeight();
        std::vector<uint8_t> picture(size_t(w) * h * 4);
        auto fill = [&](uint8_t grey) {
            for (size_t i = 0; i < picture.size(); i += 4) {
                picture[i] = picture[i + 1] = picture[i + 2] = grey;
                picture[i + 3] = 255;
            }
        };
        auto greyOf = [](int k) { return uint8_t(30 + 35 * k); };
        if (muxer.isGif()) {
            for (int k = 0; k < kPictures; ++k) {
                fill(greyOf(k));
                ASSERT_EQ(muxer.paletteFrame(picture.data(), w * 4), 0) << muxer.error();
            }
            ASSERT_EQ(muxer.endPalette(), 0) << muxer.error();
        }
        for (int k = 0; k < kPictures; ++k) {
            fill(greyOf(k));
            ASSERT_EQ(muxer.takeVideo(picture.data(), w * 4), 0) << c.file << ": " << muxer.error();
            fill(255); // the next drawing starts at once
            ASSERT_EQ(muxer.encodeTakenVideo(), 0) << c.file << ": " << muxer.error();
        }
        ASSERT_EQ(muxer.finish(true), 0) << c.file << ": " << muxer.error();
        const std::vector<double> greys = vetest::greysOfPictures(s.path, w / 2, h / 2);
        ASSERT_EQ(int(greys.size()), kPictures) << c.file;
        for (int k = 0; k < kPictures; ++k)
            EXPECT_NEAR(greys[size_t(k)], greyOf(k), 8) << c.file << " picture " << k;
    }
}

} // namespace

} // namespace MuxerTakeTest_cpp
