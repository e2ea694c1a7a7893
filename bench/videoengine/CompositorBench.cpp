// The export's drawing kernels on a 1080p frame: a 1080p main clip copied, a 720p picture-in-picture clip
// placed a fraction of a pixel off whole pixels (sampled bilinearly), a caption sampled directly, and the
// same caption put from its placed picture at full and at partial opacity. Prints milliseconds per frame (the
// median of the runs). Exits with 1 when a picture drawn left the frame's pixels where it lies unchanged.
#include "BenchTiming.h"
#include "videoengine/render/Compositor.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(const std::function<void()>& step) {
    return vebench::medianMs(step, 80);
}

// An opaque camera-like picture: smooth gradients with some texture.
std::vector<uint8_t> videoPicture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / w + (x * y) % 7);
            p[1] = uint8_t(y * 255 / h + (x + y) % 5);
            p[2] = uint8_t((x + y) / 8);
            p[3] = 255;
        }
    }
    return px;
}

// A caption: letter-like opaque strokes with soft (translucent) edges and transparent gaps between
// letters and above and below the line, premultiplied.
std::vector<uint8_t> captionPicture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4, 0);
    for (int y = h / 6; y < h - h / 6; ++y) {
        for (int x = 0; x < w; ++x) {
            const int inLetter = x % 48; // 48-pixel cells: a 30-pixel letter and an 18-pixel gap
            if (inLetter >= 30)
                continue;
            const bool stroke = inLetter < 6 || inLetter >= 24 || (y % 40) < 6;
            const bool edge = inLetter == 6 || inLetter == 23 || inLetter == 0 || inLetter == 29;
            const int a = !stroke ? 0 : edge ? 110 : 255;
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = uint8_t(a * 240 / 255);
            p[3] = uint8_t(a);
        }
    }
    return px;
}

} // namespace

int main() {
    const int w = 1920, h = 1080;
    std::vector<uint8_t> frame(size_t(w) * h * 4);
    const ve::ImageView dst{frame.data(), w, h, w * 4};
    ve::fillColour(dst, 0x304050FF);

    // The main clip: a 1080p picture at whole pixels, copied row by row.
    const std::vector<uint8_t> main = videoPicture(w, h);
    ve::Placement whole;
    whole.srcRight = whole.right = w, whole.srcBottom = whole.bottom = h;
    const ve::ConstImageView mainView(main.data(), w, h, w * 4);
    printf("Main clip 1920x1080 at whole pixels: %.3f ms\n",
           medianMs([&] { ve::drawPicture(dst, mainView, whole); }));
    // Each kernel must change the pixels where its picture lies: the frame is filled with one colour
    // before each, and a pixel inside the picture is read after it.
    bool failed = frame != main;
    auto changedAt = [&](int x, int y) {
        const uint8_t* p = &frame[(size_t(y) * w + x) * 4];
        return !(p[0] == 0x50 && p[1] == 0x40 && p[2] == 0x30) &&
               !(p[0] == 0x30 && p[1] == 0x40 && p[2] == 0x50);
    };

    const int vw = 1280, vh = 720;
    const std::vector<uint8_t> video = videoPicture(vw, vh);
    ve::Placement pip;
    pip.srcRight = vw, pip.srcBottom = vh;
    pip.left = 1190.4, pip.top = 64.8, pip.right = 1824.0, pip.bottom = 421.2;
    const ve::ConstImageView videoView(video.data(), vw, vh, vw * 4);
    ve::fillColour(dst, 0x304050FF);
    const double pipFull = medianMs([&] { ve::drawPicture(dst, videoView, pip); });
    failed |= !changedAt(1500, 240);
    pip.opacity = 0.6;
    const double pipPartial = medianMs([&] { ve::drawPicture(dst, videoView, pip); });
    printf("Picture in picture 1280x720 at 633.6x356.4, a fraction off whole pixels: %.3f ms, at opacity "
           "0.6 %.3f ms\n",
           pipFull, pipPartial);

    const int cw = 1440, ch = 120;
    const std::vector<uint8_t> caption = captionPicture(cw, ch);
    const ve::ConstImageView captionView(caption.data(), cw, ch, cw * 4);
    ve::Placement text;
    text.srcRight = cw, text.srcBottom = ch;
    text.left = 240.3, text.top = 880.6, text.right = 1680.3, text.bottom = 1000.6;
    ve::fillColour(dst, 0x304050FF);
    const double sampled = medianMs([&] { ve::drawPicture(dst, captionView, text); });
    failed |= !changedAt(243, 940);
    ve::PlacedPicture placed;
    ve::placePicture(placed, w, h, captionView, text);
    ve::fillColour(dst, 0x304050FF);
    const double placedFull = medianMs([&] { ve::drawPlaced(dst, placed, 1.0, ve::BlendMode::Normal); });
    failed |= !changedAt(243, 940);
    const double placedPartial = medianMs([&] { ve::drawPlaced(dst, placed, 0.6, ve::BlendMode::Normal); });
    printf("Caption 1440x120, sampled: %.3f ms; from its placed picture: %.3f ms, at opacity 0.6 %.3f ms\n",
           sampled, placedFull, placedPartial);
    if (failed) {
        printf("FAILED: a picture drawn left the frame unchanged where it lies\n");
        return 1;
    }
    return 0;
}
