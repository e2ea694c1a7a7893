#include "videoengine/render/Compositor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ve {
namespace {

inline uint8_t mul255(int a, int b) {
    const int x = a * b + 128;
    return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// One channel of a separable blend mode on straight colours 0 … 1.
float blendChannel(BlendMode mode, float s, float d) {
    switch (mode) {
    case BlendMode::Multiply:
        return s * d;
    case BlendMode::Screen:
        return s + d - s * d;
    case BlendMode::Overlay: // hard light with the roles swapped
        return d <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case BlendMode::Darken:
        return std::min(s, d);
    case BlendMode::Lighten:
        return std::max(s, d);
    case BlendMode::ColourDodge:
        return s >= 1 ? 1 : std::min(1.0f, d / (1 - s));
    case BlendMode::ColourBurn:
        return s <= 0 ? 0 : 1 - std::min(1.0f, (1 - d) / s);
    case BlendMode::HardLight:
        return s <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case BlendMode::SoftLight: { // W3C
        if (s <= 0.5f)
            return d - (1 - 2 * s) * d * (1 - d);
        const float g = d <= 0.25f ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
        return d + (2 * s - 1) * (g - d);
    }
    case BlendMode::Difference:
        return std::fabs(s - d);
    case BlendMode::Exclusion:
        return s + d - 2 * s * d;
    case BlendMode::Add:
        return std::min(1.0f, s + d);
    case BlendMode::Normal:
        break;
    }
    return s;
}

// Puts one premultiplied source pixel (already scaled by opacity) onto dst.
inline void put(uint8_t* d, const uint8_t* s, BlendMode mode) {
    const int sa = s[3];
    if (sa == 0)
        return;
    if (mode == BlendMode::Normal) {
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

// The end of the run of pixels of the given alpha that starts at pixel x (x itself when its alpha
// is another): opaque runs (a video picture is opaque throughout) and transparent ones (the gaps
// between a caption's letters and around its lines).
inline int alphaRunEnd(const uint8_t* s, int x, int count, uint8_t alpha) {
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi8(static_cast<char>(alpha));
    const auto load = [&](int i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + (x + i) * 4));
    };
    const auto allAlpha = [&](__m128i px) {
        return (_mm_movemask_epi8(_mm_cmpeq_epi8(px, value)) & 0x8888) == 0x8888;
    };
    // Opaque: sixteen pixels a step, their alpha bytes are 255 where the and of the four loads' is.
    while (alpha == 255 && x + 16 <= count &&
           allAlpha(_mm_and_si128(_mm_and_si128(load(0), load(4)), _mm_and_si128(load(8), load(12)))))
        x += 16;
    while (x + 4 <= count && allAlpha(load(0)))
        x += 4;
#endif
    while (x < count && s[x * 4 + 3] == alpha)
        ++x;
    return x;
}
inline int opaqueRunEnd(const uint8_t* s, int x, int count) {
    return alphaRunEnd(s, x, count, 255);
}
inline int transparentRunEnd(const uint8_t* s, int x, int count) {
    return alphaRunEnd(s, x, count, 0);
}

#if defined(__SSE2__)
// put in Normal mode for four pixels, each scaled by opacity (of 256) first: per channel
// d = s + mul255(d, 255 − sa), which is s itself where sa is 255; pixels of alpha 0 are left alone.
// All steps fit 16-bit lanes (at most 65280) and the sum wraps in bytes as put's does.
inline void putNormal4(uint8_t* d, const uint8_t* s, int opacity) {
    const __m128i zero = _mm_setzero_si128();
    __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (opacity < 256) {
        const __m128i scale = _mm_set1_epi16(static_cast<short>(opacity));
        src = _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), scale), 8),
                               _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), scale), 8));
    }
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i alpha = _mm_and_si128(src, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    // Each pixel's alpha in all four of its bytes, inverted: 255 − sa.
    __m128i inverse = _mm_or_si128(alpha, _mm_srli_epi32(alpha, 8));
    inverse = _mm_xor_si128(_mm_or_si128(inverse, _mm_srli_epi32(inverse, 16)), _mm_set1_epi8(-1));
    const __m128i rounding = _mm_set1_epi16(128);
    auto mul255x8 = [&](__m128i a, __m128i b) {
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, b), rounding);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    const __m128i kept =
        _mm_packus_epi16(mul255x8(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi8(inverse, zero)),
                         mul255x8(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi8(inverse, zero)));
    const __m128i blended = _mm_add_epi8(src, kept);
    const __m128i transparent = _mm_cmpeq_epi32(alpha, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_or_si128(_mm_and_si128(transparent, dst), _mm_andnot_si128(transparent, blended)));
}
#endif

// Normal blending of count premultiplied pixels (already scaled by opacity): runs of opaque pixels
// are copied whole, runs of transparent ones skipped, the others blended one by one.
void copyRow(uint8_t* d, const uint8_t* s, int count) {
    int x = 0;
    while (x < count) {
        const int alpha = s[x * 4 + 3];
        if (alpha == 255) {
            const int run = opaqueRunEnd(s, x + 1, count);
            std::memcpy(d + x * 4, s + x * 4, static_cast<size_t>(run - x) * 4);
            x = run;
        } else if (alpha == 0) {
            x = transparentRunEnd(s, x + 1, count);
        } else {
#if defined(__SSE2__)
            // Translucent pixels (a caption's edges, a fading layer) four at a time.
            if (x + 4 <= count) {
                putNormal4(d + x * 4, s + x * 4, 256);
                x += 4;
                continue;
            }
#endif
            put(d + x * 4, s + x * 4, BlendMode::Normal);
            ++x;
        }
    }
}

// count pixels scaled by opacity (of 256) and put with a blend mode; transparent runs are skipped.
void blendRow(uint8_t* d, const uint8_t* s, int count, int opacity, BlendMode mode) {
    int x = 0;
    while (x < count) {
        if (s[x * 4 + 3] == 0) {
            x = transparentRunEnd(s, x + 1, count);
            continue;
        }
#if defined(__SSE2__)
        if (mode == BlendMode::Normal && x + 4 <= count) {
            putNormal4(d + x * 4, s + x * 4, opacity);
            x += 4;
            continue;
        }
#endif
        uint8_t px[4];
        std::memcpy(px, s + x * 4, 4);
        if (opacity < 256) {
            for (int c = 0; c < 4; ++c)
                px[c] = static_cast<uint8_t>((px[c] * opacity) >> 8);
        }
        put(d + x * 4, px, mode);
        ++x;
    }
}

// A pixel grid that a placement draws into: the frame is width × height; only the pixels of
// [clipLeft, clipRight) × [clipTop, clipBottom) are written, at data + (y − originY) × stride +
// (x − originX) × 4. drawPicture writes into the frame itself, placePicture into a part of it.
struct Target {
    uint8_t* data = nullptr;
    int stride = 0;
    int originX = 0, originY = 0;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    uint8_t* at(int x, int y) const {
        return data + static_cast<std::ptrdiff_t>(y - originY) * stride +
               static_cast<std::ptrdiff_t>(x - originX) * 4;
    }
};

// A placement worked out for one frame: the frame pixels it can touch and how they are sampled.
struct Mapping {
    bool empty = true;
    bool direct = false;                // whole pixels one to one: rows are blended directly
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // pixels that may change, inside the frame
    // Direct: frame pixel (x, y) shows source pixel (x − dx, y − dy).
    int dx = 0, dy = 0;
    // Sampled.
    double angle = 0, cs = 1, sn = 0, cx = 0, cy = 0, dw = 0, dh = 0, sw = 0, sh = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
};

Mapping mapPlacement(int frameWidth, int frameHeight, ConstImageView src, const Placement& p) {
    Mapping m;
    if (!src.data || src.width <= 0 || src.height <= 0)
        return m;
    const double dw = p.right - p.left, dh = p.bottom - p.top;
    const double sw = p.srcRight - p.srcLeft, sh = p.srcBottom - p.srcTop;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return m;
    m.angle = std::fmod(std::fmod(p.angle, 360.0) + 360.0, 360.0);

    // Same size, no turn or mirror, whole-pixel position: rows are blended directly.
    const double ix = std::round(p.left), iy = std::round(p.top);
    const double isx = std::round(p.srcLeft), isy = std::round(p.srcTop);
    if (m.angle == 0 && p.flip == Flip::None && std::fabs(dw - sw) < kWholePixelSnap &&
        std::fabs(dh - sh) < kWholePixelSnap && std::fabs(ix - p.left) < kWholePixelSnap &&
        std::fabs(iy - p.top) < kWholePixelSnap && std::fabs(isx - p.srcLeft) < kWholePixelSnap &&
        std::fabs(isy - p.srcTop) < kWholePixelSnap) {
        m.direct = true;
        m.dx = static_cast<int>(ix) - static_cast<int>(isx);
        m.dy = static_cast<int>(iy) - static_cast<int>(isy);
        // The destination rectangle, and within it the pixels that have a source pixel.
        m.x0 = std::max({0, static_cast<int>(ix), m.dx});
        m.x1 = std::min({frameWidth, static_cast<int>(ix + std::round(dw)), m.dx + src.width});
        m.y0 = std::max({0, static_cast<int>(iy), m.dy});
        m.y1 = std::min({frameHeight, static_cast<int>(iy + std::round(dh)), m.dy + src.height});
        m.empty = m.x0 >= m.x1 || m.y0 >= m.y1;
        return m;
    }

    const double rad = m.angle * M_PI / 180.0;
    m.cs = std::cos(rad);
    m.sn = std::sin(rad);
    m.cx = (p.left + p.right) / 2;
    m.cy = (p.top + p.bottom) / 2;
    m.dw = dw;
    m.dh = dh;
    m.sw = sw;
    m.sh = sh;
    const double hw = dw / 2, hh = dh / 2;
    const double ex = std::fabs(hw * m.cs) + std::fabs(hh * m.sn),
                 ey = std::fabs(hw * m.sn) + std::fabs(hh * m.cs);
    m.x0 = std::max(0, static_cast<int>(std::floor(m.cx - ex)));
    m.x1 = std::min(frameWidth, static_cast<int>(std::ceil(m.cx + ex)));
    m.y0 = std::max(0, static_cast<int>(std::floor(m.cy - ey)));
    m.y1 = std::min(frameHeight, static_cast<int>(std::ceil(m.cy + ey)));
    // Source pixel limits of the region (clamped to the picture).
    m.minX = std::clamp(static_cast<int>(std::floor(p.srcLeft)), 0, src.width - 1);
    m.minY = std::clamp(static_cast<int>(std::floor(p.srcTop)), 0, src.height - 1);
    m.maxX = std::clamp(static_cast<int>(std::ceil(p.srcRight)) - 1, m.minX, src.width - 1);
    m.maxY = std::clamp(static_cast<int>(std::ceil(p.srcBottom)) - 1, m.minY, src.height - 1);
    m.empty = m.x0 >= m.x1 || m.y0 >= m.y1;
    return m;
}

// The two source pixels and the weight of the second that a sampled coordinate falls between.
struct Tap {
    int a = 0, b = 0, f = 0;
};
inline Tap tapAt(double s, int low, int high) {
    Tap t;
    t.a = static_cast<int>(std::floor(s));
    t.f = static_cast<int>((s - t.a) * 256);
    t.b = std::clamp(t.a + 1, low, high);
    t.a = std::clamp(t.a, low, high);
    return t;
}

// One bilinear sample scaled by opacity; false when all four pixels are transparent (nothing to put).
inline bool sample(const uint8_t* r0, const uint8_t* r1, const Tap& tx, const Tap& ty, int opacity,
                   uint8_t* out) {
    const uint8_t* p00 = r0 + tx.a * 4;
    const uint8_t* p01 = r0 + tx.b * 4;
    const uint8_t* p10 = r1 + tx.a * 4;
    const uint8_t* p11 = r1 + tx.b * 4;
    if ((p00[3] | p01[3] | p10[3] | p11[3]) == 0)
        return false;
    for (int c = 0; c < 4; ++c) {
        const int top = p00[c] * (256 - tx.f) + p01[c] * tx.f;
        const int bottom = p10[c] * (256 - tx.f) + p11[c] * tx.f;
        const int value = (top * (256 - ty.f) + bottom * ty.f + (1 << 15)) >> 16;
        out[c] = static_cast<uint8_t>((value * opacity) >> 8);
    }
    return true;
}

// Where in the unturned rectangle (0 … 1) a frame pixel centre falls, before mirroring.
inline double unit(double offset, double size) {
    return offset / size + 0.5;
}

// A frame column of a not-turned placement: the source pixel pair it falls between, as the left
// pixel and the weight of the right one. A pair clamped to one pixel at the picture's edge gets
// weight 0, so the right pixel is always left + 1: p × 256 either way.
struct ColumnTap {
    int left = 0, f = 0;
};

// Blends two source rows by a frame row's vertical weight over count pixels: per channel
// r0 × (256 − f) + r1 × f, at most 65280. The bilinear sum is rounded only at its end, so blending
// vertically first (once per source column, not per frame pixel) and horizontally second gives
// exactly the same values.
void blendRowsVertically(uint16_t* out, const uint8_t* r0, const uint8_t* r1, int count, int f) {
    const int n = count * 4;
    int i = 0;
#if defined(__SSE2__)
    // Sixteen channels a step; each product and their sum stay below 65536, so 16-bit lanes (read
    // as unsigned) hold them.
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_set1_epi16(static_cast<short>(256 - f)),
                  w1 = _mm_set1_epi16(static_cast<short>(f));
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i));
        const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w0),
                                          _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w1));
        const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), w0),
                                           _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), high);
    }
#endif
    for (; i < n; ++i)
        out[i] = static_cast<uint16_t>(r0[i] * (256 - f) + r1[i] * f);
}

#if defined(__SSE2__)
// One pixel of sampleColumns: its four channels as 32-bit lanes. madd multiplies signed 16-bit
// lanes, so the blended values (up to 65280) are biased by −32768 to fit and the bias (32768 × 256
// in the weighted sum) is added back with the rounding.
inline __m128i sampleColumn(const uint16_t* row, const ColumnTap& tap) {
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i unbias = _mm_set1_epi32(32768 * 256 + (1 << 15));
    const __m128i pair =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + tap.left * 4)), bias);
    // Left and right pixel channel by channel: l0 r0 l1 r1 …, weighted (256 − f, f).
    const __m128i lanes = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
    const __m128i weights = _mm_set1_epi32((tap.f << 16) | (256 - tap.f));
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(lanes, weights), unbias), 16);
}
#endif

// Samples count frame columns from a vertically blended row (taps relative to its first pixel,
// which has a pixel after the last one read): per channel (l × (256 − f) + r × f + 2^15) >> 16,
// scaled by opacity (of 256), as premultiplied BGRA.
void sampleColumns(uint8_t* out, const uint16_t* row, const ColumnTap* taps, int count, int opacity) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i scale = _mm_set1_epi16(static_cast<short>(opacity));
    for (; x + 4 <= count; x += 4) {
        // Values are at most 255, and at most 65280 once scaled: packing loses nothing.
        __m128i low = _mm_packs_epi32(sampleColumn(row, taps[x]), sampleColumn(row, taps[x + 1]));
        __m128i high = _mm_packs_epi32(sampleColumn(row, taps[x + 2]), sampleColumn(row, taps[x + 3]));
        if (opacity < 256) {
            low = _mm_srli_epi16(_mm_mullo_epi16(low, scale), 8);
            high = _mm_srli_epi16(_mm_mullo_epi16(high, scale), 8);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < count; ++x) {
        const uint16_t* l = row + taps[x].left * 4;
        const int f = taps[x].f;
        for (int c = 0; c < 4; ++c) {
            const int value = (l[c] * (256 - f) + l[c + 4] * f + (1 << 15)) >> 16;
            out[x * 4 + c] = static_cast<uint8_t>((value * opacity) >> 8);
        }
    }
}

// Not turned: each frame column has one source column pair, each frame row one source row pair.
// The tables hold exactly what the per-pixel mapping computes for a turn of 0 degrees. A row is
// sampled in two passes (vertically over the source columns it reads, then horizontally) into a
// scratch row, which is put like a row of a picture: sampled pixels that come out transparent
// (all four taps transparent among them) are skipped, as put skips them.
void drawUnturned(const Target& t, ConstImageView src, const Placement& p, const Mapping& m, int opacity,
                  BlendMode mode, int x0, int x1, int y0, int y1) {
    const bool flipH = flipsHorizontally(p.flip), flipV = flipsVertically(p.flip);
    thread_local std::vector<Tap> columns;
    const size_t n = static_cast<size_t>(x1 - x0);
    if (columns.size() < n)
        columns.resize(n);
    // The columns inside the rectangle are one run, as the position in it grows with x.
    int first = x1, last = x0;
    int lo = m.maxX, hi = m.minX; // the source columns they read
    for (int x = x0; x < x1; ++x) {
        double u = unit(x + 0.5 - m.cx, m.dw);
        if (u < 0 || u >= 1)
            continue;
        first = std::min(first, x);
        last = std::max(last, x + 1);
        if (flipH)
            u = 1 - u;
        const Tap tap = tapAt(p.srcLeft + u * m.sw - 0.5, m.minX, m.maxX);
        columns[x - x0] = tap;
        lo = std::min(lo, tap.a);
        hi = std::max(hi, tap.b);
    }
    if (first >= last)
        return;
    const int count = last - first, span = hi - lo + 1;
    auto rowTap = [&](int y, Tap& ty) {
        double v = unit(y + 0.5 - m.cy, m.dh);
        if (v < 0 || v >= 1)
            return false;
        if (flipV)
            v = 1 - v;
        ty = tapAt(p.srcTop + v * m.sh - 0.5, m.minY, m.maxY);
        return true;
    };
    auto sourceRow = [&](int index) { return src.data + static_cast<size_t>(index) * src.stride; };

    // A picture shrunk to a small part of its size: blending all the source columns in between
    // would cost more than sampling the few it reads pixel by pixel.
    if (span > 4 * count) {
        for (int y = y0; y < y1; ++y) {
            Tap ty;
            if (!rowTap(y, ty))
                continue;
            const uint8_t *r0 = sourceRow(ty.a), *r1 = sourceRow(ty.b);
            uint8_t* row = t.at(x0, y);
            for (int x = first; x < last; ++x) {
                uint8_t out[4];
                if (sample(r0, r1, columns[x - x0], ty, opacity, out))
                    put(row + (x - x0) * 4, out, mode);
            }
        }
        return;
    }

    thread_local std::vector<ColumnTap> taps;
    thread_local std::vector<uint16_t> vertical;
    thread_local std::vector<uint8_t> sampled;
    if (taps.size() < static_cast<size_t>(count))
        taps.resize(count);
    if (sampled.size() < static_cast<size_t>(count) * 4)
        sampled.resize(static_cast<size_t>(count) * 4);
    if (vertical.size() < static_cast<size_t>(span + 1) * 4)
        vertical.resize(static_cast<size_t>(span + 1) * 4);
    std::fill_n(vertical.begin() + static_cast<std::ptrdiff_t>(span) * 4, 4, 0); // read with weight 0 only
    for (int x = first; x < last; ++x) {
        const Tap& c = columns[x - x0];
        taps[x - first] = {c.a - lo, c.b == c.a ? 0 : c.f};
    }
    for (int y = y0; y < y1; ++y) {
        Tap ty;
        if (!rowTap(y, ty))
            continue;
        blendRowsVertically(vertical.data(), sourceRow(ty.a) + lo * 4, sourceRow(ty.b) + lo * 4, span, ty.f);
        sampleColumns(sampled.data(), vertical.data(), taps.data(), count, opacity);
        if (mode == BlendMode::Normal)
            copyRow(t.at(first, y), sampled.data(), count);
        else
            blendRow(t.at(first, y), sampled.data(), count, 256, mode);
    }
}

void drawMapped(const Target& t, ConstImageView src, const Placement& p, const Mapping& m, int opacity,
                BlendMode mode) {
    const int x0 = std::max(m.x0, t.clipLeft), x1 = std::min(m.x1, t.clipRight);
    const int y0 = std::max(m.y0, t.clipTop), y1 = std::min(m.y1, t.clipBottom);
    if (m.empty || x0 >= x1 || y0 >= y1)
        return;
    const bool normalFull = opacity == 256 && mode == BlendMode::Normal;
    if (m.direct) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* d = t.at(x0, y);
            const uint8_t* s = src.data + static_cast<size_t>(y - m.dy) * src.stride + (x0 - m.dx) * 4;
            if (normalFull)
                copyRow(d, s, x1 - x0);
            else
                blendRow(d, s, x1 - x0, opacity, mode);
        }
        return;
    }
    if (m.angle == 0) {
        drawUnturned(t, src, p, m, opacity, mode, x0, x1, y0, y1);
        return;
    }
    const bool flipH = flipsHorizontally(p.flip), flipV = flipsVertically(p.flip);
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = t.at(x0, y);
        const double py = y + 0.5 - m.cy;
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5 - m.cx;
            // Turn back (counter-clockwise) into the unturned rectangle.
            const double lx = px * m.cs + py * m.sn, ly = -px * m.sn + py * m.cs;
            double u = unit(lx, m.dw), v = unit(ly, m.dh);
            if (u < 0 || u >= 1 || v < 0 || v >= 1)
                continue;
            if (flipH)
                u = 1 - u;
            if (flipV)
                v = 1 - v;
            const Tap tx = tapAt(p.srcLeft + u * m.sw - 0.5, m.minX, m.maxX);
            const Tap ty = tapAt(p.srcTop + v * m.sh - 0.5, m.minY, m.maxY);
            uint8_t out[4];
            if (sample(src.data + static_cast<size_t>(ty.a) * src.stride,
                       src.data + static_cast<size_t>(ty.b) * src.stride, tx, ty, opacity, out))
                put(row + (x - x0) * 4, out, mode);
        }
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
    if (p.opacity <= 0)
        return;
    const Mapping m = mapPlacement(dst.width, dst.height, src, p);
    const Target t{dst.data, dst.stride, 0, 0, 0, 0, dst.width, dst.height};
    drawMapped(t, src, p, m, opacityOf(p.opacity), p.blendMode);
}

void placePicture(PlacedPicture& out, int frameWidth, int frameHeight, ConstImageView src,
                  const Placement& p) {
    const Mapping m = mapPlacement(frameWidth, frameHeight, src, p);
    out.frameWidth = frameWidth;
    out.frameHeight = frameHeight;
    out.left = m.empty ? 0 : m.x0;
    out.top = m.empty ? 0 : m.y0;
    out.width = m.empty ? 0 : m.x1 - m.x0;
    out.height = m.empty ? 0 : m.y1 - m.y0;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    out.spans.assign(static_cast<size_t>(out.height) * 2, 0);
    if (m.empty)
        return;
    // Normal blending at full opacity onto transparent pixels leaves exactly the sampled values.
    const Target t{out.pixels.data(), out.width * 4, m.x0, m.y0, m.x0, m.y0, m.x1, m.y1};
    drawMapped(t, src, p, m, 256, BlendMode::Normal);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* row = out.pixels.data() + static_cast<size_t>(y) * out.width * 4;
        int first = 0, end = out.width;
        while (first < end && row[first * 4 + 3] == 0)
            ++first;
        while (end > first && row[(end - 1) * 4 + 3] == 0)
            --end;
        out.spans[y * 2] = first;
        out.spans[y * 2 + 1] = end;
    }
}

void drawPlaced(ImageView dst, const PlacedPicture& placed, double opacity, BlendMode mode) {
    if (opacity <= 0)
        return;
    const int o = opacityOf(opacity);
    const int rows = std::min(placed.height, dst.height - placed.top);
    for (int y = std::max(0, -placed.top); y < rows; ++y) {
        const int first = std::max(placed.spans[y * 2], -placed.left);
        const int end = std::min(placed.spans[y * 2 + 1], dst.width - placed.left);
        if (first >= end)
            continue;
        uint8_t* d = dst.data + static_cast<size_t>(placed.top + y) * dst.stride + (placed.left + first) * 4;
        const uint8_t* s = placed.pixels.data() + (static_cast<size_t>(y) * placed.width + first) * 4;
        if (o == 256 && mode == BlendMode::Normal)
            copyRow(d, s, end - first);
        else
            blendRow(d, s, end - first, o, mode);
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

void boxBlur(ImageView image, double radius, int passes) {
    if (!(radius > 0) || image.width <= 0 || image.height <= 0)
        return;
    const int n = std::max(image.width, image.height);
    // One line per thread, kept: blurring runs for every frame on the renderer's and the decoders'
    // threads.
    thread_local std::vector<uint8_t> line;
    if (line.size() < static_cast<size_t>(n) * 4)
        line.resize(static_cast<size_t>(n) * 4);
    // Whole pixels each side, and the weight of the partial one beyond them in 1/256.
    const int whole = std::min(static_cast<int>(radius), n);
    const int part = whole == n ? 0 : static_cast<int>(std::lround((radius - whole) * 256));
    const int window = (2 * whole + 1) * 256 + 2 * part;
    auto blurLine = [&](uint8_t* base, int count, int step) {
        for (int i = 0; i < count; ++i)
            std::memcpy(&line[i * 4], base + static_cast<size_t>(i) * step, 4);
        const auto at = [&](int i, int c) {
            return static_cast<int>(line[std::clamp(i, 0, count - 1) * 4 + c]);
        };
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int k = -whole; k <= whole; ++k)
                sum += at(k, c);
            for (int i = 0; i < count; ++i) {
                const int edges = part ? part * (at(i - whole - 1, c) + at(i + whole + 1, c)) : 0;
                base[static_cast<size_t>(i) * step + c] = static_cast<uint8_t>((sum * 256 + edges) / window);
                sum += at(i + whole + 1, c) - at(i - whole, c);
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
