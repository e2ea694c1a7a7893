#include "core/DpiScale.h"
#include "media/ImageEx.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace TilePaintTest_cpp {

namespace {
bool near(const QColor& c, int r, int g, int b, int tol = 6) {
    return std::abs(c.red() - r) <= tol && std::abs(c.green() - g) <= tol && std::abs(c.blue() - b) <= tol;
}
// A video tile sized for the display factor whose picture fills the area above the caption.
TImageEx videoTile(double f) {
    TImageEx tile;
    tile.geometry = QRect(0, 0, int(std::lround(94 * f)), int(std::lround(96 * f)));
    TAddVideoInfo info;
    info.strPath = "/m/clip.mp4";
    info.nTotalTime = 3600LL * 1000000;
    tile.FstrDisplayText = "clip.mp4";
    tile.RefreshVideoInfo(info);
    QImage red(tile.geometry.width(), tile.geometry.height() - TImageEx::kCaptionStrip, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 20));
    tile.FPicDisplay = red;
    return tile;
}
} // namespace

class TilePaint : public ::testing::TestWithParam<double> {};

TEST_P(TilePaint, PictureCaptionStripAndDurationBox) {
    const double f = GetParam();
    TImageEx tile = videoTile(f);
    const int w = tile.geometry.width(), h = tile.geometry.height();
    const QImage image = tile.DrawTile(f);
    ASSERT_EQ(image.size(), QSize(w, h));
    const int areaBottom = h - TImageEx::kCaptionStrip - 1;
    // The picture fills the area above the 26 px caption strip.
    EXPECT_TRUE(near(image.pixelColor(w / 2, areaBottom / 3), 220, 20, 20));
    // The caption strip keeps the tile colour at its right end.
    EXPECT_TRUE(near(image.pixelColor(w - 3, h - 3), 26, 32, 36))
        << image.pixelColor(w - 3, h - 3).name().toStdString();
    // The duration box darkens the picture at the bottom left (inside its left padding).
    const QColor box = image.pixelColor(ScaleByDpi(4, f) + 1, areaBottom - ScaleByDpi(2, f) - 2);
    EXPECT_LT(box.red(), 140) << box.name().toStdString();
    EXPECT_GT(box.red(), 40);
    // Away from the box the picture is untouched.
    EXPECT_TRUE(near(image.pixelColor(w / 2 + ScaleByDpi(30, f), areaBottom - 3), 220, 20, 20, 30));
    EXPECT_TRUE(tile.Hint().startsWith("clip.mp4\r\n"));
    EXPECT_TRUE(tile.Hint().endsWith("01:00:00.00"));
}

TEST_P(TilePaint, StillPictureHasNoDurationAndEmptyCaptionNoStrip) {
    const double f = GetParam();
    TImageEx tile = videoTile(f);
    const int w = tile.geometry.width(), h = tile.geometry.height();
    TAddVideoInfo info = tile.VideoInfo();
    info.bImage = kTrue;
    tile.FstrDisplayText.clear();
    tile.RefreshVideoInfo(info);
    const QImage image = tile.DrawTile(f);
    // No strip: the wide picture is centred in the whole tile with black above and below.
    EXPECT_TRUE(near(image.pixelColor(w / 2, h / 2), 220, 20, 20));
    EXPECT_TRUE(near(image.pixelColor(w / 2, h - 3), 0, 0, 0, 20));
    // No duration box at the bottom left of the picture.
    EXPECT_TRUE(near(image.pixelColor(ScaleByDpi(4, f) + 1, h / 2 + (h - 26) / 2 - ScaleByDpi(2, f) - 4), 220,
                     20, 20, 30));
}

INSTANTIATE_TEST_SUITE_P(Factors, TilePaint, ::testing::Values(1.0, 1.5));

TEST(TileState, SelectionAndHoverStates) {
    TImageEx tile;
    EXPECT_EQ(tile.FState, md::msNormal);
    tile.SetHover(true);
    EXPECT_EQ(tile.FState, md::msMouseOn);
    EXPECT_TRUE(tile.SetSelected(true));
    EXPECT_EQ(tile.FState, md::msSelect);
    tile.SetHover(false);
    EXPECT_EQ(tile.FState, md::msSelect);
    EXPECT_FALSE(tile.SetSelected(true));
    EXPECT_TRUE(tile.SetSelected(false));
    EXPECT_EQ(tile.FState, md::msNormal);
    // The record's path is used only when the tile has none.
    tile.FstrMaterialPath = "/kept.mp4";
    TAddVideoInfo info;
    info.strPath = "/other.mp4";
    tile.RefreshVideoInfo(info);
    EXPECT_EQ(tile.strMaterialPath(), "/kept.mp4");
}

} // namespace TilePaintTest_cpp
