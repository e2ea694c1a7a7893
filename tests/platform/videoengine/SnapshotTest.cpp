// Snapshots: exact frames by the pattern's pixel values, key frames in fast mode, rotation,
// pictures, and misuse of the reader.
#include "support/TestMedia.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/common/BgraConverter.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace SnapshotTest_cpp {

using vetest::PatternClip;
using vetest::testMedia;

namespace {

constexpr int W = PatternClip::kWidth;
constexpr int H = PatternClip::kHeight;

// A snapshot's pixels, four bytes each in blue, green, red, alpha order, rows packed without
// padding.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
    // Mean of the blue, green and red values at a pixel.
    double grey(int x, int y) const {
        // The index is not checked, so x and y must lie inside width by height. Alpha is left out
        // of the mean.
        const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        return (p[0] + p[1] + p[2]) / 3.0;
    }
};

// Takes one snapshot into a buffer of exactly width × height × 4 bytes. With no result pointer a
// failure is reported here; with one, the caller judges the code itself. The check is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
Frame snap(HMEDIASNAPSHOT h, int flag, int64_t time, int width = W, int height = H,
           int32_t* result = nullptr) {
    Frame f;
    f.width = width;
    f.height = height;
    // Zeroed first, so whatever the call leaves unwritten reads as black.
    f.bgra.assign(static_cast<size_t>(width) * height * 4, 0);
    const int32_t r = rdVEMediaSnapshotBGRA(h, flag, time, width, height, f.bgra.data());
    if (result) {
        *result = r;
    } else {
        EXPECT_EQ(r, VE_RESULT_OK) << "time " << time;
    }
    return f;
}

// The frame index a snapshot shows, told by the grey of its left half.
int frameIndexOf(const Frame& f) {
    // The point is fixed, so this works only on full-size snapshots: in a 40 by 30 one, row 60
    // would be outside the buffer.
    const double grey = f.grey(40, 60);
    // Undoes the stretch of 219 luma steps to 255 grey levels, at 4 luma steps a frame. Grey 60.5
    // gives 60.5 × 219 / 255 / 4 = 12.99, plus 0.5 and cut to 13. Neighbouring frames are about
    // 4.7 grey levels apart, so an error under about 2.3 still rounds to the right index.
    return static_cast<int>(grey * 219.0 / 255.0 / 4.0 + 0.5);
}

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testMedia().ok);
        m_handle = rdVEMediaSnapshotOpen(testMedia().clip.c_str());
        ASSERT_NE(m_handle, nullptr);
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, so the handle may still be null
        // here.
        if (m_handle) {
            EXPECT_EQ(rdVEMediaSnapshotClose(m_handle), VE_RESULT_OK);
        }
    }
    HMEDIASNAPSHOT m_handle = nullptr;
};

} // namespace

// One reader answers all the times in turn, so each answer also depends on it coming away
// correctly from the position before.
TEST_F(SnapshotTest, AccurateModeGivesTheFrameShownAtTheTime) {
    // Forward inside a group of pictures, across a key frame, then backwards.
    const std::vector<int64_t> times = {0,       130000,  520000, 990000, 1000000,
                                        1530000, 1960000, 700000, 40000,  1210000};
    for (int64_t t : times) {
        SCOPED_TRACE(t);
        const Frame f = snap(m_handle, 1, t);
        // Frames last 40000 µs and the division rounds down: 130000 falls in frame 3, which spans
        // 120000 to 159999, while 1000000 is exactly the start of frame 25.
        const int expected = static_cast<int>(t / 40000);
        EXPECT_EQ(frameIndexOf(f), expected);
        EXPECT_NEAR(f.grey(40, 60), PatternClip::leftGrey(expected), 2.5);
        // The moving bar is where that frame put it.
        const int bar = PatternClip::barLeft(expected);
        EXPECT_GT(f.grey(bar + 4, 60), 200);
        // The dark probe must miss the bar and stay in the picture: left of it once the bar is
        // past 100, otherwise right of it, as bar - 10 would be negative near the left edge.
        EXPECT_LT(f.grey(bar > 100 ? bar - 10 : bar + 18, 60), 40);
    }
}

TEST_F(SnapshotTest, FastModeGivesTheKeyFrameAtOrBefore) {
    const struct {
        int64_t time;
        int keyFrame;
    } cases[] = {{0, 0}, {600000, 0}, {999000, 0}, {1000000, 25}, {1520000, 25}, {300000, 0}, {1990000, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(frameIndexOf(snap(m_handle, 0, c.time)), c.keyFrame);
    }
}

TEST_F(SnapshotTest, TimesOutsideTheFileAreHeldAtTheEnds) {
    EXPECT_EQ(frameIndexOf(snap(m_handle, 1, 60000000)), PatternClip::kFrames - 1);
    EXPECT_EQ(frameIndexOf(snap(m_handle, 1, -5)), 0);
    // Fast mode holds at the last key frame, not at the last frame as accurate mode does.
    EXPECT_EQ(frameIndexOf(snap(m_handle, 0, 60000000)), PatternClip::kGop);
}

TEST_F(SnapshotTest, ScalesToTheAskedSize) {
    const Frame f = snap(m_handle, 1, 520000, 40, 30);
    EXPECT_NEAR(f.grey(5, 15), PatternClip::leftGrey(13), 3.0);
    EXPECT_EQ(f.bgra[3], 255); // opaque
}

TEST_F(SnapshotTest, BadArgumentsAreRefused) {
    // Room for 2 by 2 pixels, so each call below has just one thing wrong with it. The last asks
    // for 40 billion bytes, more than 32 bits can count, and has to be refused before anything is
    // written.
    std::vector<uint8_t> buffer(16);
    EXPECT_EQ(rdVEMediaSnapshotBGRA(m_handle, 2, 0, 2, 2, buffer.data()), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEMediaSnapshotBGRA(m_handle, 1, 0, 0, 2, buffer.data()), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEMediaSnapshotBGRA(m_handle, 1, 0, 2, -1, buffer.data()), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEMediaSnapshotBGRA(m_handle, 1, 0, 2, 2, nullptr), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEMediaSnapshotBGRA(m_handle, 1, 0, 100000, 100000, buffer.data()),
              VE_ERROR_INVALID_ARGUMENT);
}

TEST(Snapshot, RotatedVideoIsTurnedAsFfmpegShowsIt) {
    ASSERT_TRUE(testMedia().ok);
    HMEDIASNAPSHOT h = rdVEMediaSnapshotOpen(testMedia().rotated.c_str());
    ASSERT_NE(h, nullptr);
    const Frame f = snap(h, 1, 0, 90, 160);
    // The white column of the stored picture lies along the bottom edge.
    EXPECT_GT(f.grey(45, 155), 200);
    EXPECT_GT(f.grey(5, 155), 200);
    // Turned the other way, the white edge would be at the top and this would fail.
    EXPECT_LT(f.grey(45, 10), 40);
    EXPECT_LT(f.grey(45, 100), 40);
    rdVEMediaSnapshotClose(h);
}

TEST(Snapshot, PicturesAndGifGiveTheirPicture) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    for (const std::string& path : {m.png, m.jpg, m.bmp, m.webp, m.gif}) {
        SCOPED_TRACE(path);
        HMEDIASNAPSHOT h = rdVEMediaSnapshotOpen(path.c_str());
        ASSERT_NE(h, nullptr);
        // testsrc begins with a colour bar left, so the picture is not one flat colour.
        const Frame a = snap(h, 1, 0, 32, 24);
        // Fast mode at 3 s has to give a picture too, even for a still. As snap starts from zeros,
        // a sum above 0 shows that something was drawn.
        const Frame b = snap(h, 0, 3000000, 32, 24);
        EXPECT_NE(a.grey(2, 2), a.grey(16, 12));
        EXPECT_GT(b.grey(2, 2) + b.grey(30, 2), 0);
        EXPECT_EQ(rdVEMediaSnapshotClose(h), VE_RESULT_OK);
    }
}

TEST(Snapshot, UnusableFilesGiveNoReader) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    for (const std::string& path : {m.truncated, m.noise, m.missing, m.wav})
        EXPECT_EQ(rdVEMediaSnapshotOpen(path.c_str()), nullptr) << path;
    EXPECT_EQ(rdVEMediaSnapshotOpen(nullptr), nullptr);
}

TEST(Snapshot, ClosedOrForeignHandlesAreRefused) {
    ASSERT_TRUE(testMedia().ok);
    std::vector<uint8_t> buffer(4 * 4 * 4);
    HMEDIASNAPSHOT h = rdVEMediaSnapshotOpen(testMedia().png.c_str());
    ASSERT_NE(h, nullptr);
    // The handle's old value is used again below, so the calls must recognise a closed handle from
    // the value alone.
    EXPECT_EQ(rdVEMediaSnapshotClose(h), VE_RESULT_OK);
    EXPECT_EQ(rdVEMediaSnapshotBGRA(h, 1, 0, 4, 4, buffer.data()), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEMediaSnapshotClose(h), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEMediaSnapshotBGRA(nullptr, 1, 0, 4, 4, buffer.data()), VE_ERROR_INVALID_HANDLE);
    // A virtual video is not a snapshot reader.
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    EXPECT_EQ(rdVEMediaSnapshotBGRA(vv, 1, 0, 4, 4, buffer.data()), VE_ERROR_INVALID_HANDLE);
    rdVEVirtualVideoDestory(vv);
    // The address of a plain int: it has to be refused without being read as a reader.
    int junk = 0;
    EXPECT_EQ(rdVEMediaSnapshotBGRA(reinterpret_cast<HMEDIASNAPSHOT>(&junk), 1, 0, 4, 4, buffer.data()),
              VE_ERROR_INVALID_HANDLE);
}

TEST(Snapshot, FileCutShortGivesWhatItHas) {
    // The index promises 2 s, the data ends early: later times give the last frame that decodes.
    ASSERT_TRUE(testMedia().ok);
    HMEDIASNAPSHOT h = rdVEMediaSnapshotOpen(testMedia().cutShort.c_str());
    ASSERT_NE(h, nullptr);
    const Frame early = snap(h, 1, 200000);
    EXPECT_EQ(frameIndexOf(early), 5);
    for (int flag : {1, 0}) {
        int32_t result = 0;
        const Frame late = snap(h, flag, 1900000, W, H, &result);
        // Either outcome is accepted. The picture is looked at only on success, since after an
        // error the buffer may still be all zeros.
        EXPECT_TRUE(result == VE_RESULT_OK || result == VE_ERROR_DECODE) << result;
        if (result == VE_RESULT_OK) {
            EXPECT_LT(frameIndexOf(late), PatternClip::kFrames);
        }
    }
    rdVEMediaSnapshotClose(h);
    // Filled with -1 so that a first point above 0 must have been written by the call.
    std::vector<float> points(20, -1.0f);
    EXPECT_EQ(rdVECreateAudioDBPoint(testMedia().cutShort.c_str(), 0, 100000, 20, points.data()),
              VE_RESULT_OK);
    EXPECT_GT(points[0], 0.0f);
}

// The converter writes exactly width × height × 4 bytes, whatever the width: the fast
// colour converters work in groups of pixels and must not run past the caller's buffer.
TEST(Snapshot, ConversionNeverWritesPastTheBuffer) {
    AVFrame* frame = av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 120;
    frame->height = 90;
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    for (int p = 0; p < 3; ++p)
        std::memset(frame->data[p], p ? 128 : 200, size_t(frame->linesize[p]) * (p ? 45 : 90));
    // Shared by all the sizes and both rotations, so nothing it keeps from one conversion may
    // spoil the next.
    ve::BgraConverter converter;
    struct Size {
        int w, h;
    };
    for (int rotation : {0, 90})
        for (Size size : {Size{120, 90}, Size{118, 90}, Size{33, 17}, Size{160, 90}}) {
            const size_t n = size_t(size.w) * size.h * 4;
            // 256 guard bytes follow the picture; for 33 by 17 the picture ends at byte 2244 and
            // every byte from there on must stay 0xAB.
            std::vector<uint8_t> buffer(n + 256, 0xAB);
            ASSERT_TRUE(converter.convert(frame, rotation, size.w, size.h, buffer.data()));
            for (size_t i = n; i < buffer.size(); ++i)
                ASSERT_EQ(buffer[i], 0xAB)
                    << size.w << "x" << size.h << " turned " << rotation << ", byte " << i - n;
            // Luma 200 with neutral chroma comes out lighter than 0xAB (171), so an unchanged byte
            // means the pixel was missed.
            EXPECT_NE(buffer[n - 4], 0xAB); // the last pixel was written
        }
    av_frame_free(&frame);
}

} // namespace SnapshotTest_cpp
