#include "videoengine/render/FaceWarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ve {
namespace {

// At ±100 the cheek outlines move by up to 12 % of the cheek zone's half width, and an eye's middle
// is magnified by 1 / (1 - 0.35). Both maps stay one to one at these strengths.
constexpr double kThinStrength = 0.12;
constexpr double kEyeStrength = 0.35;

// The cheeks' sideways shift over the zone's half width u (-1 … 1): zero on the middle line, so the
// nose and mouth keep their shape, greatest at |u| = 1/√3 where the outlines are, zero at the zone's
// sides. Scaled so that its greatest value is 1.
double cheekShift(double u) {
    const double t = 1 - u * u;
    return (u < 0 ? -1 : 1) * u * u * t * t * 6.75;
}

// The lower cheeks' zone: a box around the lower part of the face, a little wider than it.
struct CheekZone {
    double cx, cy, rx, ry;
};

CheekZone cheekZone(const FaceRegion& f) {
    return {f.left + f.width / 2, f.top + f.height * 0.7, f.width * 0.75, f.height * 0.45};
}

// Backward map of one face: first the eyes' magnifiers, then the cheeks.
WarpPoint faceSource(double x, double y, const FaceRegion& f, double thin, double eye) {
    if (eye != 0) {
        for (const FaceRegion::Eye& e : f.eyes) {
            if (e.radius <= 0)
                continue;
            const double dx = x - e.x, dy = y - e.y;
            const double t = (dx * dx + dy * dy) / (e.radius * e.radius);
            if (t >= 1)
                continue;
            const double factor = 1 - eye * (1 - t);
            x = e.x + dx * factor;
            y = e.y + dy * factor;
        }
    }
    if (thin != 0) {
        const CheekZone z = cheekZone(f);
        if (z.rx > 0 && z.ry > 0) {
            const double u = (x - z.cx) / z.rx, v = (y - z.cy) / z.ry;
            if (std::abs(u) < 1 && std::abs(v) < 1)
                x += thin * z.rx * cheekShift(u) * (1 - v * v) * (1 - v * v);
        }
    }
    return {x, y};
}

// The pixels one face's warp may change (clamped to the picture): the cheek zone and the eyes.
struct Box {
    int x0, y0, x1, y1;
};

Box warpBox(const FaceRegion& f, bool thin, bool eye, int width, int height) {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    auto add = [&](double l, double t, double r, double b) {
        x0 = std::min(x0, l), y0 = std::min(y0, t), x1 = std::max(x1, r), y1 = std::max(y1, b);
    };
    if (thin) {
        const CheekZone z = cheekZone(f);
        add(z.cx - z.rx, z.cy - z.ry, z.cx + z.rx, z.cy + z.ry);
    }
    if (eye)
        for (const FaceRegion::Eye& e : f.eyes)
            add(e.x - e.radius, e.y - e.radius, e.x + e.radius, e.y + e.radius);
    if (x1 < x0)
        return {0, 0, 0, 0};
    const auto clampTo = [](double v, int hi) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(hi)));
    };
    return {clampTo(std::floor(x0), width), clampTo(std::floor(y0), height),
            clampTo(std::ceil(x1) + 1, width), clampTo(std::ceil(y1) + 1, height)};
}

} // namespace

std::vector<FaceRegion::Eye> FaceRegion::estimatedEyes(double left, double top, double width, double height) {
    const double y = top + height * 0.4, r = width * 0.18;
    return {{left + width * 0.3, y, r}, {left + width * 0.7, y, r}};
}

FaceRegion FaceRegion::scaled(double sx, double sy) const {
    FaceRegion out{left * sx, top * sy, width * sx, height * sy, eyes};
    for (Eye& e : out.eyes) {
        e.x *= sx;
        e.y *= sy;
        e.radius *= std::sqrt(sx * sy);
    }
    return out;
}

WarpPoint faceWarpSource(double x, double y, const std::vector<FaceRegion>& faces, int thinFace, int bigEye) {
    const double thin = std::clamp(thinFace, -100, 100) / 100.0 * kThinStrength;
    const double eye = std::clamp(bigEye, -100, 100) / 100.0 * kEyeStrength;
    WarpPoint p{x, y};
    // The faces are warped one after another, so the way back starts at the last.
    for (auto it = faces.rbegin(); it != faces.rend(); ++it)
        p = faceSource(p.x, p.y, *it, thin, eye);
    return p;
}

void applyFaceWarp(ImageView p, const std::vector<FaceRegion>& faces, int thinFace, int bigEye,
                   std::vector<uint8_t>& scratch) {
    thinFace = std::clamp(thinFace, -100, 100);
    bigEye = std::clamp(bigEye, -100, 100);
    if ((thinFace == 0 && bigEye == 0) || p.width <= 0 || p.height <= 0)
        return;
    const double thin = thinFace / 100.0 * kThinStrength;
    const double eye = bigEye / 100.0 * kEyeStrength;
    for (const FaceRegion& face : faces) {
        const Box b = warpBox(face, thin != 0, eye != 0, p.width, p.height);
        const int bw = b.x1 - b.x0, bh = b.y1 - b.y0;
        if (bw <= 0 || bh <= 0)
            continue;
        // The source is a copy of the box: each map keeps its points inside its own zone, and
        // where the box meets the picture's edge the samples are clamped to it.
        const size_t rowBytes = static_cast<size_t>(bw) * 4;
        scratch.resize(rowBytes * bh);
        for (int y = 0; y < bh; ++y)
            std::memcpy(&scratch[y * rowBytes], p.data + static_cast<size_t>(b.y0 + y) * p.stride + b.x0 * 4,
                        rowBytes);
        for (int y = b.y0; y < b.y1; ++y) {
            uint8_t* row = p.data + static_cast<size_t>(y) * p.stride;
            for (int x = b.x0; x < b.x1; ++x) {
                // Pixel centres: (x + 0.5, y + 0.5).
                const WarpPoint s = faceSource(x + 0.5, y + 0.5, face, thin, eye);
                const double sx = std::clamp(s.x - 0.5 - b.x0, 0.0, bw - 1.0);
                const double sy = std::clamp(s.y - 0.5 - b.y0, 0.0, bh - 1.0);
                const int ix = std::min(static_cast<int>(sx), bw - 1),
                          iy = std::min(static_cast<int>(sy), bh - 1);
                const int jx = std::min(ix + 1, bw - 1), jy = std::min(iy + 1, bh - 1);
                const int fx = static_cast<int>((sx - ix) * 256), fy = static_cast<int>((sy - iy) * 256);
                const uint8_t* a = &scratch[iy * rowBytes + ix * 4];
                const uint8_t* bb = &scratch[iy * rowBytes + jx * 4];
                const uint8_t* c = &scratch[jy * rowBytes + ix * 4];
                const uint8_t* d = &scratch[jy * rowBytes + jx * 4];
                uint8_t* out = row + x * 4;
                for (int k = 0; k < 4; ++k) {
                    const int top = a[k] * (256 - fx) + bb[k] * fx;
                    const int bottom = c[k] * (256 - fx) + d[k] * fx;
                    out[k] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
                }
            }
        }
    }
}

} // namespace ve
