// The export's BGRA → 4:2:0 conversion of a 1080p picture: one pass on one thread, the same in
// bands on the converter's threads, and FFmpeg's general scaler (what it replaces) beside them.
// Prints milliseconds per picture (the median of the runs); never fails.
#include "videoengine/common/YuvFromBgra.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

double medianMs(const std::function<void()>& convert) {
    constexpr int kRuns = 60;
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        convert();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(ms.begin(), ms.begin() + kRuns / 2, ms.end());
    return ms[kRuns / 2];
}

} // namespace

int main() {
    const int w = 1920, h = 1080;
    std::vector<uint8_t> picture(size_t(w) * h * 4);
    std::mt19937 random(5);
    for (uint8_t& byte : picture)
        byte = uint8_t(random());
    std::vector<uint8_t> y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size());
    uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    const int strides[3] = {w, w / 2, w / 2};

    const double one =
        medianMs([&] { ve::bgraToYuv420(picture.data(), w * 4, w, h, planes, strides, 0, h); });
    printf("BGRA to YUV 4:2:0, 1920x1080: one pass %.2f ms", one);
    for (int bands : {2, 4}) {
        ve::YuvBandConverter converter(bands);
        const double banded =
            medianMs([&] { converter.convert(picture.data(), w * 4, w, h, planes, strides); });
        printf(", %d bands %.2f ms", converter.bands(), banded);
    }
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
    if (sws) {
        const uint8_t* src[4] = {picture.data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {w * 4, 0, 0, 0};
        uint8_t* dst[4] = {planes[0], planes[1], planes[2], nullptr};
        const int dstStride[4] = {strides[0], strides[1], strides[2], 0};
        const double scaler = medianMs([&] { sws_scale(sws, src, srcStride, 0, h, dst, dstStride); });
        sws_freeContext(sws);
        printf(", FFmpeg's scaler %.2f ms", scaler);
    }
    printf("\n");
    return 0;
}
