#include "videoengine/render/Compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ve {
namespace {

inline uint8_t mul255(int a, int b) {
    const int x = a * b + 128;
    return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// One channel of a separable blend mode on straight colours 0 … 1.
float blendChannel(int mode, float s, float d) {
    switch (mode) {
    case 1:
        return s * d;
    case 2:
        return s + d - s * d;
    case 3: // overlay: hard light with the roles swapped
        return d <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case 4:
        return std::min(s, d);
    case 5:
        return std::max(s, d);
    case 6:
        return s >= 1 ? 1 : std::min(1.0f, d / (1 - s));
    case 7:
        return s <= 0 ? 0 : 1 - std::min(1.0f, (1 - d) / s);
    case 8:
        return s <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case 9: { // soft light (W3C)
        if (s <= 0.5f)
            return d - (1 - 2 * s) * d * (1 - d);
        const float g = d <= 0.25f ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
        return d + (2 * s - 1) * (g - d);
    }
    case 10:
        return std::fabs(s - d);
    case 11:
        return s + d - 2 * s * d;
    case 12:
        return std::min(1.0f, s + d);
    default:
        return s;
    }
}

// Puts one premultiplied source pixel (already scaled by opacity) onto dst.
inline void put(uint8_t* d, const uint8_t* s, int mode) {
    const int sa = s[3];
    if (sa == 0)
        return;
    if (mode <= 0 || mode > 12) {
        if (sa == 255) {
            std::memcpy(d, s, 4);
            return;
        }
        const int inv = 255 - sa;
        for (int c = 0; c < 4; ++c)
            d[c] = static_cast<uint8_t>(s[c] + mul255(d[c], inv));
        return;
    }
    const float fa = sa / 255.0f, fda = d[3] / 255.0f;
    for (int c = 0; c < 3; ++c) {
        const float cs = s[c] / 255.0f, cd = d[c] / 255.0f;
        const float us = cs / fa, ud = fda > 0 ? cd / fda : 0;
        const float r = cs * (1 - fda) + cd * (1 - fa) + fa * fda * blendChannel(mode, us, ud);
        d[c] = static_cast<uint8_t>(std::clamp(r, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    d[3] = static_cast<uint8_t>(sa + mul255(d[3], 255 - sa));
}

// Normal blending of count premultiplied pixels at full opacity: runs of opaque pixels are
// copied whole, the others blended one by one.
void copyRow(uint8_t* d, const uint8_t* s, int count) {
    int x = 0;
    while (x < count) {
        int run = x;
        while (run < count && s[run * 4 + 3] == 255)
            ++run;
        if (run > x) {
            std::memcpy(d + x * 4, s + x * 4, static_cast<size_t>(run - x) * 4);
            x = run;
            continue;
        }
        put(d + x * 4, s + x * 4, 0);
        ++x;
    }
}

} // namespace

void fillColour(ImageView dst, uint32_t colour) {
    const int a = colour & 0xFF;
    uint8_t px[4] = {mul255((colour >> 24) & 0xFF, a), mul255((colour >> 16) & 0xFF, a),
                     mul255((colour >> 8) & 0xFF, a), static_cast<uint8_t>(a)};
    for (int y = 0; y < dst.height; ++y) {
        uint8_t* row = dst.data + static_cast<size_t>(y) * dst.stride;
        for (int x = 0; x < dst.width; ++x)
            std::memcpy(row + x * 4, px, 4);
    }
}

void drawPicture(ImageView dst, ConstImageView src, const Placement& p) {
    if (!src.data || src.width <= 0 || src.height <= 0 || p.opacity <= 0)
        return;
    const double dw = p.right - p.left, dh = p.bottom - p.top;
    const double sw = p.srcRight - p.srcLeft, sh = p.srcBottom - p.srcTop;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    const int opacity = static_cast<int>(std::lround(std::clamp(p.opacity, 0.0, 1.0) * 256));
    const double angle = std::fmod(std::fmod(p.angle, 360.0) + 360.0, 360.0);

    // Fast path: same size, no turn or mirror, whole-pixel position: rows are blended directly.
    // Rectangles given as float fractions land a few 1e-5 pixels off whole pixels; below kSnap
    // the bilinear weights of the general path would round to the same pixel anyway.
    constexpr double kSnap = 1.0 / 512;
    const double ix = std::round(p.left), iy = std::round(p.top);
    const double isx = std::round(p.srcLeft), isy = std::round(p.srcTop);
    if (angle == 0 && p.flip == 0 && std::fabs(dw - sw) < kSnap && std::fabs(dh - sh) < kSnap &&
        std::fabs(ix - p.left) < kSnap && std::fabs(iy - p.top) < kSnap &&
        std::fabs(isx - p.srcLeft) < kSnap && std::fabs(isy - p.srcTop) < kSnap) {
        const int x0 = std::max(0, static_cast<int>(ix)), y0 = std::max(0, static_cast<int>(iy));
        const int x1 = std::min(dst.width, static_cast<int>(ix + std::round(dw)));
        const int y1 = std::min(dst.height, static_cast<int>(iy + std::round(dh)));
        // Normal blending at full opacity: whole rows at once, over the columns inside the source.
        const bool normal = opacity == 256 && (p.blendMode <= 0 || p.blendMode > 12);
        const int xs0 = std::max(x0, static_cast<int>(ix) - static_cast<int>(isx));
        const int xs1 = std::min(x1, static_cast<int>(ix) - static_cast<int>(isx) + src.width);
        for (int y = y0; y < y1; ++y) {
            const int sy = static_cast<int>(isy) + (y - static_cast<int>(iy));
            if (sy < 0 || sy >= src.height)
                continue;
            uint8_t* d = dst.data + static_cast<size_t>(y) * dst.stride;
            const uint8_t* s = src.data + static_cast<size_t>(sy) * src.stride;
            if (normal && xs0 < xs1) {
                copyRow(d + xs0 * 4, s + (static_cast<int>(isx) + xs0 - static_cast<int>(ix)) * 4, xs1 - xs0);
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const int sx = static_cast<int>(isx) + (x - static_cast<int>(ix));
                if (sx < 0 || sx >= src.width)
                    continue;
                uint8_t px[4];
                std::memcpy(px, s + sx * 4, 4);
                if (opacity < 256) {
                    for (int c = 0; c < 4; ++c)
                        px[c] = static_cast<uint8_t>((px[c] * opacity) >> 8);
                }
                put(d + x * 4, px, p.blendMode);
            }
        }
        return;
    }

    // General path: inverse mapping with bilinear sampling.
    const double rad = angle * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
    const double cx = (p.left + p.right) / 2, cy = (p.top + p.bottom) / 2;
    const double hw = dw / 2, hh = dh / 2;
    const double ex = std::fabs(hw * cs) + std::fabs(hh * sn), ey = std::fabs(hw * sn) + std::fabs(hh * cs);
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - ex)));
    const int x1 = std::min(dst.width, static_cast<int>(std::ceil(cx + ex)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - ey)));
    const int y1 = std::min(dst.height, static_cast<int>(std::ceil(cy + ey)));
    // Source pixel limits of the region (clamped to the picture).
    const int minX = std::clamp(static_cast<int>(std::floor(p.srcLeft)), 0, src.width - 1);
    const int minY = std::clamp(static_cast<int>(std::floor(p.srcTop)), 0, src.height - 1);
    const int maxX = std::clamp(static_cast<int>(std::ceil(p.srcRight)) - 1, minX, src.width - 1);
    const int maxY = std::clamp(static_cast<int>(std::ceil(p.srcBottom)) - 1, minY, src.height - 1);
    const bool flipH = p.flip & 1, flipV = p.flip & 2;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = dst.data + static_cast<size_t>(y) * dst.stride;
        const double py = y + 0.5 - cy;
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5 - cx;
            // Turn back (counter-clockwise) into the unturned rectangle.
            const double lx = px * cs + py * sn, ly = -px * sn + py * cs;
            double u = lx / dw + 0.5, v = ly / dh + 0.5;
            if (u < 0 || u >= 1 || v < 0 || v >= 1)
                continue;
            if (flipH)
                u = 1 - u;
            if (flipV)
                v = 1 - v;
            const double sx = p.srcLeft + u * sw - 0.5, sy = p.srcTop + v * sh - 0.5;
            int ax = static_cast<int>(std::floor(sx)), ay = static_cast<int>(std::floor(sy));
            const int fx = static_cast<int>((sx - ax) * 256), fy = static_cast<int>((sy - ay) * 256);
            const int bx = std::clamp(ax + 1, minX, maxX), by = std::clamp(ay + 1, minY, maxY);
            ax = std::clamp(ax, minX, maxX);
            ay = std::clamp(ay, minY, maxY);
            const uint8_t* r0 = src.data + static_cast<size_t>(ay) * src.stride;
            const uint8_t* r1 = src.data + static_cast<size_t>(by) * src.stride;
            uint8_t out[4];
            for (int c = 0; c < 4; ++c) {
                const int top = r0[ax * 4 + c] * (256 - fx) + r0[bx * 4 + c] * fx;
                const int bottom = r1[ax * 4 + c] * (256 - fx) + r1[bx * 4 + c] * fx;
                const int value = (top * (256 - fy) + bottom * fy + (1 << 15)) >> 16;
                out[c] = static_cast<uint8_t>((value * opacity) >> 8);
            }
            put(row + x * 4, out, p.blendMode);
        }
    }
}

void crossfade(ImageView dst, ConstImageView a, ConstImageView b, double p) {
    const int wb = static_cast<int>(std::lround(std::clamp(p, 0.0, 1.0) * 256)), wa = 256 - wb;
    for (int y = 0; y < dst.height; ++y) {
        uint8_t* d = dst.data + static_cast<size_t>(y) * dst.stride;
        const uint8_t* ra = a.data + static_cast<size_t>(y) * a.stride;
        const uint8_t* rb = b.data + static_cast<size_t>(y) * b.stride;
        for (int i = 0; i < dst.width * 4; ++i)
            d[i] = static_cast<uint8_t>((ra[i] * wa + rb[i] * wb + 128) >> 8);
    }
}

void greyWipe(ImageView dst, ConstImageView a, ConstImageView b, const uint8_t* luminance, double p,
              double softness) {
    const double s = softness > 0 ? softness : 1e-6;
    // Weight of b by luminance value, as a table.
    int table[256];
    for (int l = 0; l < 256; ++l)
        table[l] = static_cast<int>(std::lround(std::clamp((p * (1 + s) - l / 255.0) / s, 0.0, 1.0) * 256));
    for (int y = 0; y < dst.height; ++y) {
        uint8_t* d = dst.data + static_cast<size_t>(y) * dst.stride;
        const uint8_t* ra = a.data + static_cast<size_t>(y) * a.stride;
        const uint8_t* rb = b.data + static_cast<size_t>(y) * b.stride;
        const uint8_t* lum = luminance + static_cast<size_t>(y) * dst.width;
        for (int x = 0; x < dst.width; ++x) {
            const int wb = table[lum[x]], wa = 256 - wb;
            for (int c = 0; c < 4; ++c)
                d[x * 4 + c] = static_cast<uint8_t>((ra[x * 4 + c] * wa + rb[x * 4 + c] * wb + 128) >> 8);
        }
    }
}

void boxBlur(ImageView image, int radius, int passes) {
    if (radius <= 0 || image.width <= 0 || image.height <= 0)
        return;
    const int n = std::max(image.width, image.height);
    // One line per thread, kept: blurring runs for every frame on the renderer's and the decoders'
    // threads.
    thread_local std::vector<uint8_t> line;
    if (line.size() < static_cast<size_t>(n) * 4)
        line.resize(static_cast<size_t>(n) * 4);
    const int window = 2 * radius + 1;
    auto blurLine = [&](uint8_t* base, int count, int step) {
        for (int i = 0; i < count; ++i)
            std::memcpy(&line[i * 4], base + static_cast<size_t>(i) * step, 4);
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += line[std::clamp(k, 0, count - 1) * 4 + c];
            for (int i = 0; i < count; ++i) {
                base[static_cast<size_t>(i) * step + c] = static_cast<uint8_t>(sum / window);
                sum +=
                    line[std::min(i + radius + 1, count - 1) * 4 + c] - line[std::max(i - radius, 0) * 4 + c];
            }
        }
    };
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < image.height; ++y)
            blurLine(image.data + static_cast<size_t>(y) * image.stride, image.width, 4);
        for (int x = 0; x < image.width; ++x)
            blurLine(image.data + x * 4, image.height, image.stride);
    }
}

void adjustColours(ImageView image, int contrast, int saturation, int bright) {
    if (contrast == 0 && saturation == 0 && bright == 0)
        return;
    // On premultiplied pixels: brightness and contrast act on colour relative to alpha.
    const double k = (100.0 + std::clamp(contrast, -100, 100)) / 100.0;
    const double sat = 1 + std::clamp(saturation, -100, 100) / 100.0;
    uint8_t lut[256];
    for (int v = 0; v < 256; ++v)
        lut[v] = static_cast<uint8_t>(std::clamp((v - 127.5) * k + 127.5 + bright, 0.0, 255.0));
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = image.data + static_cast<size_t>(y) * image.stride;
        for (int x = 0; x < image.width; ++x) {
            uint8_t* px = row + x * 4;
            const int a = px[3];
            if (a == 0)
                continue;
            double c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = lut[std::min(255, px[i] * 255 / a)];
            const double grey = 0.114 * c[0] + 0.587 * c[1] + 0.299 * c[2];
            for (int i = 0; i < 3; ++i) {
                const double v = std::clamp(grey + (c[i] - grey) * sat, 0.0, 255.0);
                px[i] = static_cast<uint8_t>(v * a / 255.0 + 0.5);
            }
        }
    }
}

void premultiply(ImageView image) {
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = image.data + static_cast<size_t>(y) * image.stride;
        for (int x = 0; x < image.width; ++x) {
            uint8_t* px = row + x * 4;
            const int a = px[3];
            if (a == 255)
                continue;
            for (int c = 0; c < 3; ++c)
                px[c] = mul255(px[c], a);
        }
    }
}

bool isOpaque(ConstImageView image) {
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.data + static_cast<size_t>(y) * image.stride;
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] != 255)
                return false;
        }
    }
    return true;
}

} // namespace ve
