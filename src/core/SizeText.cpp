/*
 * Measures files and volumes and turns byte counts into short texts. Both formatters round through
 * decimalText but pick the unit differently: FormatFileSizeText compares the raw byte count with
 * fixed thresholds, while FormatByteSize looks at the rounded text. The two stream estimates share
 * one formula.
 */
#include "core/SizeText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <algorithm>
#include <cmath>

namespace {

// The value rounded to the decimals with halves to even, in the shortest form with
// the user's decimal separator ("2", "1.5").
QString decimalText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // At one decimal 1.25 becomes 12.5, then 12, and reads "1.2".
    const double rounded = std::nearbyint(value * scale) / scale; // default mode: halves to even
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(rounded, 'f', QLocale::FloatingPointShortest);
}

float estimateMB(int32_t rateKbps, int32_t seconds) {
    // The divisor is 8 x 1048576 / 1000, from kilobits to MiB: 1000 kbit/s over 60 s gives 60000 /
    // 8388.608, about 7.15. The product can exceed 32 bits.
    const int64_t rate = std::min<int64_t>(rateKbps, 1000000);
    return float(double(rate * int64_t(seconds)) / 8388.608);
}

} // namespace

int64_t GetFileSize64(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        return 0;
    return info.size();
}

QString FormatFileSizeText(const QString& path) {
    const int64_t size = GetFileSize64(path);
    if (size < 1024)
        return QString::number(size) + QStringLiteral("B");
    if (size >= 1048576)
        return decimalText(double(size) / 1048576.0, 1) + QStringLiteral("MB");
    return decimalText(double(size) / 1024.0, 1) + QStringLiteral("KB");
}

QString FormatByteSize(int64_t bytes) {
    const double b = double(bytes);
    QString text = decimalText(b / (1024.0 * 1024.0 * 1024.0), 2);
    // Rounding comes before the choice: 1020 MiB is 0.996 GB, which rounds to "1", so the result
    // is "1 GB".
    if (!text.startsWith(QLatin1Char('0')))
        return text + QStringLiteral(" GB");
    text = decimalText(b / (1024.0 * 1024.0), 2);
    if (!text.startsWith(QLatin1Char('0')))
        return text + QStringLiteral(" MB");
    text = decimalText(b / 1024.0, 2);
    if (!text.startsWith(QLatin1Char('0')))
        return text + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" B");
}

float EstimateVideoSizeMB(int32_t rateKbps, int32_t seconds) {
    return estimateMB(rateKbps, seconds);
}

float EstimateAudioSizeMB(int32_t rateKbps, int32_t seconds) {
    return estimateMB(rateKbps, seconds);
}

int64_t GetDiskFreeBytes(const QString& path) {
    if (path.isEmpty())
        return 0;
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    // Climbs to the nearest existing parent, so a folder not yet created can be asked about. At
    // the root the parent equals the path, which ends the loop.
    while (!QFileInfo::exists(p)) {
        const QString parent = QFileInfo(p).path();
        if (parent == p)
            return 0;
        p = parent;
    }
    const QStorageInfo storage(p);
    return storage.isValid() ? storage.bytesAvailable() : 0;
}
