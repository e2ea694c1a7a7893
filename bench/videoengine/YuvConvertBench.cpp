// The export's BGRA → 4:2:0 conversion of a 1080p picture: one pass on one thread, the same in
// bands on the converter's threads, and FFmpeg's general scaler (what it replaces) beside them; and
// putting pictures over 4:2:0 planes, as frames drawn straight into them do: an opaque picture in
// picture and a caption (a translucent plate with opaque strokes), each as the export bench places
// it. Prints milliseconds per picture (the median of the runs). Exits with 1 when the bands convert
// to other values than one pass, or a picture put over the planes left them as they were.
#include "BenchTiming.h"
#include "videoengine/common/YuvFromBgra.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

double medianMs(const std::function<void()>& step) {
    return vebench::medianMs(step, 60);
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
    const std::vector<uint8_t> yOne = y, uOne = u, vOne = v;
    bool failed = false;
    for (int bands : {2, 4}) {
        ve::YuvBandConverter converter(bands);
        std::fill(y.begin(), y.end(), 0);
        const double banded =
            medianMs([&] { converter.convert(picture.data(), w * 4, w, h, planes, strides); });
        printf(", %d bands %.2f ms", converter.bands(), banded);
        failed |= y != yOne || u != uOne || v != vOne;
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

    // An opaque 634 × 356 picture in picture, and a 1536 × 162 caption: transparent rows above and
    // below a plate of alpha 128 with opaque strokes 13 pixels wide every 51.
    std::vector<uint8_t> pip(size_t(634) * 356 * 4);
    for (size_t i = 0; i < pip.size(); ++i)
        pip[i] = i % 4 == 3 ? 255 : uint8_t(random());
    const int cw = 1536, ch = 162;
    std::vector<uint8_t> caption(size_t(cw) * ch * 4, 0);
    std::vector<int32_t> spans(size_t(ch) * 2, 0);
    for (int row = 36; row < 126; ++row) {
        spans[row * 2 + 1] = cw;
        for (int x = 0; x < cw; ++x) {
            uint8_t* p = &caption[(size_t(row) * cw + x) * 4];
            const bool stroke = row >= 52 && row < 110 && x % 51 < 13;
            p[0] = p[1] = p[2] = stroke ? 255 : 0;
            p[3] = stroke ? 255 : 128;
        }
    }
    ve::bgraToYuv420(picture.data(), w * 4, w, h, planes, strides, 0, h);
    const std::vector<uint8_t> before = y;
    const double overPip = medianMs([&] {
        ve::blendOntoYuv420(pip.data(), 634 * 4, 1190, 65, 634, 356, nullptr, 256, planes, strides, w, h);
    });
    const double overCaption = medianMs([&] {
        ve::blendOntoYuv420(caption.data(), cw * 4, 192, 842, cw, ch, spans.data(), 256, planes, strides, w,
                            h);
    });
    const double fading = medianMs([&] {
        ve::blendOntoYuv420(caption.data(), cw * 4, 192, 842, cw, ch, spans.data(), 180, planes, strides, w,
                            h);
    });
    printf("over 4:2:0 planes: picture in picture %.2f ms, caption %.2f ms, caption fading %.2f ms\n",
           overPip, overCaption, fading);
    if (failed || y == before) {
        printf("FAILED: %s\n", failed ? "the bands convert to other values than one pass"
                                      : "the pictures put over the planes changed nothing");
        return 1;
    }
    return 0;
}
