/*
 * Works out which part of a clip's filmstrip or waveform is worth making, and builds a few
 * timeline pictures and names. planStrip and planWave turn sizes, scroll position and cut times
 * into a range, or into nothing when there is nothing to draw. stripFrameTime then gives the
 * source time of each planned frame, and BuildWaveBitmap draws the levels read for a wave plan.
 * The planning works on value snapshots alone, which lets the worker thread call it without a
 * lock.
 */
#include "timeline/StripMath.h"

#include "core/DpiScale.h"
#include "core/FileNameKey.h"
#include "core/FolderUtils.h"
#include "core/Geometry.h"
#include "core/TimeText.h"
#include "widgets/PictureUtils.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tl {

// For a 1920 x 1080 source at height 54 a frame is 96 wide, and an item 1000 wide needs 11 frames.
// Scrolled by 300 in a view 400 wide, frames 2 to 9 are made, a strip of 768.
std::optional<StripPlan> planStrip(const StripInput& in) {
    if (in.itemWidth <= 0 || in.itemHeight <= 0 || in.originWidth <= 0 || in.originHeight <= 0)
        return std::nullopt;
    StripPlan p;
    p.frameWidth = int(RoundHalfToEven(double(in.originWidth) * in.itemHeight / in.originHeight));
    if (p.frameWidth <= 0)
        return std::nullopt;
    const int w = p.frameWidth;
    p.frameCount = in.itemWidth / w + (in.itemWidth % w ? 1 : 0);
    // One frame to the left of the view.
    p.first = int(std::max<int64_t>(0, in.visibleStart / w - 1));
    // A view scrolled past the item's end would start beyond the last frame.
    p.first = std::min(p.first, p.frameCount - 1);
    if (int64_t(in.itemLeftInView) + in.itemWidth < in.clientWidth) {
        // The item ends inside the view, so the strip stops at the item's edge and the last frame
        // may be cut: from frame 2 of that item it is 1000 - 192 = 808 wide.
        p.last = p.frameCount - 1;
        p.stripWidth = in.itemWidth - w * p.first;
    } else {
        // Two frames to the right of the view.
        p.last = int(std::min<int64_t>(p.frameCount - 1, (in.visibleStart + in.clientWidth) / w + 2));
        p.last = std::max(p.last, p.first);
        p.stripWidth = w * (p.last - p.first + 1);
    }
    if (p.stripWidth <= 0)
        return std::nullopt;
    // A duration longer than the cut stretches the scale, so later frames can fall past cutEnd;
    // stripFrameTime wraps those.
    p.timePerPixel = double(std::max(in.cutEnd - in.cutStart, in.duration)) / in.itemWidth;
    return p;
}

int64_t stripFrameTime(const StripInput& in, const StripPlan& plan, int j) {
    // j counts from the item's start, not from plan.first. With a cut of 0 to 4, time 5 wraps to
    // 1, while exactly 4 is kept.
    int64_t t = in.cutStart + std::llround(double(plan.frameWidth) * j * plan.timePerPixel);
    const int64_t span = in.cutEnd - in.cutStart;
    if (span <= 0)
        t = in.cutStart;
    else if (t > in.cutEnd)
        t = in.cutStart + (t - in.cutStart) % span; // wraps by the cut span, in one step
    if (t == 0 && in.animation)
        t = 1000000;
    return t;
}

int64_t WavePlan::timePerPoint() const {
    return std::llround(timePerPixel);
}

std::optional<WavePlan> planWave(const WaveInput& in) {
    if (in.itemWidth <= 0)
        return std::nullopt;
    WavePlan p;
    // Starts 30 columns before the view, and the width gets the same 30 added: scrolled by 100 in
    // a view of 400, the wave covers columns 70 to 500 if the item is long enough.
    p.left = int(std::clamp<int64_t>(in.visibleStart - 30, 0, in.itemWidth));
    p.width = std::min(in.clientWidth + 30, in.itemWidth - p.left);
    if (p.width < 1)
        return std::nullopt;
    // An empty or reversed cut gives no wave.
    p.timePerPixel = double(in.cutEnd - in.cutStart) / in.itemWidth;
    if (p.timePerPixel <= 0)
        return std::nullopt;
    p.startTime = in.cutStart + std::llround(p.left * p.timePerPixel);
    return p;
}

QImage BuildWaveBitmap(const TArrWavePoint& points, int width, int height, double volume, bool muted) {
    if (points.isEmpty() || width < 1 || height < 1)
        return QImage();
    QImage bmp(width, height, QImage::Format_ARGB32_Premultiplied);
    bmp.fill(Qt::transparent);
    QPainterPath path;
    for (int i = 0; i < points.size() && i < width; ++i) {
        // Level 125 fills the height. At height 40, level 50 makes a bar of 16, or 32 at volume 2;
        // a volume below 1 does not lower it.
        double value = double(height) * points[i] / 125.0;
        if (volume > 1)
            value *= volume;
        const int top = height - int(std::min<long long>(height, RoundHalfToEven(value)));
        // The half puts the one-wide pen on the middle of its column.
        path.moveTo(i + 0.5, top);
        path.lineTo(i + 0.5, height);
    }
    QPainter g(&bmp);
    g.setPen(QPen(QColor::fromRgba(muted ? 0xFF808080u : 0xFF4874A9u), 1));
    g.drawPath(path);
    return bmp;
}

// Also creates the folder, so the caller can write to the returned path directly.
QString GetFreezeFramePath(const QString& path, const QString& suffix, const QString& configDir) {
    QString dir = QDir::fromNativeSeparators(configDir.isEmpty() ? GetConfigDir() : configDir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    dir += QStringLiteral("FreezeFrame/");
    QDir().mkpath(dir);
    return dir + FileNameKey(path) + QLatin1Char('_') + suffix + QStringLiteral(".jpg");
}

// The separators are removed to make the time usable in a file name, where Windows forbids the
// colon.
QString FreezeFrameName(int64_t cutUs) {
    QString s = FormatTimeMsHMSCenti(cutUs / 1000);
    s.remove(QLatin1Char('.'));
    s.remove(QLatin1Char(':'));
    return s;
}

void SortScaleListByTime(TOwnedImageVideoList& list) {
    if (list.size() < 2)
        return;
    list.sort([](const TImageVideo* a, const TImageVideo* b) {
        return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
    });
}

QImage MakeTransitionDragBitmap(const QString& file, int width, int height) {
    if (width <= 0 || height <= 0)
        return QImage();
    QImage bmp(width, height, QImage::Format_ARGB32_Premultiplied);
    bmp.fill(QColor(0x40, 0x56, 0x97));
    QPainter g(&bmp);
    const QImage pic(file);
    // An unreadable picture leaves the plain background with its border.
    if (!pic.isNull()) {
        int w = pic.width(), h = pic.height();
        FitSizeNoEnlarge(width, height, w, h);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(QRect((width - w) / 2, (height - h) / 2, w, h), pic);
    }
    g.setPen(QPen(Qt::yellow, 1));
    g.setBrush(Qt::NoBrush);
    // A one-wide outline covers one pixel more than the size given, hence the - 1.
    g.drawRect(0, 0, width - 1, height - 1);
    return bmp;
}

} // namespace tl
