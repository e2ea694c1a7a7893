/*
 * Works out what a media tile shows and when a press on it counts. BuildTilePicture is the main
 * path: it tries the cover, then the still picture itself, then an engine snapshot, and keeps a
 * newly made picture as PNG in the cache folder so that strCover leads to it next time. The press
 * debounce and the press hook are function-local statics, one of each for the whole process.
 */
#include "media/TileRules.h"

#include "core/FileNameKey.h"
#include "core/Geometry.h"
#include "core/PathNames.h"
#include "core/SizeText.h"
#include "core/TimeText.h"
#include "core/WholeFileWriter.h"
#include "media/ProbeMediaInfo.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <algorithm>
#include <cmath>

namespace md {

QString TileDurationText(int64_t totalUs) {
    // Whole seconds, rounded down: 3,599,999,999 µs gives 3599 s, so 00:59:59 loses its hour part
    // and reads 59:59. The cap keeps a huge length from overflowing the 32-bit parameter.
    const int64_t seconds = totalUs / 1000000;
    const QString text = FormatTimeSecHMS(static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX)));
    if (seconds < 3600)
        return text.mid(text.indexOf(QLatin1Char(':')) + 1);
    return text;
}

// A refused press does not move m_nLast, so quick clicking is not shut out for good: presses at 0,
// 300 and 600 ms are accepted, refused and accepted.
bool PressDebounce::accept(uint32_t nowMs) {
    // Unsigned difference: right across a wrap of the counter.
    if (m_bAny && static_cast<uint32_t>(nowMs - m_nLast) < kIntervalMs)
        return false;
    m_bAny = true;
    m_nLast = nowMs;
    return true;
}

namespace {
PressDebounce& tileDebounce() {
    static PressDebounce debounce;
    return debounce;
}
} // namespace

bool AcceptTilePress() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return tileDebounce().accept(static_cast<uint32_t>(clock.elapsed()));
}

namespace {
std::function<void()>& tilePressHook() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

void SetTilePressHook(std::function<void()> hook) {
    tilePressHook() = std::move(hook);
}

void RunTilePressHook() {
    if (tilePressHook())
        tilePressHook()();
}

void ResetTilePressDebounce() {
    tileDebounce() = PressDebounce();
}

QString LocalTileHint(const QString& caption, const TAddVideoInfo& info) {
    return caption + QStringLiteral("\r\n") + FormatByteSize(info.nFileSize) + QStringLiteral("\r\n") +
           FormatTimeMsHMSCenti(info.nTotalTime / 1000);
}

QString TilePictureName(const QString& name, HighDensityRule rule, double factor) {
    bool high = false;
    switch (rule) {
    case HighDensityRule::AboveOneAndHalf:
        high = factor > 1.5;
        break;
    case HighDensityRule::FromOneAndHalf:
        high = factor >= 1.5;
        break;
    case HighDensityRule::Always:
        high = true;
        break;
    case HighDensityRule::Never:
        break;
    }
    if (!high)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name + QStringLiteral("@2x") : name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

// Asking for the path also creates the folder, so the caller can write at once. The key of the
// full path keeps files of the same title in different folders apart.
QString GetThumbnailCachePath(const QString& configDir, const QString& mediaPath) {
    const QString folder = AddTrailingSlash(configDir) + QStringLiteral("Thumbnails/");
    QDir().mkpath(folder);
    return folder + GetFileTitle(mediaPath) + QLatin1Char('_') + FileNameKey(mediaPath) +
           QStringLiteral(".png");
}

namespace {

constexpr int kTileBox = 200;

QImage fittedPicture(const QString& file, bool force) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid())
        return QImage();
    int w = size.width(), h = size.height();
    // The size is the one before the stored rotation; as the box is square, a picture turned by 90
    // degrees still fits.
    FitSizeNoEnlarge(kTileBox, kTileBox, w, h);
    if (force || w != size.width() || h != size.height())
        reader.setScaledSize(QSize(std::max(1, w), std::max(1, h)));
    QImage image = reader.read();
    return image;
}

// The stored frame size as it is shown: a file of pixels that are not square (PAL or NTSC DVD,
// anamorphic widescreen) keeps its longer side and takes the other from the display aspect, so
// that round things stay round on the tile. Sizes within the rounding of a stored aspect stay.
void displaySize(double aspect, int& w, int& h) {
    // Example: 720 × 576 shown at 16:9 has a ratio of 1.25 against 1.78, so the height becomes
    // 405. An aspect of zero or NaN changes nothing.
    if (!(aspect > 0) || std::abs(double(w) / h / aspect - 1) <= 0.005)
        return;
    if (aspect >= 1)
        h = std::max(1, int(std::lround(w / aspect)));
    else
        w = std::max(1, int(std::lround(h * aspect)));
}

} // namespace

QImage BuildTilePicture(TAddVideoInfo& info, const QString& configDir) {
    if (info.bSubtitle || info.bAudio)
        return QImage();
    if (!QFileInfo::exists(info.strPath))
        return QImage();
    if (!info.strCover.isEmpty() && QFileInfo::exists(info.strCover)) {
        QImage cover = fittedPicture(info.strCover, true);
        if (!cover.isNull())
            return cover;
    }
    // A WEBP goes to the engine snapshot below even when it is marked as an image.
    const bool webp = GetFileExtUpper(info.strPath) == QLatin1String("WEBP");
    if (info.bImage && !webp) {
        QImage picture = fittedPicture(info.strPath, false);
        if (!picture.isNull()) {
            const QString cache = GetThumbnailCachePath(configDir, info.strPath);
            // strCover changes only when the write succeeded; the picture is returned either way.
            if (WriteImageWhole(cache, picture, "PNG"))
                info.strCover = cache;
        }
        return picture;
    }
    int64_t time = info.nStartTime;
    // With no start time the frame at one second is taken, or the middle of a shorter file:
    // 600,000 µs gives 300,000.
    if (time == 0)
        time = info.nTotalTime < 1000000 ? info.nTotalTime / 2 : 1000000;
    int w = info.nWidth, h = info.nHeight;
    // displaySize divides by the height, so this test must come first.
    if (w <= 0 || h <= 0)
        return QImage();
    displaySize(info.dbAspect, w, h);
    FitSizeNoEnlarge(kTileBox, kTileBox, w, h);
    QImage snapshot = GetMediaThumbnail(info.strPath, w, h, time);
    if (!snapshot.isNull()) {
        const QString cache = GetThumbnailCachePath(configDir, info.strPath);
        if (WriteImageWhole(cache, snapshot, "PNG"))
            info.strCover = cache;
    }
    return snapshot;
}

} // namespace md
