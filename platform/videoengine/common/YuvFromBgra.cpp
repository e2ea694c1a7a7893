#include "videoengine/common/YuvFromBgra.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ve {
namespace {

// The conversion's coefficients (15 fractional bits) into limited range: BT.601 as the general
// scaler has them, BT.709 from its luma weights (0.2126, 0.7152, 0.0722).
constexpr int kShift = 15;
constexpr int coefficient(double value, double range) {
    const double scaled = value * range / 255.0 * (1 << kShift);
    return scaled >= 0 ? int(scaled + 0.5) : -int(-scaled + 0.5);
}
struct Coefficients {
    int ry, gy, by, ru, gu, bu, rv, gv, bv;
};
constexpr Coefficients kBt601{coefficient(0.299, 219),  coefficient(0.587, 219),  coefficient(0.114, 219),
                              coefficient(-0.169, 224), coefficient(-0.331, 224), coefficient(0.500, 224),
                              coefficient(0.500, 224),  coefficient(-0.419, 224), coefficient(-0.081, 224)};
constexpr Coefficients kBt709{
    coefficient(0.2126, 219),    coefficient(0.7152, 219),    coefficient(0.0722, 219),
    coefficient(-0.114572, 224), coefficient(-0.385428, 224), coefficient(0.500, 224),
    coefficient(0.500, 224),     coefficient(-0.454153, 224), coefficient(-0.045847, 224)};

const Coefficients& coefficientsOf(YuvMatrix matrix) {
    return matrix == YuvMatrix::Bt709 ? kBt709 : kBt601;
}

inline uint8_t clampByte(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}

constexpr int kLumaOffset = (16 << kShift) + (1 << (kShift - 1));
constexpr int kChromaOffset = (128 << (kShift + 2)) + (1 << (kShift + 1));

#if defined(__SSE2__)
// Four sums of pairs of 32-bit lanes: (a0 + a1, a2 + a3, b0 + b1, b2 + b3).
inline __m128i addPairs(__m128i a, __m128i b) {
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(even, odd);
}

// The weighted sums of four pixels (or 2 × 2 blocks) of 16-bit B, G, R, A lanes in lo (the first two)
// and hi (the other two), with `offset` added and shifted down by `shift`.
inline __m128i weigh(__m128i lo, __m128i hi, __m128i weights, __m128i offset, int shift) {
    const __m128i sums = addPairs(_mm_madd_epi16(lo, weights), _mm_madd_epi16(hi, weights));
    return _mm_sra_epi32(_mm_add_epi32(sums, offset), _mm_cvtsi32_si128(shift));
}

inline __m128i weights(int b, int g, int r) {
    return _mm_setr_epi16(int16_t(b), int16_t(g), int16_t(r), 0, int16_t(b), int16_t(g), int16_t(r), 0);
}
#endif

// The integer arithmetic is the same in the vector and the plain loop: the bytes are the same.
void lumaRow(const Coefficients& k, const uint8_t* src, int width, uint8_t* dst) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), w = weights(k.by, k.gy, k.ry);
    const __m128i offset = _mm_set1_epi32(kLumaOffset);
    for (; x + 8 <= width; x += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4 + 16));
        const __m128i ya = weigh(_mm_unpacklo_epi8(a, zero), _mm_unpackhi_epi8(a, zero), w, offset, kShift);
        const __m128i yb = weigh(_mm_unpacklo_epi8(b, zero), _mm_unpackhi_epi8(b, zero), w, offset, kShift);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(ya, yb), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x), bytes);
    }
#endif
    for (; x < width; ++x) {
        const uint8_t* p = src + x * 4;
        dst[x] = uint8_t((k.ry * p[2] + k.gy * p[1] + k.by * p[0] + kLumaOffset) >> kShift);
    }
}

// Chroma of a pair of rows (the same row twice for an odd last one).
void chromaRow(const Coefficients& k, const uint8_t* top, const uint8_t* bottom, int width, uint8_t* u,
               uint8_t* v) {
    const int pairs = width / 2;
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), wu = weights(k.bu, k.gu, k.ru), wv = weights(k.bv, k.gv, k.rv);
    const __m128i offset = _mm_set1_epi32(kChromaOffset);
    // Four blocks (eight pixels of each row) a step.
    for (; x + 4 <= pairs; x += 4) {
        __m128i blocks[2];
        for (int half = 0; half < 2; ++half) {
            const auto* t = reinterpret_cast<const __m128i*>(top + x * 8 + half * 16);
            const auto* b = reinterpret_cast<const __m128i*>(bottom + x * 8 + half * 16);
            const __m128i rt = _mm_loadu_si128(t), rb = _mm_loadu_si128(b);
            // Columns summed over both rows: pixels 0 and 1 in lo, 2 and 3 in hi.
            const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(rt, zero), _mm_unpacklo_epi8(rb, zero));
            const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(rt, zero), _mm_unpackhi_epi8(rb, zero));
            // Each block's sum in the low half.
            const __m128i first = _mm_add_epi16(lo, _mm_srli_si128(lo, 8));
            const __m128i second = _mm_add_epi16(hi, _mm_srli_si128(hi, 8));
            blocks[half] = _mm_unpacklo_epi64(first, second);
        }
        const __m128i us = weigh(blocks[0], blocks[1], wu, offset, kShift + 2);
        const __m128i vs = weigh(blocks[0], blocks[1], wv, offset, kShift + 2);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(us, vs), zero);
        const int uBytes = _mm_cvtsi128_si32(bytes), vBytes = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 4));
        std::memcpy(u + x, &uBytes, 4);
        std::memcpy(v + x, &vBytes, 4);
    }
#endif
    for (; x < pairs; ++x) {
        const uint8_t* a = top + x * 8;
        const uint8_t* b = bottom + x * 8;
        const int sb = a[0] + a[4] + b[0] + b[4];
        const int sg = a[1] + a[5] + b[1] + b[5];
        const int sr = a[2] + a[6] + b[2] + b[6];
        u[x] = clampByte((k.ru * sr + k.gu * sg + k.bu * sb + kChromaOffset) >> (kShift + 2));
        v[x] = clampByte((k.rv * sr + k.gv * sg + k.bv * sb + kChromaOffset) >> (kShift + 2));
    }
    if (width % 2) {
        const uint8_t* a = top + (width - 1) * 4;
        const uint8_t* b = bottom + (width - 1) * 4;
        const int sb = 2 * (a[0] + b[0]), sg = 2 * (a[1] + b[1]), sr = 2 * (a[2] + b[2]);
        u[pairs] = clampByte((k.ru * sr + k.gu * sg + k.bu * sb + kChromaOffset) >> (kShift + 2));
        v[pairs] = clampByte((k.rv * sr + k.gv * sg + k.bv * sb + kChromaOffset) >> (kShift + 2));
    }
}

} // namespace

void bgraToYuv420(const uint8_t* bgra, int stride, int width, int height, uint8_t* const planes[3],
                  const int strides[3], int rowFrom, int rowTo, YuvMatrix matrix) {
    const Coefficients& k = coefficientsOf(matrix);
    rowTo = std::min(rowTo, height);
    for (int y = std::max(0, rowFrom); y < rowTo; y += 2) {
        const uint8_t* top = bgra + size_t(y) * stride;
        const uint8_t* bottom = y + 1 < height ? top + stride : top;
        lumaRow(k, top, width, planes[0] + size_t(y) * strides[0]);
        if (y + 1 < height)
            lumaRow(k, bottom, width, planes[0] + size_t(y + 1) * strides[0]);
        chromaRow(k, top, bottom, width, planes[1] + size_t(y / 2) * strides[1],
                  planes[2] + size_t(y / 2) * strides[2]);
    }
}

namespace {

// x × 2^15 / 255 (x: a weight in alpha units times a sample): mixing a translucent pixel into the
// conversion's fixed point. Exact enough that a sample under a transparent pixel comes back as it was.
inline int64_t fromAlphaUnits(int64_t x) {
    return (x * 32897) >> 8;
}

// A picture put over a frame at an opacity (of 256).
struct Overlay {
    const uint8_t* bgra;
    int stride, left, top, width, height;
    const int32_t* spans;
    int opacity;
    const Coefficients& k;
    // The frame columns [first, end) that row y of the frame shows of the overlay (empty outside).
    void columns(int y, int& first, int& end) const {
        const int row = y - top;
        first = end = 0;
        if (row < 0 || row >= height)
            return;
        first = left + (spans ? spans[row * 2] : 0);
        end = left + (spans ? spans[row * 2 + 1] : width);
    }
    // The pixel at frame column x of the overlay's row that starts at rowStart, scaled by opacity.
    void pixel(const uint8_t* rowStart, int x, uint8_t out[4]) const {
        const uint8_t* p = rowStart + size_t(x - left) * 4;
        for (int c = 0; c < 4; ++c)
            out[c] = opacity >= 256 ? p[c] : uint8_t((p[c] * opacity) >> 8);
    }
};

#if defined(__SSE2__)
// selected where mask is set, else other (32-bit lanes).
inline __m128i select(__m128i mask, __m128i selected, __m128i other) {
    return _mm_or_si128(_mm_and_si128(mask, selected), _mm_andnot_si128(mask, other));
}

// Four pixels' luma over the frame's: what the plain loop of blendLuma gives each (opaque ones as
// lumaRow, transparent ones left alone, the rest mixed), with the same integer arithmetic.
inline __m128i mixLuma4(const Coefficients& k, __m128i pixels, __m128i under, int opacity) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_unpacklo_epi8(pixels, zero), hi = _mm_unpackhi_epi8(pixels, zero);
    __m128i alpha = _mm_srli_epi32(pixels, 24);
    if (opacity < 256) {
        // Products stay below 2^16: 16-bit multiplies serve, also in 32-bit lanes whose upper half is 0.
        const __m128i o16 = _mm_set1_epi16(int16_t(opacity)), o32 = _mm_set1_epi32(opacity);
        lo = _mm_srli_epi16(_mm_mullo_epi16(lo, o16), 8);
        hi = _mm_srli_epi16(_mm_mullo_epi16(hi, o16), 8);
        alpha = _mm_srli_epi32(_mm_mullo_epi16(alpha, o32), 8);
    }
    const __m128i w = weights(k.by, k.gy, k.ry);
    const __m128i colour = addPairs(_mm_madd_epi16(lo, w), _mm_madd_epi16(hi, w));
    // 16 a + (255 − a) Y below 2^16, then × 2^15 / 255 as fromAlphaUnits: t × 128 + (t × 129) >> 8.
    const __m128i t = _mm_add_epi32(_mm_slli_epi32(alpha, 4),
                                    _mm_mullo_epi16(_mm_sub_epi32(_mm_set1_epi32(255), alpha), under));
    const __m128i t128 = _mm_slli_epi32(t, 7);
    const __m128i weighted = _mm_add_epi32(t128, _mm_srli_epi32(_mm_add_epi32(t128, t), 8));
    const __m128i mixed = _mm_srai_epi32(
        _mm_add_epi32(_mm_add_epi32(colour, weighted), _mm_set1_epi32(1 << (kShift - 1))), kShift);
    const __m128i opaque = _mm_srai_epi32(_mm_add_epi32(colour, _mm_set1_epi32(kLumaOffset)), kShift);
    const __m128i result = select(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255)), opaque, mixed);
    return select(_mm_cmpeq_epi32(alpha, zero), under, result);
}

// Eight pixels of a row: see mixLuma4.
inline void mixLuma8(const Coefficients& k, const uint8_t* src, uint8_t* luma, int opacity) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i under16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma)), zero);
    const __m128i a = mixLuma4(k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)),
                               _mm_unpacklo_epi16(under16, zero), opacity);
    const __m128i b = mixLuma4(k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16)),
                               _mm_unpackhi_epi16(under16, zero), opacity);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(luma), _mm_packus_epi16(_mm_packs_epi32(a, b), zero));
}
#endif

void blendLuma(const Overlay& o, uint8_t* const planes[3], const int strides[3]) {
    const Coefficients& k = o.k;
    for (int row = 0; row < o.height; ++row) {
        const int first = o.spans ? o.spans[row * 2] : 0, end = o.spans ? o.spans[row * 2 + 1] : o.width;
        const uint8_t* src = o.bgra + size_t(row) * o.stride;
        uint8_t* luma = planes[0] + size_t(o.top + row) * strides[0] + o.left;
        for (int x = first; x < end;) {
            if (o.opacity >= 256 && src[x * 4 + 3] == 255) {
                // Opaque runs convert as a whole picture would.
                int run = x + 1;
                while (run < end && src[run * 4 + 3] == 255)
                    ++run;
                lumaRow(k, src + x * 4, run - x, luma + x);
                x = run;
                continue;
            }
#if defined(__SSE2__)
            if (x + 8 <= end) {
                mixLuma8(k, src + x * 4, luma + x, o.opacity);
                x += 8;
                continue;
            }
#endif
            uint8_t p[4];
            o.pixel(src, o.left + x, p);
            if (p[3] != 0) {
                const int64_t mixed = int64_t(k.ry) * p[2] + int64_t(k.gy) * p[1] + int64_t(k.by) * p[0] +
                                      fromAlphaUnits(16 * p[3] + (255 - p[3]) * luma[x]) +
                                      (1 << (kShift - 1));
                luma[x] = clampByte(int(mixed >> kShift));
            }
            ++x;
        }
    }
}

// The chroma of one 2 × 2 block with the overlay's pixels over it: the pixels (scaled by opacity)
// of the overlay at its four places, null where the overlay does not show.
void blendBlock(const Overlay& o, const uint8_t* const pixels[4], uint8_t& u, uint8_t& v) {
    const Coefficients& k = o.k;
    int sb = 0, sg = 0, sr = 0, sa = 0;
    bool opaque = true;
    for (int i = 0; i < 4; ++i) {
        if (!pixels[i]) {
            opaque = false;
            continue;
        }
        uint8_t p[4];
        for (int c = 0; c < 4; ++c)
            p[c] = o.opacity >= 256 ? pixels[i][c] : uint8_t((pixels[i][c] * o.opacity) >> 8);
        sb += p[0];
        sg += p[1];
        sr += p[2];
        sa += p[3];
        opaque = opaque && p[3] == 255;
    }
    if (sa == 0)
        return;
    if (opaque) {
        u = clampByte((k.ru * sr + k.gu * sg + k.bu * sb + kChromaOffset) >> (kShift + 2));
        v = clampByte((k.rv * sr + k.gv * sg + k.bv * sb + kChromaOffset) >> (kShift + 2));
        return;
    }
    const int rest = 4 * 255 - sa;
    const int64_t round = 1 << (kShift + 1);
    const int64_t mu = int64_t(k.ru) * sr + int64_t(k.gu) * sg + int64_t(k.bu) * sb +
                       fromAlphaUnits(128 * sa + rest * u) + round;
    const int64_t mv = int64_t(k.rv) * sr + int64_t(k.gv) * sg + int64_t(k.bv) * sb +
                       fromAlphaUnits(128 * sa + rest * v) + round;
    u = clampByte(int(mu >> (kShift + 2)));
    v = clampByte(int(mv >> (kShift + 2)));
}

void blendChroma(const Overlay& o, uint8_t* const planes[3], const int strides[3], int frameWidth,
                 int frameHeight) {
    for (int by = o.top / 2; by < (o.top + o.height + 1) / 2; ++by) {
        // An odd last row or column counts twice, as in bgraToYuv420.
        const int y0 = by * 2, y1 = std::min(y0 + 1, frameHeight - 1);
        uint8_t* u = planes[1] + size_t(by) * strides[1];
        uint8_t* v = planes[2] + size_t(by) * strides[2];
        // The frame columns each row shows of the overlay, and those both show.
        int first0, end0, first1, end1;
        o.columns(y0, first0, end0);
        o.columns(y1, first1, end1);
        const int from = std::min(first0 < end0 ? first0 : INT32_MAX, first1 < end1 ? first1 : INT32_MAX);
        const int to = std::max(first0 < end0 ? end0 : INT32_MIN, first1 < end1 ? end1 : INT32_MIN);
        if (from >= to)
            continue;
        const int bothFrom = std::max(first0, first1), bothTo = std::min(end0, end1);
        const uint8_t* r0 = o.bgra + size_t(std::clamp(y0 - o.top, 0, o.height - 1)) * o.stride;
        const uint8_t* r1 = o.bgra + size_t(std::clamp(y1 - o.top, 0, o.height - 1)) * o.stride;
        const auto at = [&](const uint8_t* row, int x) { return row + size_t(x - o.left) * 4; };
        // A block both rows cover opaquely, whole inside the frame, converts as a picture would.
        const auto opaqueBlock = [&](int bx) {
            const int x = bx * 2;
            return o.opacity >= 256 && x >= bothFrom && x + 2 <= bothTo && x + 2 <= frameWidth &&
                   (at(r0, x)[3] & at(r0, x)[7] & at(r1, x)[3] & at(r1, x)[7]) == 255;
        };
        const int blockTo = (to + 1) / 2;
        for (int bx = from / 2; bx < blockTo;) {
            if (opaqueBlock(bx)) {
                int run = bx + 1;
                while (run < blockTo && opaqueBlock(run))
                    ++run;
                chromaRow(o.k, at(r0, bx * 2), at(r1, bx * 2), (run - bx) * 2, u + bx, v + bx);
                bx = run;
                continue;
            }
            // An odd last row or column counts twice, as in bgraToYuv420.
            const int x0 = bx * 2, x1 = std::min(x0 + 1, frameWidth - 1);
            const auto shown = [&](const uint8_t* row, int first, int end, int x) {
                return x >= first && x < end ? at(row, x) : nullptr;
            };
            const uint8_t* const pixels[4] = {shown(r0, first0, end0, x0), shown(r0, first0, end0, x1),
                                              shown(r1, first1, end1, x0), shown(r1, first1, end1, x1)};
            blendBlock(o, pixels, u[bx], v[bx]);
            ++bx;
        }
    }
}

} // namespace

void blendOntoYuv420(const uint8_t* bgra, int stride, int left, int top, int width, int height,
                     const int32_t* spans, int opacity, uint8_t* const planes[3], const int strides[3],
                     int frameWidth, int frameHeight, YuvMatrix matrix) {
    if (!bgra || opacity <= 0 || width <= 0 || height <= 0 || left < 0 || top < 0 ||
        left + width > frameWidth || top + height > frameHeight)
        return;
    const Overlay overlay{
        bgra, stride, left, top, width, height, spans, std::min(opacity, 256), coefficientsOf(matrix)};
    blendLuma(overlay, planes, strides);
    blendChroma(overlay, planes, strides, frameWidth, frameHeight);
}

} // namespace ve

namespace ve {

YuvBandConverter::YuvBandConverter(int bands) {
    for (int band = 1; band < bands; ++band) {
        try {
            m_helpers.emplace_back([this, band] { helperLoop(band); });
        } catch (const std::system_error&) {
            break; // fewer bands; the picture is converted all the same
        }
    }
}

YuvBandConverter::~YuvBandConverter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

// Band b of n: its first row even, so that no chroma row is shared by two bands.
void YuvBandConverter::runBand(const Job& job, int band, int bands) const {
    const int pairs = (job.height + 1) / 2;
    const int from = int(int64_t(pairs) * band / bands) * 2;
    const int to = int(int64_t(pairs) * (band + 1) / bands) * 2;
    if (from < to)
        bgraToYuv420(job.bgra, job.stride, job.width, job.height, job.planes, job.strides, from, to,
                     job.matrix);
}

void YuvBandConverter::helperLoop(int band) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
        if (m_quit)
            return;
        seen = m_generation;
        const Job job = m_job;
        const int bands = this->bands();
        lock.unlock();
        runBand(job, band, bands);
        lock.lock();
        if (--m_pending == 0)
            m_done.notify_one();
    }
}

void YuvBandConverter::convert(const uint8_t* bgra, int stride, int width, int height,
                               uint8_t* const planes[3], const int strides[3], YuvMatrix matrix) {
    Job job;
    job.matrix = matrix;
    job.bgra = bgra;
    job.stride = stride;
    job.width = width;
    job.height = height;
    for (int i = 0; i < 3; ++i) {
        job.planes[i] = planes[i];
        job.strides[i] = strides[i];
    }
    if (m_helpers.empty()) {
        runBand(job, 0, 1);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = job;
        m_pending = int(m_helpers.size());
        ++m_generation;
    }
    m_wake.notify_all();
    runBand(job, 0, bands());
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_pending == 0; });
}

} // namespace ve
