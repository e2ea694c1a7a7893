#include "videoengine/common/YuvFromBgra.h"

#include <algorithm>
#include <system_error>

namespace ve {
namespace {

// The general scaler's own coefficients (15 fractional bits) for BT.601 into limited range.
constexpr int kShift = 15;
constexpr int coefficient(double value, double range) {
    const double scaled = value * range / 255.0 * (1 << kShift);
    return scaled >= 0 ? int(scaled + 0.5) : -int(-scaled + 0.5);
}
constexpr int kRY = coefficient(0.299, 219), kGY = coefficient(0.587, 219), kBY = coefficient(0.114, 219);
constexpr int kRU = coefficient(-0.169, 224), kGU = coefficient(-0.331, 224), kBU = coefficient(0.500, 224);
constexpr int kRV = coefficient(0.500, 224), kGV = coefficient(-0.419, 224), kBV = coefficient(-0.081, 224);

inline uint8_t clampByte(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}

void lumaRow(const uint8_t* src, int width, uint8_t* dst) {
    constexpr int kOffset = (16 << kShift) + (1 << (kShift - 1));
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = src + x * 4;
        dst[x] = uint8_t((kRY * p[2] + kGY * p[1] + kBY * p[0] + kOffset) >> kShift);
    }
}

// Chroma of a pair of rows (the same row twice for an odd last one).
void chromaRow(const uint8_t* top, const uint8_t* bottom, int width, uint8_t* u, uint8_t* v) {
    constexpr int kOffset = (128 << (kShift + 2)) + (1 << (kShift + 1));
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x) {
        const uint8_t* a = top + x * 8;
        const uint8_t* b = bottom + x * 8;
        const int sb = a[0] + a[4] + b[0] + b[4];
        const int sg = a[1] + a[5] + b[1] + b[5];
        const int sr = a[2] + a[6] + b[2] + b[6];
        u[x] = clampByte((kRU * sr + kGU * sg + kBU * sb + kOffset) >> (kShift + 2));
        v[x] = clampByte((kRV * sr + kGV * sg + kBV * sb + kOffset) >> (kShift + 2));
    }
    if (width % 2) {
        const uint8_t* a = top + (width - 1) * 4;
        const uint8_t* b = bottom + (width - 1) * 4;
        const int sb = 2 * (a[0] + b[0]), sg = 2 * (a[1] + b[1]), sr = 2 * (a[2] + b[2]);
        u[pairs] = clampByte((kRU * sr + kGU * sg + kBU * sb + kOffset) >> (kShift + 2));
        v[pairs] = clampByte((kRV * sr + kGV * sg + kBV * sb + kOffset) >> (kShift + 2));
    }
}

} // namespace

void bgraToYuv420(const uint8_t* bgra, int stride, int width, int height, uint8_t* const planes[3],
                  const int strides[3], int rowFrom, int rowTo) {
    rowTo = std::min(rowTo, height);
    for (int y = std::max(0, rowFrom); y < rowTo; y += 2) {
        const uint8_t* top = bgra + size_t(y) * stride;
        const uint8_t* bottom = y + 1 < height ? top + stride : top;
        lumaRow(top, width, planes[0] + size_t(y) * strides[0]);
        if (y + 1 < height)
            lumaRow(bottom, width, planes[0] + size_t(y + 1) * strides[0]);
        chromaRow(top, bottom, width, planes[1] + size_t(y / 2) * strides[1],
                  planes[2] + size_t(y / 2) * strides[2]);
    }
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
        bgraToYuv420(job.bgra, job.stride, job.width, job.height, job.planes, job.strides, from, to);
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
                               uint8_t* const planes[3], const int strides[3]) {
    Job job;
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
