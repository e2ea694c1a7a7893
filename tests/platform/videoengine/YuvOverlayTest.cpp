// Putting a premultiplied BGRA picture over 4:2:0 planes: samples the picture leaves alone stay as
// decoded, opaque pixels and wholly covered chroma blocks come out as the whole-picture conversion
// makes them, translucent pixels and partly covered blocks mix by alpha and opacity, and only the
// spans of a placed picture show.
#include "videoengine/common/YuvFromBgra.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace YuvOverlayTest_cpp {

namespace {

// Tightly packed 4:2:0 picture that owns its samples; `planes` points into its own vectors, ready
// to hand to the conversion and the blend. Chroma sizes round down (w / 2, h / 2), so width and
// height have to be even.
struct Frame {
    int width, height;
    std::vector<uint8_t> y, u, v;
    uint8_t* planes[3] = {};
    int strides[3] = {};
    Frame(int w, int h) : width(w), height(h), y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size()) {
        bind();
    }
    // A memberwise copy would keep `planes` pointing at the other frame's vectors, and blending
    // into the copy would then change the original. The tests start from `Frame out = base`, so
    // the pointers are bound afresh here.
    Frame(const Frame& other) : width(other.width), height(other.height), y(other.y), u(other.u), v(other.v) {
        bind();
    }
    void bind() {
        planes[0] = y.data();
        planes[1] = u.data();
        planes[2] = v.data();
        strides[0] = width;
        strides[1] = strides[2] = width / 2;
    }
    uint8_t& luma(int x, int yy) { return y[size_t(yy) * width + x]; }
    uint8_t& cb(int bx, int by) { return u[size_t(by) * (width / 2) + bx]; }
    uint8_t& cr(int bx, int by) { return v[size_t(by) * (width / 2) + bx]; }
};

// Samples run from 16 to 235 (16 + 0..219) in the three planes, and a fixed seed gives the same
// frame on each run.
Frame randomFrame(int w, int h, unsigned seed) {
    Frame f(w, h);
    std::mt19937 random(seed);
    for (auto* plane : {&f.y, &f.u, &f.v})
        for (uint8_t& sample : *plane)
            sample = uint8_t(16 + random() % 220);
    return f;
}

// The whole-picture conversion of a flat colour: its Y, U and V.
struct Yuv {
    int y, u, v;
};
// The four pixels are equal, so the block's mean colour is the colour itself and the single U and
// V samples belong to it alone.
Yuv converted(uint8_t b, uint8_t g, uint8_t r) {
    std::vector<uint8_t> block(2 * 2 * 4);
    for (size_t i = 0; i < block.size(); i += 4) {
        block[i] = b;
        block[i + 1] = g;
        block[i + 2] = r;
        block[i + 3] = 255;
    }
    Frame f(2, 2);
    ve::bgraToYuv420(block.data(), 8, 2, 2, f.planes, f.strides, 0, 2);
    return {f.y[0], f.u[0], f.v[0]};
}

TEST(YuvOverlayTest, OpaquePixelsConvertAsAPictureAndTheRestStaysAsDecoded) {
    // The overlay takes columns 3 to 9 and rows 1 to 5. Chroma column 1 and chroma row 0 are
    // therefore partly covered (one pixel in block 1,0, two in the others), while columns 2 to 4
    // of chroma rows 1 and 2 are wholly covered.
    const int w = 16, h = 10, left = 3, top = 1, ow = 7, oh = 5; // odd place: blocks cut at every edge
    const Frame base = randomFrame(w, h, 7);
    Frame out = base;
    // The overlay, and the same pixels in a whole BGRA frame for the reference conversion.
    std::mt19937 random(11);
    std::vector<uint8_t> overlay(size_t(ow) * oh * 4), whole(size_t(w) * h * 4, 255);
    for (int yy = 0; yy < oh; ++yy)
        for (int x = 0; x < ow; ++x) {
            uint8_t* p = &overlay[(size_t(yy) * ow + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(random() % 256);
            p[3] = 255;
            std::copy(p, p + 4, &whole[(size_t(yy + top) * w + x + left) * 4]);
        }
    Frame reference(w, h);
    // Pixels outside the overlay are white here, so the reference is only meaningful for luma
    // inside the overlay and for chroma blocks with all four pixels covered.
    ve::bgraToYuv420(whole.data(), w * 4, w, h, reference.planes, reference.strides, 0, h);

    ve::blendOntoYuv420(overlay.data(), ow * 4, left, top, ow, oh, nullptr, 256, out.planes, out.strides, w,
                        h);

    Frame b = base; // non-const for its accessors
    for (int yy = 0; yy < h; ++yy)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= left && x < left + ow && yy >= top && yy < top + oh;
            EXPECT_EQ(out.luma(x, yy), inside ? reference.luma(x, yy) : b.luma(x, yy)) << x << "," << yy;
        }
    for (int by = 0; by < h / 2; ++by)
        for (int bx = 0; bx < w / 2; ++bx) {
            int covered = 0, su = 0, sv = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = bx * 2 + dx, yy = by * 2 + dy;
                    if (x >= left && x < left + ow && yy >= top && yy < top + oh) {
                        const uint8_t* p = &whole[(size_t(yy) * w + x) * 4];
                        const Yuv c = converted(p[0], p[1], p[2]);
                        ++covered;
                        su += c.u;
                        sv += c.v;
                    }
                }
            SCOPED_TRACE(testing::Message() << "block " << bx << "," << by << " covered " << covered);
            if (covered == 0) {
                EXPECT_EQ(out.cb(bx, by), b.cb(bx, by));
                EXPECT_EQ(out.cr(bx, by), b.cr(bx, by));
            } else if (covered == 4) {
                EXPECT_EQ(out.cb(bx, by), reference.cb(bx, by));
                EXPECT_EQ(out.cr(bx, by), reference.cr(bx, by));
            } else { // the covered pixels' share, the decoded sample for the rest
                // For example, one covered pixel with U 200 over a decoded 100 gives (200 + 3 *
                // 100) / 4 = 125. The tolerance is there because the sum adds up values that were
                // each rounded on their own.
                EXPECT_NEAR(out.cb(bx, by), (su + (4 - covered) * b.cb(bx, by)) / 4.0, 1.5);
                EXPECT_NEAR(out.cr(bx, by), (sv + (4 - covered) * b.cr(bx, by)) / 4.0, 1.5);
            }
        }
}

TEST(YuvOverlayTest, TranslucentPixelsMixByAlphaAndOpacity) {
    const uint8_t b = 30, g = 200, r = 120; // straight colour
    const Yuv colour = converted(b, g, r);
    struct Case {
        int alpha, opacity;
    };
    // Effective alphas out of 255, by the integer formula below: 128, 127 (255 * 128 / 256), 50
    // (64 * 200 / 256), 255 and 0.
    for (const Case c : {Case{128, 256}, Case{255, 128}, Case{64, 200}, Case{255, 256}, Case{0, 256}}) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " opacity " << c.opacity);
        Frame f(4, 4);
        // A different level in each plane, so a blend that mixed planes up would miss the expected
        // values.
        std::fill(f.y.begin(), f.y.end(), 180);
        std::fill(f.u.begin(), f.u.end(), 90);
        std::fill(f.v.begin(), f.v.end(), 170);
        std::vector<uint8_t> overlay(4 * 4 * 4);
        for (size_t i = 0; i < overlay.size(); i += 4) {
            // Premultiplied and truncated: green 200 at alpha 128 is stored as 100. The expected
            // values start from the straight colour, so this loss has to fit within the tolerance.
            overlay[i] = uint8_t(b * c.alpha / 255);
            overlay[i + 1] = uint8_t(g * c.alpha / 255);
            overlay[i + 2] = uint8_t(r * c.alpha / 255);
            overlay[i + 3] = uint8_t(c.alpha);
        }
        ve::blendOntoYuv420(overlay.data(), 16, 0, 0, 4, 4, nullptr, c.opacity, f.planes, f.strides, 4, 4);
        const double a = (c.alpha * c.opacity / 256) / 255.0;
        const auto mix = [a](int over, int under) { return over * a + under * (1 - a); };
        // Sample 5 is pixel 1,1 of the 4 × 4 luma; sample 3 is the last of the 2 × 2 chroma
        // blocks.
        EXPECT_NEAR(f.y[5], mix(colour.y, 180), 1.5);
        EXPECT_NEAR(f.u[3], mix(colour.u, 90), 1.5);
        EXPECT_NEAR(f.v[3], mix(colour.v, 170), 1.5);
        if (c.alpha == 0) { // nothing shows: the samples stay exactly
            EXPECT_EQ(f.y[5], 180);
            EXPECT_EQ(f.u[3], 90);
        }
    }
}

TEST(YuvOverlayTest, EightPixelsAStepGiveTheLumaOfOneAtATime) {
    // Random premultiplied pixels of every kind (transparent, opaque, translucent) over random luma:
    // drawn whole, rows go eight pixels a step; drawn one column at a time, one by one.
    const int w = 45, h = 3;
    std::mt19937 random(23);
    std::vector<uint8_t> overlay(size_t(w) * h * 4);
    for (size_t i = 0; i < overlay.size(); i += 4) {
        const int kind = int(random() % 3);
        const int a = kind == 0 ? 0 : kind == 1 ? 255 : int(1 + random() % 254);
        // Scaling by alpha keeps each channel at or below it, as premultiplied pixels require: 200
        // at alpha 100 becomes 78, and a transparent pixel is all zero.
        for (int c = 0; c < 3; ++c)
            overlay[i + size_t(c)] = uint8_t(random() % 256 * a / 255);
        overlay[i + 3] = uint8_t(a);
    }
    for (int opacity : {256, 150}) {
        SCOPED_TRACE(opacity);
        // Placed at 1,1, the 45 × 3 overlay fits exactly into a 46 × 4 frame, whose even sides
        // `Frame` needs.
        const Frame base = randomFrame(w + 1, h + 1, 9);
        Frame whole = base, columns = base;
        ve::blendOntoYuv420(overlay.data(), w * 4, 1, 1, w, h, nullptr, opacity, whole.planes, whole.strides,
                            w + 1, h + 1);
        // Each call sees a picture one pixel wide: the start moves along by one pixel while the
        // stride stays that of the full overlay.
        for (int x = 0; x < w; ++x)
            ve::blendOntoYuv420(overlay.data() + x * 4, w * 4, 1 + x, 1, 1, h, nullptr, opacity,
                                columns.planes, columns.strides, w + 1, h + 1);
        // Luma only: chroma blocks spanning two columns are blended twice in the column version.
        // An opaque flat colour would reach half its share in the first pass and three quarters in
        // the second, not the whole.
        EXPECT_EQ(whole.y, columns.y);
    }
}

TEST(YuvOverlayTest, OnlyTheSpansShowAndAnOverlayOutsideTheFrameDrawsNothing) {
    const int w = 8, h = 4;
    const Frame base = randomFrame(w, h, 3);
    Frame f = base;
    std::vector<uint8_t> white(size_t(w) * h * 4, 255);
    // Row 0 shows columns 4 and 5; rows 1 to 3 show nothing.
    const std::vector<int32_t> spans = {4, 6, 0, 0, 3, 3, 0, 0};
    // One pair per row, first column and the column past the last: 4, 6 shows 4 and 5, and equal
    // ends such as 3, 3 show nothing wherever they lie.
    ve::blendOntoYuv420(white.data(), w * 4, 0, 0, w, h, spans.data(), 256, f.planes, f.strides, w, h);
    for (int yy = 0; yy < h; ++yy)
        for (int x = 0; x < w; ++x) {
            const bool shown = yy == 0 && (x == 4 || x == 5);
            const int expected = shown ? 235 : base.y[size_t(yy) * w + x]; // 235: white
            EXPECT_EQ(f.luma(x, yy), expected) << x << "," << yy;
        }
    for (int bx : {0, 1, 3})
        EXPECT_EQ(f.cb(bx, 0), base.u[size_t(bx)]) << bx;
    // Block 2 holds columns 4 and 5 of rows 0 and 1, and only row 0 shows. White's chroma is 128,
    // so a decoded 60 would become (256 + 120) / 4 = 94.
    EXPECT_NEAR(f.cb(2, 0), (2 * 128 + 2 * base.u[2]) / 4.0, 1.5); // half the block is white

    Frame untouched = base;
    // Shifted right by one, the overlay's last column falls outside the frame. It is not clipped
    // to the part that would fit: the whole overlay is left out.
    ve::blendOntoYuv420(white.data(), w * 4, 1, 0, w, h, nullptr, 256, untouched.planes, untouched.strides, w,
                        h);
    EXPECT_EQ(untouched.y, base.y);
    EXPECT_EQ(untouched.u, base.u);
}

} // namespace

} // namespace YuvOverlayTest_cpp
