/*
 * Checks the picture helpers against one 40 x 20 red PNG that the fixture writes to a temporary
 * folder. The tests cover the fitted size, the device pixel ratio, the in-memory cache and what
 * each loader returns for a missing file.
 */
#include "widgets/PictureUtils.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace PictureUtilsTest_cpp {

namespace {
class PictureUtils : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        ASSERT_TRUE(dir.isValid());
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::red);
        file = dir.filePath("pic.png");
        ASSERT_TRUE(image.save(file));
        // The cache outlives a single test, so it is emptied to stop copies made earlier from
        // answering here.
        ClearScaledPictureCache();
    }
    QTemporaryDir dir;
    QString file;
};
} // namespace

TEST_F(PictureUtils, ScaledCopyFitsTheBoxAndMayEnlarge) {
    // The smaller factor wins: 100 / 40 = 2.5 against 100 / 20 = 5, so the result is 100 x 50.
    const QImage up = ScaledPicture(file, 100, 100, 1.0);
    EXPECT_EQ(up.size(), QSize(100, 50));
    const QImage down = ScaledPicture(file, 10, 10, 1.0);
    EXPECT_EQ(down.size(), QSize(10, 5));
    EXPECT_EQ(down.pixelColor(5, 2), QColor(Qt::red));
    // Made for a device pixel ratio of 2: twice the pixels, the same logical size.
    const QImage sharp = ScaledPicture(file, 10, 10, 2.0);
    EXPECT_EQ(sharp.size(), QSize(20, 10));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(10, 5));
}

TEST_F(PictureUtils, ScaledCopiesAreCachedInMemory) {
    const QImage a = ScaledPicture(file, 30, 30, 1.0);
    const QImage b = ScaledPicture(file, 30, 30, 1.0);
    // Equal keys mean both images share the same pixel data, so the second call did not scale
    // again.
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no copies written anywhere
}

TEST_F(PictureUtils, MissingFileLeavesThePictureAlone) {
    QPixmap picture(7, 3);
    picture.fill(Qt::blue);
    EXPECT_TRUE(ScaledPicture(dir.filePath("none.png"), 10, 10).isNull());
    // A failed load returns false and must leave the caller's pixmap as it was, here still 7 x 3.
    EXPECT_FALSE(LoadScaledPicture(picture, 10, 10, dir.filePath("none.png")));
    EXPECT_EQ(picture.size(), QSize(7, 3));
    EXPECT_TRUE(LoadScaledPicture(picture, 10, 10, file));
    EXPECT_EQ(picture.size(), QSize(10, 5));
}

TEST_F(PictureUtils, FittedBitmapNeverEnlarges) {
    EXPECT_EQ(LoadFittedGPBitmap(file, 100, 100, false).size(), QSize(40, 20));
    EXPECT_EQ(LoadFittedGPBitmap(file, 100, 100, true).size(), QSize(40, 20));
    // Shrinking is allowed: 20 / 40 = 0.5 gives 20 x 10.
    EXPECT_EQ(LoadFittedGPBitmap(file, 20, 100, false).size(), QSize(20, 10));
    EXPECT_TRUE(LoadFittedGPBitmap(dir.filePath("none.png"), 10, 10, true).isNull());
}

TEST_F(PictureUtils, FileSize) {
    EXPECT_EQ(GetImageFileSize(file), QSize(40, 20));
    EXPECT_EQ(GetImageFileDimensions(file), QSize(40, 20));
    // A missing file gives 0 x 0, not the invalid size of -1 x -1 that a default QSize has.
    EXPECT_EQ(GetImageFileSize(dir.filePath("none.png")), QSize(0, 0));
}

} // namespace PictureUtilsTest_cpp
