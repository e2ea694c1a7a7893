// Mosaic and logo-removal areas on a synthetic picture: pixels outside an area never change, a
// mosaic leaves flat blocks holding the block's average, logo removal fills the area smoothly from
// its border (also when the area touches the picture's edge), and areas set in the cropped
// picture land on the right part of the whole picture.
#include "videoengine/render/AreaEffects.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace AreaEffectsTest_cpp {

namespace {

constexpr int kW = 80, kH = 60;

// Grey background 100 with a fine 1-pixel checker of 0 / 200 over x 40..79, and a white 16 × 12
// "logo" in the top left corner.
struct Picture {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(kW) * kH * 4);
    Picture() {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int v = 100;
                if (x >= 40)
                    v = (x + y) % 2 ? 200 : 0;
                if (x < 16 && y < 12)
                    v = 255;
                uint8_t* p = at(x, y);
                p[0] = p[1] = p[2] = uint8_t(v);
                p[3] = 255;
            }
    }
    uint8_t* at(int x, int y) { return &px[(size_t(y) * kW + x) * 4]; }
    int grey(int x, int y) { return at(x, y)[1]; }
    ve::ImageView view() { return {px.data(), kW, kH, kW * 4}; }
    // Pixels that differ from another picture outside a pixel rectangle.
    int changedOutside(const Picture& o, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if ((x < x0 || x >= x1 || y < y0 || y >= y1) &&
                    std::memcmp(&px[(size_t(y) * kW + x) * 4], &o.px[(size_t(y) * kW + x) * 4], 4) != 0)
                    ++n;
        return n;
    }
};

SLIDE_RECT frac(int x0, int y0, int x1, int y1) {
    return {float(x0) / kW, float(y0) / kH, float(x1) / kW, float(y1) / kH};
}

} // namespace

TEST(AreaEffects, MosaicMakesFlatBlocksOfTheAverageAndLeavesTheRestAlone) {
    const Picture before;
    Picture p;
    ve::applyMosaic(p.view(), frac(40, 20, 60, 40), 4);
    EXPECT_EQ(p.changedOutside(before, 40, 20, 60, 40), 0);
    for (int by = 20; by < 40; by += 4)
        for (int bx = 40; bx < 60; bx += 4) {
            const int v = p.grey(bx, by);
            EXPECT_EQ(v, 100) << "a checker block averages 0 and 200, at " << bx << "," << by;
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x)
                    ASSERT_EQ(p.grey(x, y), v) << "block not flat at " << x << "," << y;
        }
    // The last blocks are cut at the area's edge: a 6-pixel wide area holds a 4 and a 2 wide block.
    Picture q;
    ve::applyMosaic(q.view(), frac(41, 0, 47, 4), 4);
    EXPECT_EQ(q.grey(41, 0), q.grey(44, 3));
    EXPECT_EQ(q.grey(45, 0), q.grey(46, 3));
    EXPECT_EQ(q.grey(47, 0), before.px[(size_t(0) * kW + 47) * 4 + 1]) << "beyond the area";
}

TEST(AreaEffects, LogoRemovalFillsFromTheBorderAlsoAtThePictureEdge) {
    const Picture before;
    // The logo touches the left and top edges: only the right and bottom borders (grey 100) fill it.
    Picture p;
    ve::applyLogoRemoval(p.view(), frac(0, 0, 16, 12));
    EXPECT_EQ(p.changedOutside(before, 0, 0, 16, 12), 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(p.grey(x, y), 100) << "logo left at " << x << "," << y;

    // Between a grey left border and a checker right border the fill runs smoothly from one to
    // the other: near the left it keeps the grey, towards the right it approaches the right side.
    Picture q;
    ve::applyLogoRemoval(q.view(), frac(20, 20, 40, 30));
    EXPECT_EQ(q.changedOutside(before, 20, 20, 40, 30), 0);
    EXPECT_NEAR(q.grey(20, 25), 100, 8);
    int steps = 0;
    for (int x = 21; x < 40; ++x)
        steps = std::max(steps, std::abs(q.grey(x, 25) - q.grey(x - 1, 25)));
    EXPECT_LT(steps, 40) << "no hard edge inside the filled area";

    // An area over the whole picture has no border: nothing changes.
    Picture r;
    ve::applyLogoRemoval(r.view(), {0, 0, 1, 1});
    EXPECT_EQ(r.changedOutside(before, 0, 0, 0, 0), 0);
    // An area wholly outside the picture or empty changes nothing either.
    ve::applyLogoRemoval(r.view(), {1.2f, 0, 1.5f, 0.5f});
    ve::applyMosaic(r.view(), {0.3f, 0.3f, 0.3f, 0.6f}, 4);
    EXPECT_EQ(r.changedOutside(before, 0, 0, 0, 0), 0);
}

TEST(AreaEffects, AreasOfTheCroppedPictureMapOntoTheWholePicture) {
    struct Case {
        SLIDE_RECT crop, area, whole;
    } cases[] = {
        {{0, 0, 0, 0}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},       // no crop
        {{0, 0, 1, 1}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},       // the whole picture
        {{0.5f, 0, 1, 0.5f}, {0, 0, 1, 1}, {0.5f, 0, 1, 0.5f}},                   // the crop itself
        {{0.2f, 0.4f, 0.6f, 0.8f}, {0.5f, 0.5f, 1, 1}, {0.4f, 0.6f, 0.6f, 0.8f}}, // lower right quarter
    };
    for (const Case& c : cases) {
        std::vector<ve::MediaArea> areas(1);
        areas[0].rect = c.area;
        ve::mapAreasOutOfCrop(areas, c.crop);
        EXPECT_NEAR(areas[0].rect.Left, c.whole.Left, 1e-6);
        EXPECT_NEAR(areas[0].rect.Top, c.whole.Top, 1e-6);
        EXPECT_NEAR(areas[0].rect.Right, c.whole.Right, 1e-6);
        EXPECT_NEAR(areas[0].rect.Bottom, c.whole.Bottom, 1e-6);
    }
}

} // namespace AreaEffectsTest_cpp
