// The drawing kernels give the same pixels as the plain bilinear compositor they replaced: its code
// is kept below as the reference. Placements of a caption (scaled, partly off the frame, with
// transparent rows and translucent edges) and of a picture-in-picture layer (whole-pixel, a
// fraction of a pixel off, mirrored, turned) at several opacities and blend modes, drawn directly
// and through a placed picture, must match it exactly; so must a rendered frame with a caption
// over a picture-in-picture clip.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/decode/PictureCache.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Compositor.h"
#include "videoengine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace DrawingExactTest_cpp {

namespace {

// ---- The former compositor, unchanged but for its interface types --------------------------------
namespace former {

struct Placement {
    double srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    int flip = 0;
    double angle = 0;
    double opacity = 1;
    int blendMode = 0;
};

using ve::ConstImageView;
using ve::ImageView;

inline uint8_t mul255(int a, int b) {
    const int x = a * b + 128;
    return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// One channel of a separable blend mode on straight colours 0 … 1.
float blendChannel(int mode, float s, float d) {
    switch (mode) {
    case 1:
        return s * d;
    case 2:
        return s + d - s * d;
    case 3: // overlay: hard light with the roles swapped
        return d <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case 4:
        return std::min(s, d);
    case 5:
        return std::max(s, d);
    case 6:
        return s >= 1 ? 1 : std::min(1.0f, d / (1 - s));
    case 7:
        return s <= 0 ? 0 : 1 - std::min(1.0f, (1 - d) / s);
    case 8:
        return s <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case 9: { // soft light (W3C)
        if (s <= 0.5f)
            return d - (1 - 2 * s) * d * (1 - d);
        const float g = d <= 0.25f ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
        return d + (2 * s - 1) * (g - d);
    }
    case 10:
        return std::fabs(s - d);
    case 11:
        return s + d - 2 * s * d;
    case 12:
        return std::min(1.0f, s + d);
    default:
        return s;
    }
}

// Puts one premultiplied source pixel (already scaled by opacity) onto dst.
inline void put(uint8_t* d, const uint8_t* s, int mode) {
    const int sa = s[3];
    if (sa == 0)
        return;
    if (mode <= 0 || mode > 12) {
        if (sa == 255) {
            std::memcpy(d, s, 4);
            return;
        }
        const int inv = 255 - sa;
        for (int c = 0; c < 4; ++c)
            d[c] = static_cast<uint8_t>(s[c] + mul255(d[c], inv));
        return;
    }
    const float fa = sa / 255.0f, fda = d[3] / 255.0f;
    for (int c = 0; c < 3; ++c) {
        const float cs = s[c] / 255.0f, cd = d[c] / 255.0f;
        const float us = cs / fa, ud = fda > 0 ? cd / fda : 0;
        const float r = cs * (1 - fda) + cd * (1 - fa) + fa * fda * blendChannel(mode, us, ud);
        d[c] = static_cast<uint8_t>(std::clamp(r, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    d[3] = static_cast<uint8_t>(sa + mul255(d[3], 255 - sa));
}

// Normal blending of count premultiplied pixels at full opacity: runs of opaque pixels are
// copied whole, the others blended one by one.
void copyRow(uint8_t* d, const uint8_t* s, int count) {
    int x = 0;
    while (x < count) {
        int run = x;
        while (run < count && s[run * 4 + 3] == 255)
            ++run;
        if (run > x) {
            std::memcpy(d + x * 4, s + x * 4, static_cast<size_t>(run - x) * 4);
            x = run;
            continue;
        }
        put(d + x * 4, s + x * 4, 0);
        ++x;
    }
}

void drawPicture(ve::ImageView dst, ve::ConstImageView src, const Placement& p) {
    if (!src.data || src.width <= 0 || src.height <= 0 || p.opacity <= 0)
        return;
    const double dw = p.right - p.left, dh = p.bottom - p.top;
    const double sw = p.srcRight - p.srcLeft, sh = p.srcBottom - p.srcTop;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    const int opacity = static_cast<int>(std::lround(std::clamp(p.opacity, 0.0, 1.0) * 256));
    const double angle = std::fmod(std::fmod(p.angle, 360.0) + 360.0, 360.0);

    // Fast path: same size, no turn or mirror, whole-pixel position: rows are blended directly.
    // Rectangles given as float fractions land a few 1e-5 pixels off whole pixels; below kSnap
    // the bilinear weights of the general path would round to the same pixel anyway.
    constexpr double kSnap = 1.0 / 512;
    const double ix = std::round(p.left), iy = std::round(p.top);
    const double isx = std::round(p.srcLeft), isy = std::round(p.srcTop);
    if (angle == 0 && p.flip == 0 && std::fabs(dw - sw) < kSnap && std::fabs(dh - sh) < kSnap &&
        std::fabs(ix - p.left) < kSnap && std::fabs(iy - p.top) < kSnap &&
        std::fabs(isx - p.srcLeft) < kSnap && std::fabs(isy - p.srcTop) < kSnap) {
        const int x0 = std::max(0, static_cast<int>(ix)), y0 = std::max(0, static_cast<int>(iy));
        const int x1 = std::min(dst.width, static_cast<int>(ix + std::round(dw)));
        const int y1 = std::min(dst.height, static_cast<int>(iy + std::round(dh)));
        // Normal blending at full opacity: whole rows at once, over the columns inside the source.
        const bool normal = opacity == 256 && (p.blendMode <= 0 || p.blendMode > 12);
        const int xs0 = std::max(x0, static_cast<int>(ix) - static_cast<int>(isx));
        const int xs1 = std::min(x1, static_cast<int>(ix) - static_cast<int>(isx) + src.width);
        for (int y = y0; y < y1; ++y) {
            const int sy = static_cast<int>(isy) + (y - static_cast<int>(iy));
            if (sy < 0 || sy >= src.height)
                continue;
            uint8_t* d = dst.data + static_cast<size_t>(y) * dst.stride;
            const uint8_t* s = src.data + static_cast<size_t>(sy) * src.stride;
            if (normal && xs0 < xs1) {
                copyRow(d + xs0 * 4, s + (static_cast<int>(isx) + xs0 - static_cast<int>(ix)) * 4, xs1 - xs0);
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const int sx = static_cast<int>(isx) + (x - static_cast<int>(ix));
                if (sx < 0 || sx >= src.width)
                    continue;
                uint8_t px[4];
                std::memcpy(px, s + sx * 4, 4);
                if (opacity < 256) {
                    for (int c = 0; c < 4; ++c)
                        px[c] = static_cast<uint8_t>((px[c] * opacity) >> 8);
                }
                put(d + x * 4, px, p.blendMode);
            }
        }
        return;
    }

    // General path: inverse mapping with bilinear sampling.
    const double rad = angle * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
    const double cx = (p.left + p.right) / 2, cy = (p.top + p.bottom) / 2;
    const double hw = dw / 2, hh = dh / 2;
    const double ex = std::fabs(hw * cs) + std::fabs(hh * sn), ey = std::fabs(hw * sn) + std::fabs(hh * cs);
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - ex)));
    const int x1 = std::min(dst.width, static_cast<int>(std::ceil(cx + ex)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - ey)));
    const int y1 = std::min(dst.height, static_cast<int>(std::ceil(cy + ey)));
    // Source pixel limits of the region (clamped to the picture).
    const int minX = std::clamp(static_cast<int>(std::floor(p.srcLeft)), 0, src.width - 1);
    const int minY = std::clamp(static_cast<int>(std::floor(p.srcTop)), 0, src.height - 1);
    const int maxX = std::clamp(static_cast<int>(std::ceil(p.srcRight)) - 1, minX, src.width - 1);
    const int maxY = std::clamp(static_cast<int>(std::ceil(p.srcBottom)) - 1, minY, src.height - 1);
    const bool flipH = p.flip & 1, flipV = p.flip & 2;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = dst.data + static_cast<size_t>(y) * dst.stride;
        const double py = y + 0.5 - cy;
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5 - cx;
            // Turn back (counter-clockwise) into the unturned rectangle.
            const double lx = px * cs + py * sn, ly = -px * sn + py * cs;
            double u = lx / dw + 0.5, v = ly / dh + 0.5;
            if (u < 0 || u >= 1 || v < 0 || v >= 1)
                continue;
            if (flipH)
                u = 1 - u;
            if (flipV)
                v = 1 - v;
            const double sx = p.srcLeft + u * sw - 0.5, sy = p.srcTop + v * sh - 0.5;
            int ax = static_cast<int>(std::floor(sx)), ay = static_cast<int>(std::floor(sy));
            const int fx = static_cast<int>((sx - ax) * 256), fy = static_cast<int>((sy - ay) * 256);
            const int bx = std::clamp(ax + 1, minX, maxX), by = std::clamp(ay + 1, minY, maxY);
            ax = std::clamp(ax, minX, maxX);
            ay = std::clamp(ay, minY, maxY);
            const uint8_t* r0 = src.data + static_cast<size_t>(ay) * src.stride;
            const uint8_t* r1 = src.data + static_cast<size_t>(by) * src.stride;
            uint8_t out[4];
            for (int c = 0; c < 4; ++c) {
                const int top = r0[ax * 4 + c] * (256 - fx) + r0[bx * 4 + c] * fx;
                const int bottom = r1[ax * 4 + c] * (256 - fx) + r1[bx * 4 + c] * fx;
                const int value = (top * (256 - fy) + bottom * fy + (1 << 15)) >> 16;
                out[c] = static_cast<uint8_t>((value * opacity) >> 8);
            }
            put(row + x * 4, out, p.blendMode);
        }
    }
}

} // namespace former

// ---- Pictures -------------------------------------------------------------------------------------

struct Bgra {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    Bgra(int w, int h) : pixels(size_t(w) * h * 4), width(w), height(h) {}
    ve::ImageView view() { return {pixels.data(), width, height, width * 4}; }
    ve::ConstImageView constView() const { return {pixels.data(), width, height, width * 4}; }
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * width + x) * 4]; }
};

// Premultiplied pixel from straight colour and alpha.
void setPixel(uint8_t* px, int b, int g, int r, int a) {
    px[0] = static_cast<uint8_t>((b * a + 127) / 255);
    px[1] = static_cast<uint8_t>((g * a + 127) / 255);
    px[2] = static_cast<uint8_t>((r * a + 127) / 255);
    px[3] = static_cast<uint8_t>(a);
}

// A caption-like picture: transparent rows at the top and bottom and a transparent column band,
// a translucent plate, opaque strokes, colours varying with position.
Bgra captionPicture(int w, int h) {
    Bgra picture(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int alpha = 0;
            if (y >= h / 5 && y < h - h / 5 && (x < w / 2 - 2 || x > w / 2 + 1))
                alpha = (x % 7 < 3 && y % 5 != 0) ? 255 : 96 + (x * 13 + y * 7) % 100;
            setPixel(picture.at(x, y), (x * 37) % 256, (y * 59) % 256, (x * y) % 256, alpha);
        }
    }
    return picture;
}

// An opaque picture-in-picture frame.
Bgra videoPicture(int w, int h) {
    Bgra picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(picture.at(x, y), (x * 11 + y * 3) % 256, (x * 5) % 256, (y * 17) % 256, 255);
    return picture;
}

// The frame below: an opaque gradient with a translucent corner, so blend modes see both.
Bgra background(int w, int h) {
    Bgra frame(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(frame.at(x, y), (x * 4) % 256, (y * 5) % 256, 128, x < 8 && y < 8 ? 160 : 255);
    return frame;
}

former::Placement toFormer(const ve::Placement& p) {
    former::Placement f;
    f.srcLeft = p.srcLeft, f.srcTop = p.srcTop, f.srcRight = p.srcRight, f.srcBottom = p.srcBottom;
    f.left = p.left, f.top = p.top, f.right = p.right, f.bottom = p.bottom;
    f.flip = static_cast<int>(p.flip);
    f.angle = p.angle;
    f.opacity = p.opacity;
    f.blendMode = static_cast<int>(p.blendMode);
    return f;
}

// The largest difference of any byte, and where.
struct Difference {
    int largest = 0;
    int x = -1, y = -1;
};
Difference compare(const Bgra& a, const Bgra& b) {
    Difference d;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int diff = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        if (diff > d.largest) {
            d.largest = diff;
            d.x = static_cast<int>(i / 4) % a.width;
            d.y = static_cast<int>(i / 4) / a.width;
        }
    }
    return d;
}

struct PlacementCase {
    const char* name;
    bool caption; // the caption picture, else the picture-in-picture frame
    double left, top, right, bottom;
    ve::Flip flip;
    double angle;
    // The part of the picture drawn; all zero: the whole picture.
    double srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
};

// Frame 64 × 48; the caption picture is 40 × 20, the video picture 20 × 15.
const PlacementCase kCases[] = {
    {"caption scaled up", true, 6.4, 30.2, 57.6, 43.7, ve::Flip::None, 0},
    {"caption scaled down", true, 10, 5, 30, 13, ve::Flip::None, 0},
    {"caption one to one", true, 12, 20, 52, 40, ve::Flip::None, 0},
    {"caption off the left and bottom edges", true, -9.3, 35.5, 40.2, 56.1, ve::Flip::None, 0},
    {"caption off the right and top edges", true, 30.75, -6.25, 70.5, 12, ve::Flip::None, 0},
    {"caption wider than the frame", true, -20, 10, 90, 30, ve::Flip::None, 0},
    {"caption mirrored", true, 4.5, 4.5, 50.5, 30.5, ve::Flip::Both, 0},
    {"caption turned", true, 8, 8, 48, 28, ve::Flip::None, 30},
    {"video a fraction off whole pixels", false, 40.3, 3.6, 60.3, 18.6, ve::Flip::None, 0},
    {"video whole pixels", false, 40, 3, 60, 18, ve::Flip::None, 0},
    {"video scaled, off the edge", false, 50.5, 30.25, 71.5, 46.5, ve::Flip::Horizontal, 0},
    {"video turned a quarter", false, 20, 10, 40, 25, ve::Flip::Vertical, 90},
    // Sampled a row at a time: an odd number of columns a fraction off whole pixels across
    // transparent, translucent and opaque runs; a cropped part, mirrored, whose rows start and end
    // at the crop's clamped edges; a picture shrunk so far that only a few of its columns are read.
    {"caption one to one, a fraction off", true, 12.3, 20.6, 52.3, 40.6, ve::Flip::None, 0},
    {"caption cropped, scaled, mirrored", true, 5.7, 9.2, 44.1, 31.9, ve::Flip::Horizontal, 0, 3.5, 2.25,
     36.2, 17.5},
    {"caption shrunk to a fifth", true, 20.2, 20.5, 28.2, 24.5, ve::Flip::None, 0},
};

struct Look {
    double opacity;
    ve::BlendMode mode;
};
const Look kLooks[] = {{1.0, ve::BlendMode::Normal},  {0.5, ve::BlendMode::Normal},
                       {0.37, ve::BlendMode::Normal}, {0.73, ve::BlendMode::Multiply},
                       {1.0, ve::BlendMode::Screen},  {1.0, ve::BlendMode::SoftLight},
                       {0.9, ve::BlendMode::Add}};

ve::Placement placementFor(const PlacementCase& c, const Bgra& src) {
    ve::Placement p;
    const bool whole = c.srcRight == 0;
    p.srcLeft = c.srcLeft, p.srcTop = c.srcTop;
    p.srcRight = whole ? src.width : c.srcRight;
    p.srcBottom = whole ? src.height : c.srcBottom;
    p.left = c.left, p.top = c.top, p.right = c.right, p.bottom = c.bottom;
    p.flip = c.flip;
    p.angle = c.angle;
    return p;
}

TEST(DrawingExactTest, DrawPictureMatchesTheFormerCompositor) {
    const Bgra caption = captionPicture(40, 20), video = videoPicture(20, 15);
    for (const PlacementCase& c : kCases) {
        for (const Look& look : kLooks) {
            const Bgra& src = c.caption ? caption : video;
            ve::Placement p = placementFor(c, src);
            p.opacity = look.opacity;
            p.blendMode = look.mode;
            Bgra now = background(64, 48), before = background(64, 48);
            ve::drawPicture(now.view(), src.constView(), p);
            former::drawPicture(before.view(), src.constView(), toFormer(p));
            const Difference d = compare(now, before);
            EXPECT_EQ(d.largest, 0) << c.name << ", opacity " << look.opacity << ", mode "
                                    << static_cast<int>(look.mode) << ": at " << d.x << ", " << d.y;
        }
    }
}

TEST(DrawingExactTest, PlacedPictureMatchesTheFormerCompositor) {
    const Bgra caption = captionPicture(40, 20), video = videoPicture(20, 15);
    ve::PlacedPicture placed; // reused across cases as the renderer reuses its slots
    for (const PlacementCase& c : kCases) {
        const Bgra& src = c.caption ? caption : video;
        ve::Placement p = placementFor(c, src);
        ve::placePicture(placed, 64, 48, src.constView(), p);
        for (const Look& look : kLooks) {
            p.opacity = look.opacity;
            p.blendMode = look.mode;
            Bgra now = background(64, 48), before = background(64, 48);
            ve::drawPlaced(now.view(), placed, look.opacity, look.mode);
            former::drawPicture(before.view(), src.constView(), toFormer(p));
            const Difference d = compare(now, before);
            EXPECT_EQ(d.largest, 0) << c.name << ", opacity " << look.opacity << ", mode "
                                    << static_cast<int>(look.mode) << ": at " << d.x << ", " << d.y;
        }
    }
}

TEST(DrawingExactTest, PlacedPictureKeepsOnlyVisibleSpans) {
    // One to one at (12, 20): rows 0-3 and 16-19 of the caption are transparent, and so are
    // columns 18-21 in the rows between, which split nothing: a span runs from its first to its
    // last visible pixel.
    const Bgra caption = captionPicture(40, 20);
    ve::Placement p;
    p.srcRight = 40, p.srcBottom = 20;
    p.left = 12, p.top = 20, p.right = 52, p.bottom = 40;
    ve::PlacedPicture placed;
    ve::placePicture(placed, 64, 48, caption.constView(), p);
    EXPECT_EQ(placed.left, 12);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(placed.width, 40);
    EXPECT_EQ(placed.height, 20);
    for (int y = 0; y < 20; ++y) {
        const bool visible = y >= 4 && y < 16;
        EXPECT_EQ(placed.spans[y * 2], visible ? 0 : placed.spans[y * 2 + 1]) << y;
        if (visible) {
            EXPECT_EQ(placed.spans[y * 2 + 1], 40) << y;
        }
    }
    // Nothing at all on the frame: an empty placement draws nothing.
    p.left = 70, p.right = 90;
    ve::placePicture(placed, 64, 48, caption.constView(), p);
    EXPECT_EQ(placed.width * placed.height, 0);
    Bgra frame = background(64, 48), untouched = background(64, 48);
    ve::drawPlaced(frame.view(), placed, 1.0, ve::BlendMode::Normal);
    EXPECT_EQ(compare(frame, untouched).largest, 0);
}

// A rendered frame: a picture-in-picture clip with a fading caption over it. The caption must land
// as the former compositor put it onto the frame without it, on the first frame and on later frames
// drawn from the placed picture.
TEST(DrawingExactTest, RenderedCaptionOverPictureInPictureMatchesTheFormerCompositor) {
    vetest::TempDir dir;
    const std::string clip = dir.file("pattern.mp4"), caption = dir.file("caption.png");
    ASSERT_TRUE(vetest::makePatternClip(clip));
    ASSERT_TRUE(
        vetest::runFfmpeg({"-f", "lavfi", "-i",
                           "color=c=black:s=50x20,format=rgba,geq=r='255*lt(mod(X,6),3)':g='4*X':b='9*Y':"
                           "a='if(between(Y,4,15),if(lt(mod(X,6),3),255,40+3*X),0)'",
                           "-frames:v", "1", "-update", "1", caption}));
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, 2000000);
    ASSERT_NE(rdVESceneAddMedia(scene, clip.c_str()), nullptr);
    ASSERT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
    HSCENE pip = rdVECreatePIPScene(0, 2000000);
    HMEDIA small = rdVESceneAddMedia(pip, clip.c_str());
    ASSERT_EQ(rdVESetMediaDisplayMode(small, 3), VE_RESULT_OK);
    ASSERT_EQ(rdVESetMediaShowRect(small, SLIDE_RECT{0.33f, 0.41f, 0.87f, 0.93f}), VE_RESULT_OK);
    ASSERT_EQ(rdVEAddScene(vv, pip), VE_RESULT_OK);
    const SLIDE_RECT rect{0.13f, 0.52f, 0.91f, 0.77f}; // over the picture in picture, scaled
    HCAPTION text = rdVECreateCaption(vv, caption.c_str(), 0, 2000000, rect);
    ASSERT_EQ(rdVEAddCaption(vv, 0, text), VE_RESULT_OK);
    ASSERT_EQ(rdVESetCaptionFadeTime(vv, text, 1500000, 0), VE_RESULT_OK);
    std::shared_ptr<const ve::Picture> picture = ve::loadPicture(caption);
    ASSERT_NE(picture, nullptr);

    auto model = std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
    ve::Renderer withCaption(model), without(model);
    const int w = 97, h = 61; // odd sizes: fractions land between pixels
    // Times inside the 25 fps clip's frames and more than 0.5 s apart, so that neither frame edges
    // nor the sources' reading ahead play a part: only the caption is under test.
    for (int64_t t : {110000, 650000, 1210000, 1850000}) {
        Bgra now(w, h), expected(w, h);
        ASSERT_EQ(rdVESetCaptionStatus(text, 1), VE_RESULT_OK);
        ASSERT_EQ(withCaption.render(t, w, h, now.pixels.data(), w * 4), VE_RESULT_OK);
        ASSERT_EQ(rdVESetCaptionStatus(text, 0), VE_RESULT_OK);
        ASSERT_EQ(without.render(t, w, h, expected.pixels.data(), w * 4), VE_RESULT_OK);
        former::Placement p;
        p.srcRight = picture->width;
        p.srcBottom = picture->height;
        p.left = double(rect.Left) * w, p.top = double(rect.Top) * h;
        p.right = double(rect.Right) * w, p.bottom = double(rect.Bottom) * h;
        p.opacity = std::min(1.0, t / 1500000.0);
        former::drawPicture(
            expected.view(),
            ve::ConstImageView(picture->bgra.data(), picture->width, picture->height, picture->width * 4), p);
        const Difference d = compare(now, expected);
        EXPECT_EQ(d.largest, 0) << "t " << t << ": at " << d.x << ", " << d.y;
    }
    rdVEVirtualVideoDestory(vv);
}

} // namespace

} // namespace DrawingExactTest_cpp
