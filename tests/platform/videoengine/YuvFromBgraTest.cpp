// The encoders' BGRA → 4:2:0 conversion: the general scaler's values on flat colours and within one
// level of its luma everywhere, chroma the mean of each 2 × 2 block, bands of rows that join up
// seamlessly, and odd sizes that neither overrun nor leave samples unwritten; the converter that
// shares a picture's bands among threads gives the very bytes of one pass.
#include "videoengine/common/YuvFromBgra.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace YuvFromBgraTest_cpp {

namespace {

struct Planes {
    int width, height;
    std::vector<uint8_t> y, u, v;
    Planes(int w, int h)
        : width(w), height(h), y(size_t(w) * h, 0), u(size_t((w + 1) / 2) * ((h + 1) / 2), 0),
          v(u.size(), 0) {}
    uint8_t* data[3] = {};
    int strides[3] = {};
    uint8_t* const* pointers() {
        data[0] = y.data();
        data[1] = u.data();
        data[2] = v.data();
        strides[0] = width;
        strides[1] = strides[2] = (width + 1) / 2;
        return data;
    }
};

Planes convert(const std::vector<uint8_t>& bgra, int w, int h, ve::YuvMatrix matrix = ve::YuvMatrix::Bt601) {
    Planes out(w, h);
    uint8_t* const* planes = out.pointers();
    ve::bgraToYuv420(bgra.data(), w * 4, w, h, planes, out.strides, 0, h, matrix);
    return out;
}

Planes scalerReference(const std::vector<uint8_t>& bgra, int w, int h,
                       ve::YuvMatrix matrix = ve::YuvMatrix::Bt601) {
    Planes out(w, h);
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
    EXPECT_NE(sws, nullptr);
    if (matrix == ve::YuvMatrix::Bt709) {
        const int* table = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(sws, table, 1, table, 0, 0, 1 << 16, 1 << 16);
    }
    const uint8_t* src[4] = {bgra.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {w * 4, 0, 0, 0};
    uint8_t* const* planes = out.pointers();
    uint8_t* dst[4] = {planes[0], planes[1], planes[2], nullptr};
    int dstStride[4] = {out.strides[0], out.strides[1], out.strides[2], 0};
    sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
    sws_freeContext(sws);
    return out;
}

std::vector<uint8_t> flat(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    std::vector<uint8_t> picture(size_t(w) * h * 4);
    for (size_t i = 0; i < picture.size(); i += 4) {
        picture[i] = b;
        picture[i + 1] = g;
        picture[i + 2] = r;
        picture[i + 3] = 255;
    }
    return picture;
}

TEST(YuvFromBgraTest, FlatColoursMatchTheGeneralScaler) {
    const uint8_t colours[][3] = {{0, 0, 0},   {255, 255, 255}, {128, 128, 128}, {0, 0, 255},
                                  {0, 255, 0}, {255, 0, 0},     {30, 200, 90},   {17, 3, 250}};
    for (const auto& c : colours) {
        const std::vector<uint8_t> picture = flat(64, 32, c[0], c[1], c[2]);
        const Planes ours = convert(picture, 64, 32);
        const Planes reference = scalerReference(picture, 64, 32);
        for (size_t i = 0; i < ours.y.size(); ++i)
            ASSERT_NEAR(ours.y[i], reference.y[i], 0) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
        for (size_t i = 0; i < ours.u.size(); ++i) {
            ASSERT_NEAR(ours.u[i], reference.u[i], 1) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
            ASSERT_NEAR(ours.v[i], reference.v[i], 1) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
        }
    }
}

// BT.709 (the export's matrix from 720 lines up): the scaler told that matrix gives the same values.
TEST(YuvFromBgraTest, Bt709FlatColoursMatchTheGeneralScalerInThatMatrix) {
    const uint8_t colours[][3] = {{0, 0, 0},   {255, 255, 255}, {0, 0, 255},
                                  {0, 255, 0}, {255, 0, 0},     {32, 64, 192}};
    for (const auto& c : colours) {
        const std::vector<uint8_t> picture = flat(64, 32, c[0], c[1], c[2]);
        const Planes ours = convert(picture, 64, 32, ve::YuvMatrix::Bt709);
        const Planes reference = scalerReference(picture, 64, 32, ve::YuvMatrix::Bt709);
        const Planes bt601 = convert(picture, 64, 32);
        EXPECT_NEAR(ours.y[0], reference.y[0], 1) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
        EXPECT_NEAR(ours.u[0], reference.u[0], 1) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
        EXPECT_NEAR(ours.v[0], reference.v[0], 1) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
        if (c[0] != c[1] || c[1] != c[2]) // greys are the same in both matrices
            EXPECT_GT(std::abs(ours.y[0] - bt601.y[0]) + std::abs(ours.u[0] - bt601.u[0]), 4);
    }
}

TEST(YuvFromBgraTest, LumaWithinOneLevelAndChromaIsTheBlockMean) {
    const int w = 96, h = 40;
    std::mt19937 random(7);
    std::vector<uint8_t> picture(size_t(w) * h * 4);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = i % 4 == 3 ? 255 : uint8_t(random());
    const Planes ours = convert(picture, w, h);
    const Planes reference = scalerReference(picture, w, h);
    for (size_t i = 0; i < ours.y.size(); ++i)
        ASSERT_NEAR(ours.y[i], reference.y[i], 1) << i;
    // Chroma: BT.601 of the block's mean colour, limited range.
    for (int cy = 0; cy < h / 2; ++cy) {
        for (int cx = 0; cx < w / 2; ++cx) {
            double r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* p = &picture[(size_t(2 * cy + dy) * w + 2 * cx + dx) * 4];
                    b += p[0] / 4.0;
                    g += p[1] / 4.0;
                    r += p[2] / 4.0;
                }
            const double u = 128 + (-0.169 * r - 0.331 * g + 0.5 * b) * 224 / 255;
            const double v = 128 + (0.5 * r - 0.419 * g - 0.081 * b) * 224 / 255;
            const size_t at = size_t(cy) * (w / 2) + cx;
            ASSERT_LE(std::abs(ours.u[at] - u), 1.0) << cx << "," << cy;
            ASSERT_LE(std::abs(ours.v[at] - v), 1.0) << cx << "," << cy;
        }
    }
}

TEST(YuvFromBgraTest, BandsOfRowsGiveTheWholePicture) {
    const int w = 50, h = 30;
    std::mt19937 random(3);
    std::vector<uint8_t> picture(size_t(w) * h * 4);
    for (uint8_t& byte : picture)
        byte = uint8_t(random());
    const Planes whole = convert(picture, w, h);
    Planes banded(w, h);
    uint8_t* const* planes = banded.pointers();
    for (int from : {0, 8, 22})
        ve::bgraToYuv420(picture.data(), w * 4, w, h, planes, banded.strides, from,
                         from == 22  ? h
                         : from == 0 ? 8
                                     : 22);
    EXPECT_EQ(banded.y, whole.y);
    EXPECT_EQ(banded.u, whole.u);
    EXPECT_EQ(banded.v, whole.v);
}

TEST(YuvFromBgraTest, OddSizesFillEverySampleAndStayInside) {
    const int w = 7, h = 5;
    // Rows of exactly w pixels: an overrun would show under the address sanitizer.
    const std::vector<uint8_t> picture = flat(w, h, 40, 80, 160);
    Planes out(w, h);
    std::fill(out.u.begin(), out.u.end(), 0);
    std::fill(out.v.begin(), out.v.end(), 0);
    uint8_t* const* planes = out.pointers();
    ve::bgraToYuv420(picture.data(), w * 4, w, h, planes, out.strides, 0, h);
    const Planes reference = scalerReference(flat(8, 6, 40, 80, 160), 8, 6);
    for (uint8_t y : out.y)
        EXPECT_EQ(y, reference.y[0]);
    for (size_t i = 0; i < out.u.size(); ++i) {
        EXPECT_NEAR(out.u[i], reference.u[0], 1) << i;
        EXPECT_NEAR(out.v[i], reference.v[0], 1) << i;
    }
}

// Wide rows go through the vector loop, the last few pixels of a row and pictures narrower than a
// vector step through the plain one: each 2 × 2 block of a wide picture converted on its own (a
// 2 × 2 picture, plain loop only) gives the same bytes, for random colours and the extremes.
TEST(YuvFromBgraTest, VectorAndPlainLoopsGiveTheSameBytes) {
    const int w = 70, h = 6; // 35 blocks a row: vector steps and a plain tail
    std::mt19937 random(11);
    std::vector<uint8_t> picture(size_t(w) * h * 4);
    for (size_t i = 0; i < picture.size(); ++i) {
        const size_t row = i / (size_t(w) * 4);
        // Rows 0-1 random, 2-3 only 0 and 255 (the sums' extremes), 4-5 pure primaries and greys.
        const uint8_t value = uint8_t(random());
        picture[i] = row < 2 ? value : row < 4 ? (value & 1 ? 255 : 0) : (value % 3 == 0 ? 255 : 0);
    }
    const Planes whole = convert(picture, w, h);
    for (int by = 0; by < h / 2; ++by) {
        for (int bx = 0; bx < w / 2; ++bx) {
            std::vector<uint8_t> block(16);
            for (int dy = 0; dy < 2; ++dy)
                std::memcpy(&block[size_t(dy) * 8], &picture[(size_t(2 * by + dy) * w + 2 * bx) * 4], 8);
            const Planes alone = convert(block, 2, 2);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    ASSERT_EQ(alone.y[size_t(dy) * 2 + dx], whole.y[size_t(2 * by + dy) * w + 2 * bx + dx])
                        << "luma of block " << bx << "," << by;
            ASSERT_EQ(alone.u[0], whole.u[size_t(by) * (w / 2) + bx]) << "U of block " << bx << "," << by;
            ASSERT_EQ(alone.v[0], whole.v[size_t(by) * (w / 2) + bx]) << "V of block " << bx << "," << by;
        }
    }
}

// Planes with padding at each row's end (as the encoder's frames have), filled with `pad` before
// the conversion: a band that wrote past its rows or columns would change the padding, and one that
// left a sample unwritten would show the pad where the other conversion wrote a value.
struct PaddedPlanes {
    int width[3], height[3], strides[3];
    uint8_t pad;
    std::vector<uint8_t> bytes[3];
    uint8_t* data[3];
    PaddedPlanes(int w, int h, uint8_t padValue) : pad(padValue) {
        width[0] = w;
        height[0] = h;
        width[1] = width[2] = (w + 1) / 2;
        height[1] = height[2] = (h + 1) / 2;
        strides[0] = w + 5;
        strides[1] = strides[2] = width[1] + 3;
        for (int i = 0; i < 3; ++i) {
            bytes[i].assign(size_t(strides[i]) * height[i], pad);
            data[i] = bytes[i].data();
        }
    }
};

// Same samples in both, and each one's padding still its pad.
::testing::AssertionResult sameSamples(const PaddedPlanes& a, const PaddedPlanes& b) {
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < a.height[plane]; ++y)
            for (int x = 0; x < a.strides[plane]; ++x) {
                const uint8_t va = a.bytes[plane][size_t(y) * a.strides[plane] + x];
                const uint8_t vb = b.bytes[plane][size_t(y) * b.strides[plane] + x];
                const bool sample = x < a.width[plane];
                if (sample ? va != vb : va != a.pad || vb != b.pad)
                    return ::testing::AssertionFailure() << "plane " << plane << " at " << x << "," << y
                                                         << ": " << int(va) << " vs " << int(vb);
            }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> noise(int h, int stride, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> picture(size_t(stride) * h);
    for (uint8_t& byte : picture)
        byte = uint8_t(random());
    return picture;
}

TEST(YuvFromBgraTest, BandsOnThreadsGiveTheBytesOfOnePass) {
    struct Size {
        int width, height;
    };
    // Odd and even sizes; fewer row pairs than bands; one row; a 1080p frame.
    const Size sizes[] = {{1, 1}, {7, 5}, {33, 3}, {50, 30}, {101, 77}, {640, 361}, {1920, 1080}};
    for (int bands : {1, 2, 3, 4, 7}) {
        ve::YuvBandConverter converter(bands);
        EXPECT_GE(converter.bands(), 1);
        EXPECT_LE(converter.bands(), bands);
        for (const Size& size : sizes) {
            const int w = size.width, h = size.height, stride = w * 4 + 12;
            // Two pictures through the same converter: its threads take each new picture.
            for (unsigned seed : {1u, 2u}) {
                const std::vector<uint8_t> picture = noise(h, stride, seed + unsigned(w));
                PaddedPlanes once(w, h, 0xA5), banded(w, h, 0x5A);
                ve::bgraToYuv420(picture.data(), stride, w, h, once.data, once.strides, 0, h);
                converter.convert(picture.data(), stride, w, h, banded.data, banded.strides);
                ASSERT_TRUE(sameSamples(once, banded)) << w << "x" << h << " in " << bands << " bands";
            }
        }
    }
}

} // namespace

} // namespace YuvFromBgraTest_cpp
