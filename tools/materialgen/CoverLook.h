#pragma once
// How a cover looks against the landscape it came from, as a tile shows it. Shared with the
// covers' test, which holds every effect's cover to the same measure the generator chose it by.
#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <cmath>

namespace gen {

// The difference of two pictures' mean colours, over every channel (0 … 255).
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
    const auto x = mean(a), y = mean(b);
    return (std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2])) / 3.0;
}

// How much of a picture's drawing differs from another's as a tile shows them (160 × 90, smoothly
// scaled), after the best change of each channel's level and contrast that turns the second into the
// first is taken out: lines finer than a tile pixel average away into a picture only a little
// darker, which a user does not see as the effect.
inline double tileStructureDifference(const QImage& a, const QImage& b) {
    const QSize tile(160, 90);
    const QImage x =
        a.scaled(tile, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage y =
        b.scaled(tile, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const auto channel = [](QRgb c, int k) {
        return double(k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c));
    };
    const double n = double(tile.width()) * tile.height();
    double total = 0;
    for (int k = 0; k < 3; ++k) {
        double sx = 0, sy = 0, syy = 0, sxy = 0;
        for (int row = 0; row < tile.height(); ++row) {
            const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
            const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
            for (int col = 0; col < tile.width(); ++col) {
                const double u = channel(p[col], k), v = channel(q[col], k);
                sx += u;
                sy += v;
                syy += v * v;
                sxy += u * v;
            }
        }
        const double varY = syy - sy * sy / n;
        const double gain = varY > 1e-9 ? (sxy - sx * sy / n) / varY : 0.0;
        const double offset = (sx - gain * sy) / n;
        for (int row = 0; row < tile.height(); ++row) {
            const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
            const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
            for (int col = 0; col < tile.width(); ++col)
                total += std::abs(channel(p[col], k) - (gain * channel(q[col], k) + offset));
        }
    }
    return total / (3.0 * n);
}
// Below this many levels a tile looks like the plain landscape.
constexpr double kVisibleAtTileSize = 3.0;
// A change of the whole picture's colour this large is the effect's look (a flash).
constexpr double kVisibleColourChange = 20.0;

// The close-up a subtle effect's cover shows instead of the whole landscape: 240 × 135 pixels of a
// full-HD frame around the lower left of the sun's rim (centre 0.72 w, 0.3 h, radius 0.12 h: the
// rim's point at 225° is (1290, 416)), above the label band, shown at two thirds of full size.
inline constexpr QRect kSunRimDetail(1290 - 120, 416 - 54, 240, 135);

} // namespace gen
