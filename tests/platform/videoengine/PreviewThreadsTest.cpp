// A preview's clip decodes with a frame thread per core the process may use and one more (a thread
// waiting for the rows of the picture it refers to leaves no core idle); other readers (an export,
// thumbnails) keep the threads they are given.
#include "support/MediaFixtures.h"
#include "videoengine/decode/VideoSource.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace PreviewThreadsTest_cpp {

TEST(PreviewThreads, APreviewsClipRunsAThreadPerCoreAndOneMore) {
    vetest::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(vetest::makeIndexClip(clip, 30, 1, 1.0));
    const size_t previewBudget = 64u << 20;
    const std::unique_ptr<ve::VideoSource> preview = ve::VideoSource::open(clip, 2, previewBudget);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->decoderThreads(), std::max(2, std::min(av_cpu_count() + 1, 8)));
    const std::unique_ptr<ve::VideoSource> exporting = ve::VideoSource::open(clip, 2, 0, true);
    ASSERT_NE(exporting, nullptr);
    EXPECT_EQ(exporting->decoderThreads(), 2);
}

} // namespace PreviewThreadsTest_cpp
