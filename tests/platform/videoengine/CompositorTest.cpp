// Drawing kernels on small pictures: the whole-pixel path must cover exactly the rectangle that the
// bilinear path covers, and must blend translucent pixels inside rows it otherwise copies.
#include "videoengine/render/Compositor.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace CompositorTest_cpp {

namespace {

struct Bgra {
    std::vector<uint8_t> pixels;
    int width, height;
    Bgra(int w, int h, uint32_t colour) : pixels(size_t(w) * h * 4), width(w), height(h) {
        ve::fillColour(view(), colour);
    }
    ve::ImageView view() { return {pixels.data(), width, height, width * 4}; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

constexpr uint32_t kBlack = 0x000000FF, kRed = 0x0000FFFF;

TEST(CompositorTest, RectangleFromFloatFractionsCoversWholePixels) {
    // 0.1f, 0.6f … of 100 pixels land a few 1e-6 pixels off 10, 60, … as doubles.
    Bgra frame(100, 100, kBlack), red(50, 50, kRed);
    ve::Placement p;
    p.srcRight = 50;
    p.srcBottom = 50;
    p.left = 0.1f * 100.0, p.top = 0.1f * 100.0, p.right = 0.6f * 100.0, p.bottom = 0.6f * 100.0;
    ASSERT_NE(p.left, 10.0);
    ve::drawPicture(frame.view(), red.view(), p);
    for (int i : {10, 59}) {
        EXPECT_EQ(frame.at(i, i)[2], 255) << i;
        EXPECT_EQ(frame.at(i, 30)[2], 255) << i;
    }
    for (int i : {9, 60}) {
        EXPECT_EQ(frame.at(i, i)[2], 0) << i;
        EXPECT_EQ(frame.at(30, i)[2], 0) << i;
    }
}

TEST(CompositorTest, OpaqueRowsWithTranslucentPixelsBlend) {
    Bgra frame(8, 1, 0xFF0000FF), source(8, 1, kRed); // blue frame, red source
    uint8_t* half = &source.pixels[3 * 4];            // one half-transparent black pixel
    half[0] = half[1] = half[2] = 0;
    half[3] = 128;
    uint8_t* clear = &source.pixels[5 * 4]; // one transparent pixel
    clear[0] = clear[1] = clear[2] = clear[3] = 0;
    ve::Placement p;
    p.srcRight = p.right = 8;
    p.srcBottom = p.bottom = 1;
    ve::drawPicture(frame.view(), source.view(), p);
    EXPECT_EQ(frame.at(0, 0)[2], 255);
    EXPECT_EQ(frame.at(0, 0)[0], 0);
    EXPECT_NEAR(frame.at(3, 0)[0], 127, 1); // half of the blue shows through
    EXPECT_EQ(frame.at(3, 0)[2], 0);
    EXPECT_EQ(frame.at(5, 0)[0], 255); // the frame as it was
    EXPECT_EQ(frame.at(7, 0)[2], 255);
}

} // namespace

} // namespace CompositorTest_cpp
