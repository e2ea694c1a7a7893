// Recently shown frames kept by a reader for looking back and forth: a kept frame is the same
// picture a fresh reader decodes at that time (constant and variable frame rates, times inside and
// on the edges of a frame's span, jumps both ways), asks inside the kept spans need no seek, and
// playing on after a kept frame decodes the right frames again.
#include "support/MediaFixtures.h"
#include "videoengine/decode/SnapshotReader.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace RecentFramesTest_cpp {

namespace {

// Whether two decoded frames hold the same picture, byte for byte.
bool samePicture(const AVFrame* a, const AVFrame* b) {
    if (!a || !b || a->width != b->width || a->height != b->height || a->format != b->format)
        return false;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(a->format));
    for (int p = 0; p < 3; ++p) {
        const int w = p ? AV_CEIL_RSHIFT(a->width, desc->log2_chroma_w) : a->width;
        const int h = p ? AV_CEIL_RSHIFT(a->height, desc->log2_chroma_h) : a->height;
        for (int y = 0; y < h; ++y)
            if (std::memcmp(a->data[p] + y * a->linesize[p], b->data[p] + y * b->linesize[p], w) != 0)
                return false;
    }
    return true;
}

class RecentFramesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new vetest::TempDir();
        ASSERT_TRUE(vetest::makeIndexClip(s_dir->file("index30.mp4"), 30, 1, 4.0));
        ASSERT_TRUE(vetest::makeVariableRateIndexClip(s_dir->file("vfr.mp4")));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string file(const char* name) { return s_dir->file(name); }

    // Asks `reader` for t and checks the answer against a fresh reader's, and the shown index.
    static void expectSameAsFresh(ve::SnapshotReader& reader, const std::string& path, int64_t t) {
        const AVFrame* kept = reader.frameAt(t);
        ASSERT_NE(kept, nullptr) << t;
        const int64_t keptTime = reader.lastFrameTime();
        std::unique_ptr<ve::SnapshotReader> fresh = ve::SnapshotReader::open(path, 2);
        ASSERT_NE(fresh, nullptr);
        const AVFrame* decoded = fresh->frameAt(t);
        ASSERT_NE(decoded, nullptr) << t;
        EXPECT_EQ(keptTime, fresh->lastFrameTime()) << "t = " << t;
        EXPECT_TRUE(samePicture(kept, decoded)) << "t = " << t;
    }

    static vetest::TempDir* s_dir;
};

vetest::TempDir* RecentFramesTest::s_dir = nullptr;

int64_t at30(int frame) {
    return frame * 1000000LL / 30;
}

TEST_F(RecentFramesTest, KeptFramesAreTheFramesDecodedFreshAndNeedNoSeek) {
    std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(file("index30.mp4"), 2);
    ASSERT_NE(reader, nullptr);
    reader->setRecentFrameBudget(64u << 20);
    // Play to frame 59, look back to 30 (the first look back seeks), then play on to 59 again.
    for (int k = 0; k <= 59; ++k)
        ASSERT_NE(reader->frameAt(at30(k)), nullptr);
    expectSameAsFresh(*reader, file("index30.mp4"), at30(30));
    for (int k = 31; k <= 59; ++k)
        ASSERT_NE(reader->frameAt(at30(k)), nullptr);
    const int64_t seeks = reader->seekCount();
    // Back and forth among frames 30 … 59: frame starts, just before and after them, mid-frame.
    const int64_t times[] = {at30(40),         at30(35) + 100, at30(50) - 1, at30(50),      at30(31),
                             at30(58) + 20000, at30(30),       at30(45) + 1, at30(33) - 10, at30(59)};
    for (int64_t t : times)
        expectSameAsFresh(*reader, file("index30.mp4"), t);
    EXPECT_EQ(reader->seekCount(), seeks) << "asks inside the kept frames seek";
    // Beyond them it decodes again, and playing on from a kept frame gives the frames that follow.
    expectSameAsFresh(*reader, file("index30.mp4"), at30(90));
    EXPECT_GT(reader->seekCount(), seeks);
    expectSameAsFresh(*reader, file("index30.mp4"), at30(40));
    for (int k = 41; k <= 70; ++k)
        expectSameAsFresh(*reader, file("index30.mp4"), at30(k));
    expectSameAsFresh(*reader, file("index30.mp4"), at30(119) + 20000); // the last frame, held past it
    expectSameAsFresh(*reader, file("index30.mp4"), at30(64));
}

TEST_F(RecentFramesTest, VariableRateSpansEndAtTheNextFramesOwnTime) {
    const std::string path = file("vfr.mp4");
    std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(path, 2);
    ASSERT_NE(reader, nullptr);
    reader->setRecentFrameBudget(64u << 20);
    auto timeOf = [](int j) { return (vetest::VariableRateIndexClip::timeSixtieths(j) * 1000000 + 30) / 60; };
    for (int j = 20; j < vetest::VariableRateIndexClip::kFrames; ++j)
        ASSERT_NE(reader->frameAt(timeOf(j)), nullptr);
    expectSameAsFresh(*reader, path, timeOf(25));
    for (int j = 26; j < vetest::VariableRateIndexClip::kFrames; ++j)
        ASSERT_NE(reader->frameAt(timeOf(j)), nullptr);
    const int64_t seeks = reader->seekCount();
    // Inside the 12 fps frames a 30 fps step lands two or three times on the same frame; around a
    // frame's own time the answer follows the fresh reader's.
    for (int j : {38, 29, 31, 35, 30, 40, 26})
        for (int64_t offset : {0LL, 1LL, 33333LL, 50000LL})
            expectSameAsFresh(*reader, path, timeOf(j) + offset);
    for (int j : {39, 32, 30})
        expectSameAsFresh(*reader, path, timeOf(j) - 1);
    EXPECT_EQ(reader->seekCount(), seeks);
}

// Scrubbing a paused preview: once it looked back, a seek keeps every frame from the key frame to
// its target, so dragging back frame by frame through them decodes nothing, and the kept frames
// are the fresh reader's; they never hold more than the budget.
TEST_F(RecentFramesTest, ScrubbingBackThroughAGroupDecodesNothingWithinTheBudget) {
    const std::string path = file("index30.mp4");
    size_t frameBytes = 0;
    {
        std::unique_ptr<ve::SnapshotReader> probe = ve::SnapshotReader::open(path, 2);
        ASSERT_NE(probe, nullptr);
        const AVFrame* frame = probe->frameAt(0);
        ASSERT_NE(frame, nullptr);
        for (int p = 0; p < AV_NUM_DATA_POINTERS && frame->buf[p]; ++p)
            frameBytes += frame->buf[p]->size;
    }
    for (const size_t frames : {size_t(64), size_t(12)}) { // the budget in frames
        const size_t budget = frames * frameBytes;
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(path, 2);
        ASSERT_NE(reader, nullptr);
        reader->setRecentFrameBudget(budget);
        for (int k = 0; k <= 10; ++k)
            ASSERT_NE(reader->frameAt(at30(k)), nullptr);
        expectSameAsFresh(*reader, path, at30(5)); // a look back: the user scrubs
        // A drag far ahead decodes the group of pictures from its key frame to frame 100.
        const int64_t before = reader->decodedFrames();
        expectSameAsFresh(*reader, path, at30(100));
        const int group = int(reader->decodedFrames() - before);
        const int stepsBack = std::min(int(frames), group) - 2;
        ASSERT_GE(stepsBack, 8) << "the clip's group of pictures before frame 100";
        const int64_t seeks = reader->seekCount(), decoded = reader->decodedFrames();
        for (int k = 99; k >= 100 - stepsBack; --k)
            expectSameAsFresh(*reader, path, at30(k) + 1000);
        for (int k = 100 - stepsBack; k <= 100; k += 3)
            expectSameAsFresh(*reader, path, at30(k));
        EXPECT_EQ(reader->seekCount(), seeks) << frames << " frames";
        EXPECT_EQ(reader->decodedFrames(), decoded) << frames << " frames";
        EXPECT_LE(reader->recentBytes(), budget);
        EXPECT_GE(reader->recentBytes(), size_t(stepsBack) * frameBytes) << "the frames served are held";
        // Beyond the kept frames it decodes again, and still within the budget.
        expectSameAsFresh(*reader, path, at30(100 - group - 5));
        EXPECT_GT(reader->seekCount(), seeks);
        EXPECT_LE(reader->recentBytes(), budget);
    }
}

TEST_F(RecentFramesTest, WithoutABudgetNothingIsKept) {
    for (size_t budget : {size_t(0), size_t(100)}) { // none, or too little for two frames
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(file("index30.mp4"), 2);
        ASSERT_NE(reader, nullptr);
        reader->setRecentFrameBudget(budget);
        for (int k = 0; k <= 40; ++k)
            ASSERT_NE(reader->frameAt(at30(k)), nullptr);
        expectSameAsFresh(*reader, file("index30.mp4"), at30(20));
        for (int k = 21; k <= 40; ++k)
            ASSERT_NE(reader->frameAt(at30(k)), nullptr);
        const int64_t seeks = reader->seekCount();
        expectSameAsFresh(*reader, file("index30.mp4"), at30(25));
        EXPECT_GT(reader->seekCount(), seeks) << "budget " << budget;
    }
}

} // namespace

TEST_F(RecentFramesTest, AForwardOnlyReaderKeepsNoFrameBeforeAndStillAnswersAStepBack) {
    // An export only reads forward, so its readers keep no frame for a step back (one full-size
    // picture less held for the whole run). Reading forward gives the same frames either way; a
    // step back then seeks instead of serving the kept frame, and still shows the right frame.
    struct Case {
        bool keepBefore;
        bool stepBackSeeks;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.keepBefore ? "keeps the frame before" : "forward only");
        const std::string path = file("index30.mp4");
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(path, 2);
        ASSERT_NE(reader, nullptr);
        reader->keepFrameBefore(c.keepBefore);
        for (int k : {0, 1, 2, 7, 8, 20, 21})
            expectSameAsFresh(*reader, path, at30(k));
        const int64_t seeks = reader->seekCount();
        expectSameAsFresh(*reader, path, at30(20));
        EXPECT_EQ(reader->seekCount() > seeks, c.stepBackSeeks);
        expectSameAsFresh(*reader, path, at30(22));
    }
}

} // namespace RecentFramesTest_cpp
