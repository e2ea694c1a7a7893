#include "MediaTestSupport.h"
#include "media/ProbeMediaInfo.h"
#include "media/TileRules.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ProbeRulesTest_cpp {

using namespace mdtest;

TEST(ProbeRules, RecordsFollowTheImportRules) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    QTemporaryDir dir;
    const QString shortTone = dir.filePath("blip.wav");
    ASSERT_TRUE(vetest::makeTone(shortTone.toStdString(), 0.03, 0.5, 0));

    TAddVideoInfo info;
    // A clip: its own length and size, a video with sound.
    ASSERT_TRUE(BuildImportRecord(q(m.clip), info));
    EXPECT_FALSE(info.bImage);
    EXPECT_FALSE(info.bAudio);
    EXPECT_TRUE(info.bHasAudioTrack);
    EXPECT_NEAR(double(info.nTotalTime), 2000000.0, 100000.0);
    EXPECT_EQ(info.nWidth, 160);
    EXPECT_EQ(info.nHeight, 120);
    EXPECT_EQ(info.nEndTime, info.nTotalTime);
    EXPECT_EQ(info.nVolume, 100);
    EXPECT_EQ(info.nFileSize, QFileInfo(q(m.clip)).size());

    // Media under 50 ms becomes a 5 s picture, keeping its audio flag.
    ASSERT_TRUE(BuildImportRecord(shortTone, info));
    EXPECT_TRUE(info.bImage);
    EXPECT_TRUE(info.bAudio);
    EXPECT_EQ(info.nTotalTime, PICTURE_TILE_LENGTH);

    // A GIF is always a 5 s picture.
    ASSERT_TRUE(BuildImportRecord(q(m.gif), info));
    EXPECT_TRUE(info.bImage);
    EXPECT_EQ(info.nTotalTime, PICTURE_TILE_LENGTH);

    // A PNG: the engine's answer is not taken; its picture size is.
    TProbeResult probe;
    EXPECT_FALSE(ProbeMediaInfo(q(m.png), probe));
    ASSERT_TRUE(BuildImportRecord(q(m.png), info));
    EXPECT_TRUE(info.bImage);
    EXPECT_FALSE(info.bAudio);
    EXPECT_EQ(info.nTotalTime, PICTURE_TILE_LENGTH);
    EXPECT_GT(info.nWidth, 0);

    // A PNG named as a sound is a picture: listed and shown as one, its tile the picture itself.
    const QString misnamed = dir.filePath("photo.mp3");
    ASSERT_TRUE(QFile::copy(q(m.png), misnamed));
    ASSERT_TRUE(BuildImportRecord(misnamed, info));
    EXPECT_TRUE(info.bImage);
    EXPECT_FALSE(info.bAudio);
    EXPECT_EQ(info.nTotalTime, PICTURE_TILE_LENGTH);
    EXPECT_GT(info.nWidth, 0);
    EXPECT_FALSE(md::BuildTilePicture(info, dir.path()).isNull()) << "the tile shows the picture";

    // Audio only.
    ASSERT_TRUE(BuildImportRecord(q(m.mp3), info));
    EXPECT_TRUE(info.bAudio);
    EXPECT_FALSE(info.bImage);

    // Broken files are refused.
    EXPECT_FALSE(BuildImportRecord(q(m.noise), info));
    EXPECT_FALSE(BuildImportRecord(q(m.truncated), info));
    EXPECT_FALSE(BuildImportRecord(q(m.missing), info));
}

TEST(ProbeRules, ThumbnailRefusesInsaneSizesAndReadsFrames) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    EXPECT_TRUE(GetMediaThumbnail(q(m.clip), 0, 10, 0).isNull());
    EXPECT_TRUE(GetMediaThumbnail(q(m.clip), 100000, 100000, 0).isNull());
    EXPECT_TRUE(GetMediaThumbnail(q(m.noise), 80, 60, 0).isNull());
    // At the anamorphic clip's stored size (the engine has been seen writing past the rows it
    // was asked for there; the sanitizer build watches the buffer).
    EXPECT_FALSE(GetMediaThumbnail(q(m.anamorphic), 120, 90, 500000).isNull());
    const QImage frame = GetMediaThumbnail(q(m.clip), 80, 60, -5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), QSize(80, 60));
}

TEST(ProbeRules, TilePictureOfAVideoIsCachedAsItsCover) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    QTemporaryDir cfg;
    TAddVideoInfo info;
    ASSERT_TRUE(BuildImportRecord(q(m.clip), info));
    const QImage picture = md::BuildTilePicture(info, cfg.path());
    ASSERT_FALSE(picture.isNull());
    EXPECT_LE(picture.width(), 200);
    EXPECT_TRUE(info.strCover.startsWith(cfg.path() + "/Thumbnails/"));
    EXPECT_TRUE(QFileInfo::exists(info.strCover));
    // The next picture comes from the cover.
    EXPECT_FALSE(md::BuildTilePicture(info, cfg.path()).isNull());
}

} // namespace ProbeRulesTest_cpp
