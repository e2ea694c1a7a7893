/*
 * Loads picture files and fits them to a box, either as cached copies for the screen's pixel ratio
 * or as uncached bitmaps. ScaledPicture does the cached work and LoadScaledPicture wraps it for
 * pixmaps. Cached copies stay until ClearScaledPictureCache: the key holds the path, not the
 * file's contents, so a file replaced under the same name keeps its old picture.
 */
#include "widgets/PictureUtils.h"

#include "core/DpiScale.h"
#include "core/Geometry.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <cmath>

QString g_strImagesDir;

namespace {
struct CacheKey {
    QString file;
    int width;
    int height;
    double ratio;
    bool operator==(const CacheKey&) const = default;
};

// Has to cover the same fields as operator==, so that equal keys get equal hashes.
size_t qHash(const CacheKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.file, k.width, k.height, k.ratio);
}

QHash<CacheKey, QImage>& cache() {
    static QHash<CacheKey, QImage> c;
    return c;
}

QImage readImage(const QString& file) {
    QImageReader reader(file);
    // Keeps the pixels as stored, ignoring an orientation noted in the file.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    return image;
}

QImage resized(const QImage& source, int width, int height) {
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, which would show through transparent parts of the
    // source.
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QRect(0, 0, width, height), source);
    return target;
}
} // namespace

QImage ScaledPicture(const QString& file, int width, int height, double devicePixelRatio) {
    // Checked before the cache, so a deleted file gives a null image even if a copy is cached.
    // Missing and unreadable files are not cached and are tried again next time.
    if (!QFileInfo(file).isFile())
        return {};
    const CacheKey key{QFileInfo(file).absoluteFilePath(), width, height, devicePixelRatio};
    auto it = cache().constFind(key);
    if (it != cache().constEnd())
        return *it;
    const QImage source = readImage(file);
    if (source.isNull())
        return {};
    int w = source.width();
    int h = source.height();
    // A 26 x 26 box at ratio 1.5 allows 39 x 39 pixels; carrying the ratio, the result still
    // measures 26 on screen.
    ScaleSizeToFit(static_cast<int>(std::lround(width * devicePixelRatio)),
                   static_cast<int>(std::lround(height * devicePixelRatio)), w, h);
    QImage result = (w <= 0 || h <= 0) ? QImage() : resized(source, w, h);
    if (!result.isNull())
        result.setDevicePixelRatio(devicePixelRatio);
    cache().insert(key, result);
    return result;
}

QImage ScaledPicture(const QString& file, int width, int height) {
    return ScaledPicture(file, width, height, PictureDevicePixelRatio());
}

bool LoadScaledPicture(QPixmap& picture, int width, int height, const QString& file) {
    const QImage image = ScaledPicture(file, width, height);
    if (image.isNull())
        return false;
    picture = QPixmap::fromImage(image);
    return true;
}

QImage LoadFittedGPBitmap(const QString& file, int boxWidth, int boxHeight, bool force) {
    if (!QFileInfo(file).isFile())
        return {};
    QImage source = readImage(file);
    if (source.isNull())
        return {};
    if (!force && source.width() <= boxWidth && source.height() <= boxHeight)
        return source;
    int w = source.width();
    int h = source.height();
    FitSizeNoEnlarge(boxWidth, boxHeight, w, h);
    if (w <= 0 || h <= 0)
        return {};
    return resized(source, w, h);
}

void SetCheckPicture(QLabel* image, bool checked) {
    if (!image)
        return;
    const QString base = g_strImagesDir + (checked ? "chk_Check" : "chk_NoCheck");
    if (UseHighDensityPictures()) {
        QPixmap picture = image->pixmap();
        if (LoadScaledPicture(picture, image->width(), image->height(), base + "@2x.png"))
            image->setPixmap(picture);
        // If the "@2x" file fails to load, the label keeps the picture it had.
        return;
    }
    QPixmap picture(base + ".png");
    if (!picture.isNull())
        image->setPixmap(picture);
}

QSize GetImageFileSize(const QString& file) {
    const QSize size = QImageReader(file).size();
    // Qt reports an unknown size as (-1, -1), which callers would otherwise have to test for.
    return size.isValid() ? size : QSize(0, 0);
}

QSize GetImageFileDimensions(const QString& file) {
    return GetImageFileSize(file);
}

void ClearScaledPictureCache() {
    cache().clear();
}
