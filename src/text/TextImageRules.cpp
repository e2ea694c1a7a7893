/*
 * Works out sizes, rectangles and file names for text pictures. The functions do not call each
 * other, and the only state kept between calls is the counter in NewTextPictureName. Rectangles
 * are fractions of the frame, with 1.0 at its right and bottom edges.
 */
#include "text/TextImageRules.h"

#include "core/LocalTimeStamp.h"

#include <QDateTime>
#include <QDir>
#include <atomic>
#include <cmath>

namespace tx {

QSize FullScreenSizeByRatio(QSize monitor, int32_t aspect, QSize customFrame) {
    const int W = monitor.width(), H = monitor.height();
    float ratio = 16.0f / 9.0f;
    switch (aspect) {
    case 1:
        ratio = 9.0f / 16.0f;
        break;
    case 2:
        ratio = 4.0f / 3.0f;
        break;
    case 3:
        ratio = 1.0f;
        break;
    case 4:
        ratio = 3.0f / 4.0f;
        break;
    case 5:
        ratio = 6.0f / 7.0f;
        break;
    case -1:
        // A custom frame with a zero side keeps 16:9, which also avoids a division by zero.
        if (customFrame.width() != 0 && customFrame.height() != 0)
            ratio = float(customFrame.width()) / float(customFrame.height());
        break;
    default:
        break;
    }
    // Nearest integer, halves to even.
    int width = int(std::nearbyint(H * double(ratio))), height = H;
    // For 1:1 on a 1080 by 1920 monitor the width would be 1920, so it is cut to 1080 and the
    // height becomes 1080.
    if (width > W) {
        width = W;
        height = int(std::nearbyint(W / double(ratio)));
    }
    return QSize(width, height);
}

bool ApplyFootStrip(SLIDE_RECT& rc) {
    const double h = double(rc.Bottom) - rc.Top;
    // The height test also keeps the division below away from zero.
    if (!(rc.Bottom > 1.05) || !(h > 0.12))
        return false;
    // A box 0.6 wide and 0.2 high becomes 0.3 wide in the 0.1 high strip, from 0.35 to 0.65.
    const double w = 0.1 * ((double(rc.Right) - rc.Left) / h);
    rc.Top = 0.9f;
    rc.Bottom = 1.0f;
    rc.Left = float(0.5 - w / 2);
    rc.Right = float(0.5 + w / 2);
    return true;
}

QString NewTextPictureName(const QString& folder, int index, bool big) {
    static std::atomic<quint64> counter{0};
    const QString stamp = LocalTimeStamp();
    const QString name = QStringLiteral("%1_%2_%3%4.png")
                             .arg(stamp)
                             .arg(counter.fetch_add(1))
                             .arg(index)
                             .arg(big ? QStringLiteral("_big") : QString());
    return QDir(folder).filePath(name);
}

} // namespace tx

namespace tx {

SLIDE_RECT SnappedWindowRect(const SLIDE_RECT& unrotated, const SLIDE_RECT& snapped, int angle) {
    // Whole turns such as 360 or -360 count as unturned.
    if (angle % 360 == 0)
        return snapped;
    const float w = unrotated.Right - unrotated.Left, h = unrotated.Bottom - unrotated.Top;
    const float cx = (snapped.Left + snapped.Right) / 2, cy = (snapped.Top + snapped.Bottom) / 2;
    return SLIDE_RECT{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

} // namespace tx
