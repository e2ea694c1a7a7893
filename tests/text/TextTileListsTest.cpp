// The effect and preset style tiles from their "Setting.ini": a tile keeps the animation of its
// key whatever tiles before it could not be made.
#include "text/TextTileLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace TextTileListsTest_cpp {

using namespace tx;

namespace {

void touch(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

const QByteArray kSetting = "[Data]\r\nEffect0=none\r\nEffect1=fade\r\nEffect2=\r\nEffect3=slide\r\n"
                            "Effect4=zoom\r\nEffect5=spin\r\n[Name]\r\nEffect0=None\r\nEffect1=Fade\r\n"
                            "Effect3=Slide\r\n";

} // namespace

TEST(TextTileLists, EffectTilesKeepTheAnimationOfTheirKey) {
    QTemporaryDir dir;
    touch(dir.filePath("Setting.ini"), kSetting);
    touch(dir.filePath("none.png"));
    // fade has no picture at all; slide only a jpg; zoom both (the jpg wins); spin only @2X.
    touch(dir.filePath("slide.jpg"));
    touch(dir.filePath("zoom.jpg"));
    touch(dir.filePath("zoom.png"));
    touch(dir.filePath("spin@2X.png"));

    const QList<TextEffectTile> tiles = ReadTextEffectTiles(dir.path(), 1.0);
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[0].animation, 0);
    EXPECT_EQ(tiles[0].name, "None");
    EXPECT_EQ(tiles[1].animation, 3) << "not shifted down by the missing picture and the empty key";
    EXPECT_EQ(tiles[1].name, "Slide");
    EXPECT_TRUE(tiles[1].picture.endsWith("slide.jpg"));
    EXPECT_EQ(tiles[2].animation, 4);
    EXPECT_EQ(tiles[2].name, "zoom") << "no name: the base";
    EXPECT_TRUE(tiles[2].picture.endsWith("zoom.jpg"));
    EXPECT_EQ(TileIndexOfAnimation(tiles, 4), 2);
    EXPECT_EQ(TileIndexOfAnimation(tiles, 1), -1);

    // Above scale 1 only the @2X pictures count, even where a normal one exists.
    const QList<TextEffectTile> big = ReadTextEffectTiles(dir.path(), 2.0);
    ASSERT_EQ(big.size(), 1);
    EXPECT_EQ(big[0].animation, 5);

    QTemporaryDir empty;
    EXPECT_TRUE(ReadTextEffectTiles(empty.path(), 1.0).isEmpty());
}

TEST(TextTileLists, StyleTilesNeedTheirStyleFileAndPicture) {
    QTemporaryDir dir;
    touch(dir.filePath("Setting.ini"), "[Data]\r\nS1=a\r\nS2=b\r\nS3=c\r\n[Name]\r\nS2=Second\r\n");
    touch(dir.filePath("a.json"), "{}");
    touch(dir.filePath("a.png"));
    touch(dir.filePath("a@2X.png"));
    touch(dir.filePath("b.json"), "{}");
    touch(dir.filePath("b.png"));
    touch(dir.filePath("c.png")); // no style file: no tile
    const QList<TextStyleTile> tiles = ReadTextStyleTiles(dir.path(), 2.0);
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_TRUE(tiles[0].picture.endsWith("a@2X.png"));
    EXPECT_TRUE(tiles[1].picture.endsWith("b.png")) << "no @2X picture: the normal one";
    EXPECT_EQ(tiles[1].name, "Second");
    EXPECT_TRUE(tiles[1].styleFile.endsWith("b.json"));
}

} // namespace TextTileListsTest_cpp
