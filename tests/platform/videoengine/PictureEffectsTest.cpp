// The colour and beauty effects of one media on a synthetic picture: each at 0 leaves every pixel
// as it was, and each changes the picture the way its name says.
#include "videoengine/render/PictureEffects.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace PictureEffectsTest_cpp {

namespace {

// As large as a clip's picture in a small export: the blurs of sharpening and smoothing reach a
// share of the width, under a pixel on a picture of a few dozen pixels.
constexpr int kW = 960, kH = 640;

// An opaque test picture: a horizontal grey ramp with a faint noise texture on the left half and a
// hard dark/light edge down the middle of the right half.
struct Picture {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(kW) * kH * 4);
    Picture() {
        uint32_t seed = 12345;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = int((seed >> 16) % 9) - 4;
                int v = x < kW / 2 ? 60 + x * 96 / kW + noise : (x < kW * 3 / 4 ? 40 : 210);
                v = std::clamp(v, 0, 255);
                uint8_t* p = at(x, y);
                p[0] = uint8_t(std::clamp(v - 10, 0, 255)); // blue
                p[1] = uint8_t(v);                          // green
                p[2] = uint8_t(std::clamp(v + 10, 0, 255)); // red
                p[3] = 255;
            }
    }
    uint8_t* at(int x, int y) { return &px[(size_t(y) * kW + x) * 4]; }
    ve::ImageView view() { return {px.data(), kW, kH, kW * 4}; }
    Picture& apply(const ve::LayerEffects& e) {
        std::vector<uint8_t> scratch;
        ve::applyPictureEffects(view(), e, 0, 0, kW, kH, scratch);
        return *this;
    }
    // Mean of one channel over a rectangle.
    double mean(int c, int x0, int y0, int x1, int y1) {
        double s = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                s += at(x, y)[c];
        return s / ((x1 - x0) * (y1 - y0));
    }
    // Standard deviation of green over a rectangle.
    double spread(int x0, int y0, int x1, int y1) {
        const double m = mean(1, x0, y0, x1, y1);
        double s = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                s += (at(x, y)[1] - m) * (at(x, y)[1] - m);
        return std::sqrt(s / ((x1 - x0) * (y1 - y0)));
    }
    // Mean absolute difference of green between horizontal neighbours (fine texture).
    double texture(int x0, int y0, int x1, int y1) {
        double s = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x + 1 < x1; ++x, ++n)
                s += std::abs(at(x + 1, y)[1] - at(x, y)[1]);
        return s / n;
    }
};

ve::LayerEffects with(int32_t ve::LayerEffects::*field, int32_t value) {
    ve::LayerEffects e;
    e.*field = value;
    return e;
}

using L = ve::LayerEffects;
const std::pair<int32_t L::*, const char*> kFields[] = {
    {&L::contrast, "contrast"},     {&L::saturation, "saturation"},
    {&L::bright, "bright"},         {&L::whiteBalance, "whiteBalance"},
    {&L::sharp, "sharp"},           {&L::vignette, "vignette"},
    {&L::beautyBlur, "beautyBlur"}, {&L::beautyBright, "beautyBright"},
    {&L::beautyTone, "beautyTone"}};

} // namespace

TEST(PictureEffects, ZeroLeavesEveryPixelAndAnyValueChangesSome) {
    const Picture original;
    for (const auto& [field, name] : kFields) {
        Picture zero;
        zero.apply(with(field, 0));
        EXPECT_EQ(zero.px, original.px) << name << " at 0";
        Picture some;
        some.apply(with(field, 60));
        EXPECT_NE(some.px, original.px) << name << " at 60 did nothing";
    }
}

TEST(PictureEffects, ContrastWidensAndNarrowsTheHistogram) {
    const double before = Picture().spread(0, 0, kW, kH);
    EXPECT_GT(Picture().apply(with(&L::contrast, 60)).spread(0, 0, kW, kH), before * 1.3);
    EXPECT_LT(Picture().apply(with(&L::contrast, -60)).spread(0, 0, kW, kH), before * 0.7);
}

TEST(PictureEffects, BrightnessAndSaturationMoveLevelsAndColourfulness) {
    const double grey = Picture().mean(1, 0, 0, kW, kH);
    EXPECT_GT(Picture().apply(with(&L::bright, 128)).mean(1, 0, 0, kW, kH), grey + 60);
    EXPECT_LT(Picture().apply(with(&L::bright, -128)).mean(1, 0, 0, kW, kH), grey - 60);
    auto redMinusBlue = [](Picture&& p) { return p.mean(2, 0, 0, kW, kH) - p.mean(0, 0, 0, kW, kH); };
    const double colour = redMinusBlue(Picture());
    EXPECT_GT(redMinusBlue(std::move(Picture().apply(with(&L::saturation, 100)))), colour * 1.5);
    EXPECT_LT(redMinusBlue(std::move(Picture().apply(with(&L::saturation, -100)))), 2.0);
}

TEST(PictureEffects, WhiteBalanceShiftsRedAgainstBlue) {
    Picture plain;
    const double r = plain.mean(2, 0, 0, kW, kH), b = plain.mean(0, 0, 0, kW, kH);
    Picture warm;
    warm.apply(with(&L::whiteBalance, 80));
    EXPECT_GT(warm.mean(2, 0, 0, kW, kH), r + 5);
    EXPECT_LT(warm.mean(0, 0, 0, kW, kH), b - 5);
    Picture cool;
    cool.apply(with(&L::whiteBalance, -80));
    EXPECT_LT(cool.mean(2, 0, 0, kW, kH), r - 5);
    EXPECT_GT(cool.mean(0, 0, 0, kW, kH), b + 5);
}

TEST(PictureEffects, SharpnessSharpensAboveZeroAndBlursBelow) {
    const double fine = Picture().texture(0, 0, kW / 2, kH);
    EXPECT_GT(Picture().apply(with(&L::sharp, 100)).texture(0, 0, kW / 2, kH), fine * 1.2);
    EXPECT_LT(Picture().apply(with(&L::sharp, -100)).texture(0, 0, kW / 2, kH), fine * 0.8);
}

TEST(PictureEffects, VignetteDarkensTheCornersNotTheCentre) {
    Picture flat;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            std::fill(flat.at(x, y), flat.at(x, y) + 3, uint8_t(200));
    Picture v = flat;
    v.apply(with(&L::vignette, 100));
    EXPECT_LT(v.mean(1, 0, 0, 4, 4), 60) << "corner";
    EXPECT_LT(v.mean(1, kW - 4, kH - 4, kW, kH), 60) << "corner";
    EXPECT_GT(v.mean(1, kW / 2 - 2, kH / 2 - 2, kW / 2 + 2, kH / 2 + 2), 195) << "centre";
}

TEST(PictureEffects, BeautySmoothingSoftensTextureButKeepsEdges) {
    Picture plain;
    const double texture = plain.texture(0, 0, kW / 2, kH);
    Picture smooth;
    smooth.apply(with(&L::beautyBlur, 100));
    EXPECT_LT(smooth.texture(0, 0, kW / 2, kH), texture * 0.6) << "the skin texture stays";
    // The hard edge at three quarters of the width keeps its full step between its two pixels.
    for (int y : {10, 40}) {
        EXPECT_EQ(smooth.at(kW * 3 / 4 - 1, y)[1], 40) << y;
        EXPECT_EQ(smooth.at(kW * 3 / 4, y)[1], 210) << y;
    }
}

TEST(PictureEffects, BeautyBrighteningAndToneLiftAndWarm) {
    Picture plain;
    Picture bright;
    bright.apply(with(&L::beautyBright, 100));
    EXPECT_GT(bright.mean(1, 0, 0, kW, kH), plain.mean(1, 0, 0, kW, kH) + 20);
    Picture tone;
    tone.apply(with(&L::beautyTone, 100));
    EXPECT_GT(tone.mean(2, 0, 0, kW, kH) - tone.mean(1, 0, 0, kW, kH),
              plain.mean(2, 0, 0, kW, kH) - plain.mean(1, 0, 0, kW, kH));
}

} // namespace PictureEffectsTest_cpp
