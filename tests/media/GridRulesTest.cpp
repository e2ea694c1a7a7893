/*
 * Checks the arithmetic and the decisions behind the media grid without creating a widget.
 * LayoutGrid turns a width and a tile size into columns, and its result feeds TilePosition and
 * GridContentHeight. Further cases cover which tiles a type filter shows, which ones a Shift range
 * or a rubber band picks, and when a press becomes a drag. The last test deals with single tiles:
 * length text, press debounce, picture names and the thumbnail path.
 */
#include "core/FileNameKey.h"
#include "media/MediaGridRules.h"
#include "media/TileRules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace GridRulesTest_cpp {

// The width less 18 is divided by the tile plus 20 to get the columns, at least one, and then
// shared out among them. If a column comes out narrower than 94, one column is taken away, once:
// 200 gives 182 / 60 = 3 columns of 60, so 2 of 91, and 91 is accepted.
TEST(GridRules, ColumnsAndPositions) {
    struct Case {
        int width, tile, columns, columnWidth;
    } cases[] = {
        {600, 94, 5, 116}, // a = 582: 582 / 114 = 5 columns of 116
        {130, 94, 1, 112}, // one column
        {10, 94, 1, 0},    // never fewer than one column
        {250, 94, 2, 116}, // 232 / 114 = 2 of 116
        {320, 60, 3, 100}, // 302 / 80 = 3 of 100
        {230, 60, 2, 106}, // 212 / 80 = 2 of 106
        {200, 40, 2, 91},  // 182 / 60 = 3 of 60 < 94: one column fewer, 2 of 91
    };
    for (const Case& c : cases) {
        const md::GridColumns g = md::LayoutGrid(c.width, c.tile);
        EXPECT_EQ(g.columns, c.columns) << c.width;
        EXPECT_EQ(g.columnWidth, c.columnWidth) << c.width;
    }
    const md::GridColumns g = md::LayoutGrid(600, 94);
    // A 94 px tile is centred in its 116 px column: (116 - 94) / 2 = 11. The first row starts 2 px
    // down.
    EXPECT_EQ(md::TilePosition(0, g, 94, 96, 0), QPoint(11, 2));
    // With five columns, index 6 is row 1, column 1. Rows are 116 px apart, the tile height of 96
    // plus 20.
    EXPECT_EQ(md::TilePosition(6, g, 94, 96, 0), QPoint(116 + 11, 116 + 2));
    // The scroll offset is taken off the height: 118 - 50 = 68.
    EXPECT_EQ(md::TilePosition(6, g, 94, 96, 50), QPoint(127, 68));
    // Six tiles in five columns need two rows, so 2 * 116 + 2 = 234. An empty grid has height 0,
    // without the 2 px on top.
    EXPECT_EQ(md::GridContentHeight(6, g, 96), 2 * 116 + 2);
    EXPECT_EQ(md::GridContentHeight(0, g, 96), 0);
}

TEST(GridRules, TypeFilterAndCounts) {
    // A record with no flag set counts as a video. The short audio carries both the audio and the
    // picture flag, the case where filter and counts differ.
    TAddVideoInfo video, picture, audio, subtitle, shortAudio;
    picture.bImage = kTrue;
    audio.bAudio = kTrue;
    subtitle.bSubtitle = kTrue;
    shortAudio.bAudio = kTrue;
    shortAudio.bImage = kTrue;
    struct Case {
        const TAddVideoInfo* info;
        const char* path;
        // The index is the filter number: 0 everything, 1 video, 2 audio, 3 picture, 4 subtitle. A
        // GIF goes by its extension, in either case of letters, so it shows under pictures
        // although its record has no picture flag.
        bool shown[5];
    } cases[] = {
        {&video, "/a.mp4", {true, true, false, false, false}},
        {&video, "/a.GIF", {true, false, false, true, false}},
        {&picture, "/a.png", {true, false, false, true, false}},
        {&audio, "/a.mp3", {true, false, true, false, false}},
        {&subtitle, "/a.srt", {true, false, false, false, true}},
        {&shortAudio, "/a.wav", {true, false, true, true, false}},
    };
    for (const Case& c : cases)
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(md::TileShownByFilter(t, *c.info, QString::fromLatin1(c.path)), c.shown[t])
                << c.path << " " << t;
    // Each record lands in one class, so 2 + 1 + 1 + 1 gives the 5 in total, unlike the filter,
    // which shows the short audio under two types.
    const md::MaterialCounts counts = md::CountMaterials({video, picture, audio, subtitle, shortAudio});
    EXPECT_EQ(counts.all, 5);
    EXPECT_EQ(counts.picture, 2); // the short audio counts as a picture
    EXPECT_EQ(counts.audio, 1);
    EXPECT_EQ(counts.video, 1) << "a subtitle is not a video";
    EXPECT_EQ(counts.subtitle, 1);
}

TEST(GridRules, ShiftRangeBandAndDrag) {
    const QList<bool> shown{true, true, false, true, true};
    // The result is ascending whichever end was clicked first, and the hidden tile 2 is skipped. A
    // range made of that tile alone is empty.
    EXPECT_EQ(md::ShiftRange(4, 1, shown), (QList<int>{1, 3, 4}));
    EXPECT_EQ(md::ShiftRange(1, 4, shown), (QList<int>{1, 3, 4}));
    EXPECT_EQ(md::ShiftRange(2, 2, shown), QList<int>{});
    const QList<QRect> tiles{QRect(0, 0, 10, 10), QRect(20, 0, 10, 10), QRect(40, 0, 10, 10)};
    // The band is pulled from right to left, so its corners have to be put in order before the
    // overlap test. It spans x 5 to 25 and meets tiles 0 and 1.
    EXPECT_EQ(md::TilesInBand(tiles, {true, true, true}, QPoint(25, 5), QPoint(5, 8)), (QList<int>{0, 1}));
    EXPECT_EQ(md::TilesInBand(tiles, {true, false, true}, QPoint(25, 5), QPoint(5, 8)), (QList<int>{0}));
    // Touching is not overlapping; a band in a gap selects nothing.
    EXPECT_TRUE(md::TilesInBand(tiles, {true, true, true}, QPoint(10, 0), QPoint(20, 10)).isEmpty());
    // Each axis is judged alone: 3 px on both is still a click although the sum is 6, while 4 px
    // on one axis starts a drag.
    EXPECT_FALSE(md::IsDragDistance(QPoint(10, 10), QPoint(13, 7)));
    EXPECT_TRUE(md::IsDragDistance(QPoint(10, 10), QPoint(14, 10)));
    EXPECT_TRUE(md::IsDragDistance(QPoint(10, 10), QPoint(10, 6)));
}

TEST(TileRules, DurationDebounceAndPictureNames) {
    // The hour field appears from exactly 3600 s on; below that the text has minutes and seconds.
    EXPECT_EQ(md::TileDurationText(3599LL * 1000000), "59:59");
    EXPECT_EQ(md::TileDurationText(3600LL * 1000000), "01:00:00");
    EXPECT_EQ(md::TileDurationText(1999999), "00:01");

    md::PressDebounce d;
    EXPECT_TRUE(d.accept(1000));
    EXPECT_FALSE(d.accept(1300));
    // The wait is counted from the last accepted press, not the refused one: 1500 is 500 ms after
    // 1000 but just 200 ms after 1300.
    EXPECT_TRUE(d.accept(1500));
    // Across the wrap of the tick counter.
    md::PressDebounce w;
    EXPECT_TRUE(w.accept(0xFFFFFF00u));
    EXPECT_FALSE(w.accept(0x00000010u)); // 272 ms later
    // 0x200 lies 768 ms after the accepted press, so the unsigned difference still works past the
    // wrap.
    EXPECT_TRUE(w.accept(0x00000200u));

    using R = md::HighDensityRule;
    // The two threshold rules differ at exactly 1.5: AboveOneAndHalf keeps the plain name there,
    // FromOneAndHalf already takes the @2x one.
    EXPECT_EQ(md::TilePictureName("iconAdd.png", R::AboveOneAndHalf, 1.5), "iconAdd.png");
    EXPECT_EQ(md::TilePictureName("iconAdd.png", R::AboveOneAndHalf, 2.0), "iconAdd@2x.png");
    EXPECT_EQ(md::TilePictureName("heart.png", R::FromOneAndHalf, 1.5), "heart@2x.png");
    EXPECT_EQ(md::TilePictureName("badge.png", R::Always, 1.0), "badge@2x.png");
    EXPECT_EQ(md::TilePictureName("x.png", R::Never, 3.0), "x.png");

    // The look-up makes the cache folder: one of the case's own, gone with it.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString base = config.path();
    const QString cache = md::GetThumbnailCachePath(base, "/m/clip one.mp4");
    EXPECT_TRUE(cache.startsWith(base + "/Thumbnails/clip one_"));
    EXPECT_TRUE(cache.endsWith(".png"));
    EXPECT_EQ(cache, base + "/Thumbnails/clip one_" + FileNameKey("/m/clip one.mp4") + ".png");
    // The key comes from the full path, so clips with the same name in different folders don't
    // share a thumbnail.
    EXPECT_NE(cache, md::GetThumbnailCachePath(base, "/n/clip one.mp4"));
    EXPECT_NE(md::GetThumbnailCachePath(base, QStringLiteral("/视频/旅行/clip.mp4")),
              md::GetThumbnailCachePath(base, QStringLiteral("/视频/春节/clip.mp4")));
}

} // namespace GridRulesTest_cpp
