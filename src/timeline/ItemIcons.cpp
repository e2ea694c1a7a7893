#include "timeline/ItemIcons.h"

#include "widgets/PictureUtils.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>

namespace tl {

namespace {

// Icons are few and small; the bound only keeps covers of many different files from piling up.
// What an item already holds stays with it when its entry leaves the cache.
constexpr qsizetype kCacheKilobytes = 16 * 1024;

QCache<QString, QImage>& cache() {
    static QCache<QString, QImage> icons(kCacheKilobytes);
    return icons;
}

} // namespace

QImage SharedItemIcon(const QString& file, int boxWidth, int boxHeight) {
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(file)
                            .arg(boxWidth)
                            .arg(boxHeight)
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size());
    if (const QImage* kept = cache().object(key))
        return *kept;
    QImage icon = LoadFittedGPBitmap(file, boxWidth, boxHeight, true);
    if (!icon.isNull())
        cache().insert(key, new QImage(icon), std::max<qsizetype>(1, icon.sizeInBytes() / 1024));
    return icon;
}

} // namespace tl
