// The heap warm-up before a large project's rows and model are built: how much it brings in, and
// that it stops at its target and once its memory was handed over.
#include "core/HeapWarmup.h"

#include <gtest/gtest.h>

namespace HeapWarmupTest_cpp {

TEST(HeapWarmup, WarmsInSlicesUpToItsTargetAndStopsWhenReleased) {
    const size_t mb = size_t(1) << 20;
    HeapWarmup warm(10 * mb);
    EXPECT_TRUE(warm.step(0)) << "something to warm";
    EXPECT_TRUE(warm.step(4 * mb));
    EXPECT_EQ(warm.warmed(), 4 * mb);
    EXPECT_TRUE(warm.step(4 * mb));
    EXPECT_FALSE(warm.step(4 * mb)) << "the target is reached";
    EXPECT_EQ(warm.warmed(), 10 * mb);
    EXPECT_FALSE(warm.step(4 * mb));
    EXPECT_EQ(warm.warmed(), 10 * mb);

    HeapWarmup released(10 * mb);
    EXPECT_TRUE(released.step(mb));
    released.release();
    EXPECT_FALSE(released.step(mb)) << "nothing more after the memory was handed over";
    EXPECT_EQ(released.warmed(), mb);
    released.release(); // twice is harmless

    HeapWarmup none(0);
    EXPECT_FALSE(none.step());
    EXPECT_EQ(none.warmed(), 0u);
}

TEST(HeapWarmup, OnlyLargeProjectFilesAreWarmedFor) {
    const long long mb = 1LL << 20;
    const struct {
        long long file;
        long long warm;
    } cases[] = {
        {0, 0},
        {mb - 1, 0},
        {mb, 6 * mb},
        {11 * mb, 66 * mb},
        {85 * mb, 510 * mb},
        {86 * mb, 512 * mb},
        {1024 * mb, 512 * mb},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeapWarmup::ForProjectFile(c.file), size_t(c.warm)) << c.file;
}

} // namespace HeapWarmupTest_cpp
