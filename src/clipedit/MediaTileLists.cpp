/*
 * Reads tile lists from a folder's Setting.ini, lays tiles out in a grid and does the arithmetic
 * for animation durations. The functions keep no state and know nothing of widgets: the results
 * depend on the arguments and, for the lists, on the files present. Times are in microseconds.
 */
#include "clipedit/MediaTileLists.h"

#include "core/OrderedIni.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace ce {
namespace {

QList<MediaTileEntry> entries(const QString& folder, bool masks) {
    QList<MediaTileEntry> out;
    const QList<OrderedIniEntry> list =
        ReadOrderedIniSection(folder + QStringLiteral("Setting.ini"), QStringLiteral("Data"));
    // Skipped entries still use up their number, because the index doubles as the blend code: if
    // the second of three entries has no picture, the tiles get 0 and 2.
    for (int i = 0; i < list.size(); ++i) {
        const QString base = list[i].value;
        if (base.isEmpty())
            continue;
        MediaTileEntry e{i, base, folder + base + QStringLiteral(".png"), QString()};
        if (!QFileInfo::exists(e.picture))
            continue;
        if (masks) {
            e.mask = folder + QStringLiteral("detail/") + base + QStringLiteral(".png");
            if (!QFileInfo::exists(e.mask))
                continue;
        }
        out.append(e);
    }
    return out;
}

} // namespace

QList<MediaTileEntry> MediaBlendEntries(const QString& folder) {
    return entries(folder, false);
}

QList<MediaTileEntry> MediaMaskEntries(const QString& folder) {
    return entries(folder, true);
}

bool IsNoneMaskFile(const QString& path) {
    return QFileInfo(path).fileName().compare(QLatin1String("none.png"), Qt::CaseInsensitive) == 0;
}

QList<QPoint> MediaTilePlaces(int boxWidth, int tileW, int tileH, int count, int scroll) {
    QList<QPoint> out;
    // With boxWidth 400, 94 x 96 tiles and no scroll, W is 382, n is 3 and c is 127. Tile 4 is
    // then in column 1 of row 1, at x = 127 + 16 = 143 and y = 116 + 2 = 118.
    const int W = std::max(1, boxWidth - 18);
    int n = std::max(1, W / std::max(1, tileW + 20));
    int c = W / n;
    if (c < 94 && n > 1) {
        --n;
        c = W / n;
    }
    for (int k = 0; k < count; ++k)
        out.append(QPoint(c * (k % n) + (c - tileW) / 2, (k / n) * (tileH + 20) - scroll + 2));
    return out;
}

int MediaAnimationDurationPos(int64_t duration, int64_t itemLength) {
    if (itemLength <= 0)
        return 0;
    // 2 s of an 8 s item gives 125. The result is not capped, so a duration longer than the item
    // gives more than 500.
    return int(std::lround(500.0 * double(duration) / double(itemLength)));
}

int64_t MediaAnimationDurationFromText(const QString& text, int64_t itemLength) {
    QString t = text;
    t.remove(QLatin1Char('s'));
    bool ok = false;
    const double seconds = t.trimmed().toDouble(&ok);
    int64_t d = ok ? std::llround(seconds * 1000000.0) : 1000000;
    if (d < 0)
        d = 1000000;
    // With an item length of 0 every text ends up as 0.
    if (d > itemLength)
        d = itemLength;
    return d;
}

int64_t MediaAnimationDurationOnSelect(bool hadPrevious, const QString& previousCategory,
                                       const QString& category, int64_t current, int64_t itemLength) {
    const QString whole = QStringLiteral("57");
    if (!hadPrevious)
        return category == whole ? itemLength : 1000000;
    if (previousCategory == category)
        return current;
    if (previousCategory == whole)
        return 1000000;
    return category == whole ? itemLength : current;
}

int64_t MediaAnimationSeekTime(bool exit, int64_t itemStart, int64_t itemEnd, int64_t d) {
    return exit ? std::max(itemEnd - d, itemStart) : itemStart;
}

int64_t MediaAnimationDurationStep(const QString& text, int64_t delta, int64_t itemLength) {
    QString t = text;
    t.remove(QLatin1Char('s'));
    bool ok = false;
    const double seconds = t.trimmed().toDouble(&ok);
    const int64_t d = (ok ? std::llround(seconds * 1000000.0) : 1000000) + delta;
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    return std::clamp<int64_t>(d, 0, std::max<int64_t>(0, itemLength));
}

} // namespace ce
