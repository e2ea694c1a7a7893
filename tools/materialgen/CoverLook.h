#pragma once
// How a cover looks against the landscape it came from, as a tile shows it. Shared with the
// covers' test, which holds every effect's cover to the same measure the generator chose it by.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <array>
#include <cmath>

namespace gen {

// The size a tile shows a 160 × 90 cover at: fitted into the tile's picture area (94 × 70 on a
// desktop at the ordinary scale), so its picture above the label band is 94 × 39 pixels.
inline constexpr QSize kCoverSize(160, 90);
inline constexpr QSize kTileCoverSize(94, 52);
inline constexpr int kTileBandTop = kTileCoverSize.height() * 76 / 100;

// A picture (a cover, or what the engine drew for it) as the tile shows it: drawn into the tile's
// size with the tile's smooth scaling, cut at the label band.
inline QImage asTileShowsIt(const QImage& picture) {
    QImage out(kTileCoverSize, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), kTileCoverSize), picture);
    p.end();
    return out.copy(0, 0, kTileCoverSize.width(), kTileBandTop);
}

// The difference of two pictures' mean colours as a tile shows them, over every channel (0 … 255).
inline double meanColourDifference(const QImage& a, const QImage& b) {
    auto mean = [](const QImage& image) {
        const QImage x = image.convertToFormat(QImage::Format_RGB32);
        double r = 0, g = 0, bl = 0;
        for (int row = 0; row < x.height(); ++row) {
            const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
            for (int col = 0; col < x.width(); ++col) {
                r += qRed(p[col]);
                g += qGreen(p[col]);
                bl += qBlue(p[col]);
            }
        }
        const double n = double(x.width()) * x.height();
        return std::array<double, 3>{r / n, g / n, bl / n};
    };
    const auto x = mean(asTileShowsIt(a)), y = mean(asTileShowsIt(b));
    return (std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2])) / 3.0;
}

// How far two pictures' mean colours differ in hue as a tile shows them: the channels' changes less
// their common part (a darkening, a brightening), over every channel (0 … 255). A warm or cool cast
// is such a change; fine dark lines, which read as a darker picture, are not.
inline double meanHueDifference(const QImage& a, const QImage& b) {
    const QImage x = asTileShowsIt(a), y = asTileShowsIt(b);
    std::array<double, 3> d{0, 0, 0};
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            d[0] += qRed(p[col]) - qRed(q[col]);
            d[1] += qGreen(p[col]) - qGreen(q[col]);
            d[2] += qBlue(p[col]) - qBlue(q[col]);
        }
    }
    const double n = double(x.width()) * x.height(), common = (d[0] + d[1] + d[2]) / (3 * n);
    return (std::abs(d[0] / n - common) + std::abs(d[1] / n - common) + std::abs(d[2] / n - common)) / 3.0;
}

inline double channelOf(QRgb c, int k) {
    return double(k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c));
}

// How much of a picture's drawing differs from another's as a tile shows them, after the best
// change of each channel's level and contrast that turns the second into the first is taken out:
// lines finer than a tile pixel average away into a picture only a little darker, which a user
// does not see as the effect.
inline double tileStructureDifference(const QImage& a, const QImage& b) {
    const QImage x = asTileShowsIt(a), y = asTileShowsIt(b);
    const double n = double(x.width()) * x.height();
    double total = 0;
    for (int k = 0; k < 3; ++k) {
        double sx = 0, sy = 0, syy = 0, sxy = 0;
        for (int row = 0; row < x.height(); ++row) {
            const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
            const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
            for (int col = 0; col < x.width(); ++col) {
                const double u = channelOf(p[col], k), v = channelOf(q[col], k);
                sx += u;
                sy += v;
                syy += v * v;
                sxy += u * v;
            }
        }
        const double varY = syy - sy * sy / n;
        const double gain = varY > 1e-9 ? (sxy - sx * sy / n) / varY : 0.0;
        const double offset = (sx - gain * sy) / n;
        for (int row = 0; row < x.height(); ++row) {
            const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
            const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
            for (int col = 0; col < x.width(); ++col)
                total += std::abs(channelOf(p[col], k) - (gain * channelOf(q[col], k) + offset));
        }
    }
    return total / (3.0 * n);
}

// The difference of two pictures pixel by pixel as a tile shows them: the mean of each pixel's
// largest channel difference (0 … 255), so that a change of hue counts as fully as one of
// brightness; how far apart two covers look side by side.
inline double tilePixelDifference(const QImage& a, const QImage& b) {
    const QImage x = asTileShowsIt(a), y = asTileShowsIt(b);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            double most = 0;
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::abs(channelOf(p[col], k) - channelOf(q[col], k)));
            total += most;
        }
    }
    return total / (double(x.width()) * x.height());
}
// Below this many levels a tile looks like the plain landscape.
constexpr double kVisibleAtTileSize = 3.0;
// A change of the whole picture's colour this large is the effect's look (a flash).
constexpr double kVisibleColourChange = 20.0;
// A change of its hue this large is too (a warm or a cool cast).
constexpr double kVisibleHueChange = 10.0;

// The close-up a subtle effect's cover shows instead of the whole landscape: 240 × 135 pixels of a
// full-HD frame around the lower left of the sun's rim (centre 0.72 w, 0.3 h, radius 0.12 h: the
// rim's point at 225° is (1290, 416)), above the label band, shown at two thirds of full size.
inline constexpr QRect kSunRimDetail(1290 - 120, 416 - 54, 240, 135);
// Film grain's close-up: 48 × 27 pixels of a full-HD frame at the sun's rim, magnified so that each
// pixel is about two of the tile's.
inline constexpr QRect kGrainDetail(1290 - 24, 416 - 14, 48, 27);
// A close-up of a full-HD frame at cover size. A detail larger than the cover is scaled down
// smoothly, as the tile scales a picture; a smaller one is magnified pixel by pixel, each drawn as a
// block, so that film grain shows grain by grain, not smoothed over.
inline QImage closeUp(const QImage& fullHd, const QRect& detail) {
    return fullHd.copy(detail).scaled(kCoverSize, Qt::IgnoreAspectRatio,
                                      detail.width() > kCoverSize.width() ? Qt::SmoothTransformation
                                                                          : Qt::FastTransformation);
}

// A jolt's view: the sun, the sky round it and the hills' ridge below, half of a full-HD frame. A
// jolt moves the picture by a few dozen pixels of such a frame; the whole landscape doubled by them
// is a faint halo at tile size, the sun and the ridge doubled by them two outlines well apart (the
// sun alone looked like an RGB split's close-up).
inline constexpr QRect kSunDetail(1382 - 480, 220, 960, 540);

// Every close-up a cover may show, in the order they are tried.
// The hills' ridge against the sky (the ridge's point a quarter of the way across is (480, 668)):
// the close-up of an effect that softens the picture as a soft blur does but shows as more than
// one (a dream glow's close-up of the sun's rim was a soft blur's, a little pinker).
inline constexpr QRect kRidgeDetail(480 - 120, 668 - 68, 240, 135);
inline constexpr std::array<QRect, 3> kDetails{kSunRimDetail, kRidgeDetail, kGrainDetail};

// Two covers closer than this (tilePixelDifference) look alike side by side.
constexpr double kCoversApart = 15.0;

} // namespace gen
