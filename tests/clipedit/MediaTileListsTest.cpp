// The blend and mask lists, the tile grid and the animation duration's values.
#include "clipedit/MediaTileLists.h"
#include "core/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace MediaTileListsTest_cpp {

using namespace ce;

namespace {
void touchPicture(const QString& path) {
    QDir().mkpath(path.section('/', 0, -2));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(path));
}
void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

TEST(MediaTileLists, ABlendCodeIsTheEntrysPositionWithSkippedEntriesCounted) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // Entries A, B (picture missing), an empty one, C: tiles A = 0 and C = 3.
    writeText(folder + "Setting.ini", "[Data]\nE0=a\nE1=b\nE2=\nE3=c\n");
    touchPicture(folder + "a.png");
    touchPicture(folder + "c.png");
    const QList<MediaTileEntry> e = MediaBlendEntries(folder);
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].base, "a");
    EXPECT_EQ(e[0].index, 0);
    EXPECT_EQ(e[1].base, "c");
    EXPECT_EQ(e[1].index, 3);
    EXPECT_TRUE(MediaBlendEntries(folder + "missing/").isEmpty());
}

TEST(MediaTileLists, AMaskNeedsItsTileAndItsMaskPicture) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    writeText(folder + "Setting.ini", "[Data]\nM0=none\nM1=circle\nM2=star\n");
    for (const char* f : {"none.png", "detail/none.png", "circle.png", "star.png", "detail/star.png"})
        touchPicture(folder + f);
    const QList<MediaTileEntry> e = MediaMaskEntries(folder);
    ASSERT_EQ(e.size(), 2) << "circle has no mask picture";
    EXPECT_EQ(e[1].base, "star");
    EXPECT_EQ(e[1].mask, folder + "detail/star.png");
    EXPECT_TRUE(IsNoneMaskFile(e[0].mask));
    EXPECT_TRUE(IsNoneMaskFile("/x/NONE.PNG"));
    EXPECT_FALSE(IsNoneMaskFile(e[1].mask));
    EXPECT_FALSE(IsNoneMaskFile("/x/none.png.bak"));
}

TEST(MediaTileLists, ShippedListsGiveTheEnginesBlendCodesAndTheirMasks) {
    const QString images = ProgramDataDir() + "Images/";
    const QList<MediaTileEntry> blends = MediaBlendEntries(images + "MediaBlend/");
    ASSERT_EQ(blends.size(), 13);
    for (int i = 0; i < blends.size(); ++i)
        EXPECT_EQ(blends[i].index, i);
    EXPECT_EQ(blends[1].base, "multiply");
    EXPECT_EQ(blends[2].base, "screen");
    const QList<MediaTileEntry> masks = MediaMaskEntries(images + "MediaMask/");
    ASSERT_GE(masks.size(), 2);
    EXPECT_TRUE(IsNoneMaskFile(masks[0].mask));
    const QImage circle(masks[1].mask);
    ASSERT_FALSE(circle.isNull());
    EXPECT_EQ(qGray(circle.pixel(circle.width() / 2, circle.height() / 2)), 255) << "white keeps the clip";
    EXPECT_EQ(qGray(circle.pixel(1, 1)), 0) << "black hides it";
}

TEST(MediaTileLists, TileGridNeverDividesByZero) {
    // 300 wide: W = 282, n = 282 / 84 = 3, c = 94.
    QList<QPoint> p = MediaTilePlaces(300, 64, 64, 4, 0);
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0], QPoint(15, 2));
    EXPECT_EQ(p[2], QPoint(94 * 2 + 15, 2));
    EXPECT_EQ(p[3], QPoint(15, 86)) << "the next row";
    // A pitch under 94 drops a column: W = 262, n = 3, c = 87 → n = 2, c = 131.
    p = MediaTilePlaces(280, 64, 64, 3, 10);
    EXPECT_EQ(p[1], QPoint(131 + 33, -8));
    EXPECT_EQ(p[2], QPoint(33, 76));
    // A box narrower than one tile (or no width at all) keeps one column.
    for (int width : {0, 20, 60})
        for (const QPoint& at : MediaTilePlaces(width, 64, 64, 2, 0))
            EXPECT_LE(at.x(), 0) << width;
}

TEST(MediaTileLists, AnimationDurationSliderAndBox) {
    EXPECT_EQ(MediaAnimationDurationPos(1000000, 10000000), 50);
    EXPECT_EQ(MediaAnimationDurationPos(1500000, 10000000), 75);
    EXPECT_EQ(MediaAnimationDurationPos(1000000, 0), 0);
    EXPECT_EQ(MediaAnimationDurationPos(1, 1000), 1) << "half away from zero";
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {{"12.5s", 10000000}, {"1.25s", 1250000}, {"abc", 1000000},
                 {"-2", 1000000},     {"0", 0},           {"0.5", 500000}};
    for (const Case& c : cases)
        EXPECT_EQ(MediaAnimationDurationFromText(c.text, 10000000), c.expected) << c.text;
}

TEST(MediaTileLists, AnimationTileDurationSeekAndSteps) {
    constexpr int64_t len = 10000000;
    struct Case {
        bool hadPrevious;
        const char *previous, *category;
        int64_t expected;
    } cases[] = {
        {false, "", "56", 1000000},  // a first entrance: 1 s
        {false, "", "57", len},      // a first whole-length tile: the item's length
        {true, "57", "56", 1000000}, // leaving the whole-length category
        {true, "56", "57", len},     // entering it
        {true, "56", "55", 2500000}, // between two others the duration stays
        {true, "57", "57", 2500000}, // the same category keeps it too
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaAnimationDurationOnSelect(c.hadPrevious, c.previous, c.category, 2500000, len),
                  c.expected)
            << c.previous << " -> " << c.category;
    // An exit of 1.5 s on a 10 s item at 20 s starts at 28.5 s; on a 1 s item at its start.
    EXPECT_EQ(MediaAnimationSeekTime(true, 20000000, 30000000, 1500000), 28500000);
    EXPECT_EQ(MediaAnimationSeekTime(true, 20000000, 21000000, 1500000), 20000000);
    EXPECT_EQ(MediaAnimationSeekTime(false, 20000000, 30000000, 1500000), 20000000);
    // Steps of 0.01 s stay within 0 … the length; a box without a number counts as 1 s.
    EXPECT_EQ(MediaAnimationDurationStep("0.00s", -10000, len), 0);
    EXPECT_EQ(MediaAnimationDurationStep("1.00s", 10000, len), 1010000);
    EXPECT_EQ(MediaAnimationDurationStep("10.00s", 10000, len), len);
    EXPECT_EQ(MediaAnimationDurationStep("", -10000, len), 990000);
}

} // namespace MediaTileListsTest_cpp
