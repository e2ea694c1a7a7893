/*
 * Works out clip timing, angles and reversed-copy paths, keeping no state between calls.
 * ReverseCopyPath joins a folder and a digest of the source path, so the same source leads to the
 * same file and an earlier copy can be found again.
 */
#include "clipedit/ClipVideoRules.h"

#include "core/FileNameKey.h"
#include "core/FolderUtils.h"
#include "core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace ce {

int64_t SpeedRetimedLength(int64_t sourceLength, int position) {
    // Multiplying before dividing keeps the tenths of the speed: 7 µs at position 20 gives 70 / 20
    // = 3.
    return sourceLength * 10 / std::max(1, position);
}

// Mirroring twice restores the range, so one call serves switching on and off alike: with a total
// of 100, 10..30 becomes 70..90 and then 10..30 again.
void MirrorCutRange(int64_t& cutStart, int64_t& cutEnd, int64_t total) {
    if (total <= 0)
        return;
    // A cut end of 0 (or past the source) runs to the end of the source.
    const int64_t end = cutEnd <= 0 || cutEnd > total ? total : cutEnd;
    const int64_t start = std::clamp<int64_t>(cutStart, 0, end);
    if (start == 0 && end == total) {
        cutStart = 0;
        cutEnd = total;
        return;
    }
    cutStart = total - end;
    cutEnd = total - start;
}

int QuarterTurn(int angle, bool left) {
    const int a = ((angle % 360) + 360) % 360;
    return left ? (a - 90 + 360) % 360 : (a + 90) % 360;
}

QString Md5Short16(const QString& text, bool bLower) {
    return FileNameKey(bLower ? text.toLower() : text);
}

QString GetReverseTmpDir() {
    const QString base = appDataDir();
    if (base.isEmpty())
        return QString();
    const QString dir = base + QStringLiteral("/.ReverseTmpDir/");
    if (!QDir().mkpath(dir)) {
        WriteLog(QStringLiteral("GetReverseTmpDir: cannot make %1").arg(dir));
        return QString();
    }
    return dir;
}

QString ReverseCopyPath(const QString& source, const QString& folder) {
    QString dir = folder.isEmpty() ? GetReverseTmpDir() : folder;
    if (dir.isEmpty())
        dir = GetTempWorkDir();
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString suffix = QFileInfo(source).suffix();
    return dir + Md5Short16(source, false) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

} // namespace ce
