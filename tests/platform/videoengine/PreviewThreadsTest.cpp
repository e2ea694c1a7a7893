// A preview's clip decodes with a frame thread per core the process may use and one more (a thread
// waiting for the rows of the picture it refers to leaves no core idle), and with five at least
// however few the cores (busy cores are shared among runnable threads); other readers (an export,
// thumbnails) keep the threads they are given.
#include "support/MediaFixtures.h"
#include "support/PinnedCores.h"
#include "videoengine/decode/VideoSource.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <memory>
#include <string>

namespace PreviewThreadsTest_cpp {

TEST(PreviewThreads, APreviewsClipRunsAThreadPerCoreAndOneMoreAndFiveOnFewCores) {
    vetest::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(vetest::makeIndexClip(clip, 30, 1, 1.0));
    const size_t previewBudget = 64u << 20;
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
    const int cores = CPU_COUNT(&own);
    struct Case {
        int pinned;
        int threads;
    };
    // The machine's own cores last: a thread per core and one more, up to eight.
    for (const Case c : {Case{1, 5}, Case{2, 5}, Case{cores, std::clamp(cores + 1, 5, 8)}}) {
        SCOPED_TRACE(c.pinned);
        const vetest::PinnedCores pinned(c.pinned);
        const std::unique_ptr<ve::VideoSource> preview = ve::VideoSource::open(clip, 2, previewBudget);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->decoderThreads(), c.threads);
        const std::unique_ptr<ve::VideoSource> exporting = ve::VideoSource::open(clip, 2, 0, true);
        ASSERT_NE(exporting, nullptr);
        EXPECT_EQ(exporting->decoderThreads(), 2);
    }
}

} // namespace PreviewThreadsTest_cpp
