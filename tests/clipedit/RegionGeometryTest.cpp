// The region rectangles' geometry and the coordinate spaces of crop, zoom, mosaic and the
// picture-in-video scale, without widgets: tables of drags, hit tests and conversions.
#include "clipedit/CropGeometry.h"
#include "clipedit/RegionRect.h"

#include <QPoint>
#include <gtest/gtest.h>

// How a failing case prints its bounds; beside the type, where the assertions' printers look.
namespace ce {
std::ostream& operator<<(std::ostream& o, const RegionBounds& b) {
    return o << "{" << b.left << "," << b.top << "," << b.right << "," << b.bottom << "}";
}
} // namespace ce

namespace RegionGeometryTest_cpp {

using ce::RegionBounds;
using ce::RegionRect;

namespace {

constexpr int kPw = 400, kPh = 300;

RegionRect makeRect(RegionRect::Kind kind, RegionBounds b, float ratio = -1) {
    RegionRect r(kind);
    r.setParentSize(kPw, kPh);
    r.bounds = b;
    if (ratio != -1)
        r.setRatio(ratio);
    return r;
}

void expectRect(const SLIDE_RECT& a, const SLIDE_RECT& b, const char* what) {
    EXPECT_NEAR(a.Left, b.Left, 1e-5) << what;
    EXPECT_NEAR(a.Top, b.Top, 1e-5) << what;
    EXPECT_NEAR(a.Right, b.Right, 1e-5) << what;
    EXPECT_NEAR(a.Bottom, b.Bottom, 1e-5) << what;
}

} // namespace

// Press on a handle, move the cursor, and the bounds follow the clamps, the minimum sizes and the
// ratio lock.
TEST(RegionRect, DragTable) {
    using K = RegionRect::Kind;
    struct Case {
        const char* what;
        K kind;
        RegionBounds start;
        float ratio;
        QPoint press; // control coordinates
        int dx, dy;
        RegionBounds expected;
    } cases[] = {
        // clang-format off
        // The crop rectangle: never beyond the panel, never below 50 px.
        {"crop moved far left", K::Select, {100, 100, 300, 200}, -1, {100, 50}, -500, 0, {0, 100, 200, 200}},
        {"crop moved far down right", K::Select, {100, 100, 300, 200}, -1, {100, 50}, 500, 500, {200, 200, 400, 300}},
        {"crop left edge to its minimum", K::Select, {100, 50, 300, 250}, -1, {1, 100}, 190, 0, {250, 50, 300, 250}},
        {"crop right edge beyond the panel", K::Select, {100, 50, 300, 250}, -1, {199, 100}, 200, 0, {100, 50, 400, 250}},
        {"crop bottom-right corner shrunk", K::Select, {100, 100, 300, 200}, -1, {199, 99}, -300, -300, {100, 100, 150, 150}},
        // Mosaic rectangles reach 4 px beyond the panel and shrink until their handles meet.
        {"mosaic left edge beyond the panel", K::Shape, {96, 96, 204, 204}, -1, {0, 54}, -200, 0, {-4, 96, 204, 204}},
        {"mosaic left edge onto the right", K::Shape, {96, 96, 204, 204}, -1, {0, 54}, 500, 0, {196, 96, 204, 204}},
        {"mosaic moved far right", K::Shape, {96, 96, 204, 204}, -1, {54, 30}, 500, 0, {296, 96, 404, 204}},
        {"mosaic bottom beyond the panel", K::Shape, {96, 96, 204, 204}, -1, {54, 107}, 0, 500, {96, 96, 204, 304}},
        // Ratio 2 locked: the other edges follow.
        {"top up widens about the centre", K::Select, {100, 100, 300, 200}, 2, {100, 1}, 0, -50, {50, 50, 350, 200}},
        {"top up to the panel's top", K::Select, {100, 100, 300, 200}, 2, {100, 1}, 0, -150, {0, 0, 400, 200}},
        {"top up stops at the panel's width", K::Select, {100, 150, 300, 250}, 2, {100, 1}, 0, -200, {0, 50, 400, 250}},
        {"right out keeps the vertical centre", K::Select, {50, 50, 350, 200}, 2, {299, 75}, 20, 0, {50, 45, 370, 205}},
        {"top-left corner", K::Select, {100, 100, 300, 200}, 2, {1, 1}, -100, 0, {0, 50, 300, 200}},
        {"top-left corner above the panel", K::Select, {100, 20, 300, 120}, 2, {1, 1}, -100, 0, {60, 0, 300, 120}},
        {"bottom-right corner", K::Select, {100, 100, 300, 200}, 2, {199, 99}, 100, 37, {100, 100, 400, 250}},
        {"bottom-right corner below the panel", K::Select, {100, 200, 300, 300}, 2, {199, 99}, 100, 0, {100, 200, 300, 300}},
        // clang-format on
    };
    for (const Case& c : cases) {
        RegionRect r = makeRect(c.kind, c.start, c.ratio);
        r.press(c.press.x(), c.press.y());
        ASSERT_TRUE(r.dragging());
        EXPECT_EQ(r.drag(c.dx, c.dy), c.expected) << c.what;
        r.release();
        EXPECT_FALSE(r.dragging());
        EXPECT_EQ(r.drag(5, 5), c.expected) << "no drag after the release: " << c.what;
    }
}

TEST(RegionRect, HitTestTable) {
    using K = RegionRect::Kind;
    struct Case {
        K kind;
        RegionBounds b;
        QPoint p;
        int code;
    } cases[] = {
        {K::Select, {0, 0, 400, 300}, {1, 1}, 13},
        {K::Select, {0, 0, 400, 300}, {200, 1}, 12},
        {K::Select, {0, 0, 400, 300}, {200, 299}, 15},
        {K::Select, {0, 0, 400, 300}, {399, 1}, 14},
        {K::Select, {0, 0, 400, 300}, {1, 150}, 10},
        {K::Select, {0, 0, 400, 300}, {399, 150}, 11},
        {K::Select, {0, 0, 400, 300}, {1, 299}, 16},
        {K::Select, {0, 0, 400, 300}, {399, 299}, 17},
        {K::Select, {0, 0, 400, 300}, {30, 2}, 13},
        {K::Select, {0, 0, 400, 300}, {2, 30}, 13},
        // A crop bar is taken up to 12 px in from the edge, though drawn 4 px thick.
        {K::Select, {0, 0, 400, 300}, {10, 10}, 13},
        {K::Select, {0, 0, 400, 300}, {9, 150}, 10},
        {K::Select, {0, 0, 400, 300}, {200, 290}, 15},
        {K::Select, {0, 0, 400, 300}, {12, 150}, 1},
        {K::Select, {0, 0, 400, 300}, {14, 14}, 1},
        {K::Select, {0, 0, 400, 300}, {200, 150}, 1},
        {K::Select, {0, 0, 400, 300}, {400, 0}, 0},
        {K::Select, {0, 0, 400, 300}, {-1, 5}, 0},
        // Middle bars only on sides longer than 144 px.
        {K::Select, {0, 0, 100, 100}, {50, 1}, 1},
        {K::Select, {0, 0, 100, 100}, {1, 50}, 1},
        {K::Shape, {0, 0, 108, 108}, {0, 0}, 13},
        {K::Shape, {0, 0, 108, 108}, {54, 0}, 12},
        {K::Shape, {0, 0, 108, 108}, {54, 107}, 15},
        {K::Shape, {0, 0, 108, 108}, {107, 0}, 14},
        {K::Shape, {0, 0, 108, 108}, {0, 54}, 10},
        {K::Shape, {0, 0, 108, 108}, {107, 54}, 11},
        {K::Shape, {0, 0, 108, 108}, {0, 107}, 16},
        {K::Shape, {0, 0, 108, 108}, {107, 107}, 17},
        {K::Shape, {0, 0, 108, 108}, {54, 54}, 1},
        {K::Shape, {0, 0, 108, 108}, {9, 9}, 1},
        {K::Shape, {0, 0, 0, 0}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        const RegionRect r = makeRect(c.kind, c.b);
        EXPECT_EQ(r.hitTest(c.p.x(), c.p.y()), c.code) << c.p.x() << "," << c.p.y() << " in " << c.b;
    }
}

// rcPos in both directions: margins, the panel's limits, an unset rectangle as the whole panel,
// never a negative fraction, and the kept rectangle of a hidden control.
TEST(RegionRect, RcPosRoundTrips) {
    RegionRect crop = makeRect(RegionRect::Kind::Select, {});
    crop.setRcPos({0.25f, 0.5f, 0.75f, 1});
    EXPECT_EQ(crop.bounds, (RegionBounds{100, 150, 300, 300}));
    expectRect(crop.rcPos(), {0.25f, 0.5f, 0.75f, 1}, "crop");
    crop.setRcPos({0, 0, 0, 0});
    EXPECT_EQ(crop.bounds, (RegionBounds{0, 0, kPw, kPh})) << "an unset crop covers the panel";
    crop.setRcPos({0.75f, 1, 0.25f, 0.5f});
    expectRect(crop.rcPos(), {0.25f, 0.5f, 0.75f, 1}, "edges are ordered");

    RegionRect shape = makeRect(RegionRect::Kind::Shape, {});
    shape.setRcPos({0, 0, 1, 1});
    EXPECT_EQ(shape.bounds, (RegionBounds{-4, -4, 404, 304}));
    expectRect(shape.rcPos(), {0, 0, 1, 1}, "whole panel");
    shape.setRcPos({0.5f, 0.5f, 1.2f, 1.2f});
    EXPECT_EQ(shape.bounds, (RegionBounds{196, 146, 404, 304})) << "limited to the panel plus the margin";
    expectRect(shape.rcPos(), {0.5f, 0.5f, 1, 1}, "cut at the panel");
    shape.bounds = {-50, -60, 20, 10}; // dragged partly off: no negative fraction
    const SLIDE_RECT off = shape.rcPos();
    EXPECT_GE(off.Left, 0);
    EXPECT_GE(off.Top, 0);

    shape.kept = {0.9f, 0.9f, 0.95f, 0.95f};
    shape.visible = false;
    shape.setParentSize(10, 10);
    expectRect(shape.rcPos(), {0.9f, 0.9f, 0.95f, 0.95f}, "a hidden control keeps its rectangle");
}

// A crop that keeps the picture's ratio and reaches within a pixel of the panel's edges is the
// whole picture, exactly: the panel's pixels cannot hold a 16:9 ratio to the last fraction.
TEST(RegionRect, AKeepAspectCropAPixelShortOfTheEdgesIsTheWholePicture) {
    struct Case {
        RegionBounds b;
        float ratio;
        SLIDE_RECT want;
    } cases[] = {
        {{1, 0, 715, 403}, 16.f / 9, {0, 0, 1, 1}},
        {{0, 1, 716, 402}, 16.f / 9, {0, 0, 1, 1}},
        {{1, 0, 715, 403}, -1, {1.f / 716, 0, 715.f / 716, 1}}, // free: as dragged
        {{100, 50, 400, 219}, 16.f / 9, {100.f / 716, 50.f / 403, 400.f / 716, 219.f / 403}}, // inside
    };
    for (const Case& c : cases) {
        RegionRect r(RegionRect::Kind::Select);
        r.setParentSize(716, 403);
        r.bounds = c.b;
        if (c.ratio > 0)
            r.setRatio(c.ratio), r.bounds = c.b; // the ratio kept, the bounds as the drag left them
        const SLIDE_RECT got = r.rcPos();
        EXPECT_EQ(got.Left, c.want.Left) << c.b;
        EXPECT_EQ(got.Top, c.want.Top) << c.b;
        EXPECT_EQ(got.Right, c.want.Right) << c.b;
        EXPECT_EQ(got.Bottom, c.want.Bottom) << c.b;
    }
}

TEST(RegionRect, RatioRefitsTheCropRectangle) {
    RegionRect r = makeRect(RegionRect::Kind::Select, {100, 100, 200, 150}, 1);
    EXPECT_EQ(r.bounds, (RegionBounds{100, 100, 200, 200}));
    // The ratio holds in every case: past the bottom the rectangle moves up, too tall for the panel
    // it takes the panel's height.
    r = makeRect(RegionRect::Kind::Select, {100, 250, 200, 290}, 1);
    EXPECT_EQ(r.bounds, (RegionBounds{100, 200, 200, 300})) << "past the bottom";
    r = makeRect(RegionRect::Kind::Select, {50, 20, 400, 100}, 1);
    EXPECT_EQ(r.bounds, (RegionBounds{50, 0, 350, 300})) << "taller than the panel";
    r = makeRect(RegionRect::Kind::Select, {0, 18, kPw, kPh}, float(kPw) / kPh);
    EXPECT_EQ(r.bounds, (RegionBounds{0, 0, kPw, kPh})) << "the whole width below the top: the whole panel";
    r = makeRect(RegionRect::Kind::Select, {100, 100, 200, 150});
    r.setRatio(-1);
    EXPECT_EQ(r.bounds, (RegionBounds{100, 100, 200, 150})) << "free leaves it alone";
    RegionRect s = makeRect(RegionRect::Kind::Shape, {100, 100, 200, 150}, 1);
    EXPECT_EQ(s.bounds, (RegionBounds{100, 100, 200, 150})) << "mosaic rectangles are always free";
}

TEST(CropGeometry, CropAndCroppedSpacesRoundTrip) {
    const SLIDE_RECT crop{0.2f, 0.1f, 0.6f, 0.5f};
    struct Case {
        SLIDE_RECT cropped, whole;
    } cases[] = {
        {{0, 0, 1, 1}, {0.2f, 0.1f, 0.6f, 0.5f}},
        {{0.5f, 0.5f, 1, 1}, {0.4f, 0.3f, 0.6f, 0.5f}},
        {{0.25f, 0, 0.5f, 0.25f}, {0.3f, 0.1f, 0.4f, 0.2f}},
    };
    for (const Case& c : cases) {
        expectRect(ce::CroppedToCrop(c.cropped, crop), c.whole, "to crop space");
        expectRect(ce::CropToCropped(c.whole, crop), c.cropped, "back");
    }
    // Unset crop: both unchanged. Wholly outside: empty. Partly outside: cut to the crop.
    expectRect(ce::CroppedToCrop({0.1f, 0.2f, 0.3f, 0.4f}, {}), {0.1f, 0.2f, 0.3f, 0.4f}, "unset");
    expectRect(ce::CropToCropped({0.1f, 0.2f, 0.3f, 0.4f}, {}), {0.1f, 0.2f, 0.3f, 0.4f}, "unset");
    expectRect(ce::CropToCropped({0.7f, 0.7f, 0.9f, 0.9f}, crop), {0, 0, 0, 0}, "outside");
    expectRect(ce::CropToCropped({0, 0, 0.4f, 0.3f}, crop), {0, 0, 0.5f, 0.5f}, "partly outside");
}

TEST(CropGeometry, FitsAndScales) {
    float w = 0, h = 0;
    ce::CroppedDisplaySize(160, 120, {0, 0, 1, 0.5f}, w, h);
    EXPECT_FLOAT_EQ(w, 160);
    EXPECT_FLOAT_EQ(h, 60);
    expectRect(ce::FitCentredInPlayer(w, h, 400, 300), {0, 0.25f, 1, 0.75f}, "wide crop");
    ce::CroppedDisplaySize(160, 120, {0, 0, 0, 0}, w, h);
    expectRect(ce::FitCentredInPlayer(w, h, 400, 300), {0, 0, 1, 1}, "no crop fills a player of its aspect");
    ce::CroppedDisplaySize(160, 120, {0, 0, 1, 1}, w, h);
    expectRect(ce::FitCentredInPlayer(w, h, 400, 300), {0, 0, 1, 1}, "(0, 0, 1, 1) as no crop");
    expectRect(ce::FitCentredInPlayer(0, 0, 400, 300), {0, 0, 1, 1}, "no size");

    // The scale: 10000 fits, 40000 is four times as large about the centre, 90 degrees swaps.
    ce::TurnedBaseSize(160, 90, {}, 0, w, h);
    const SLIDE_RECT centre{0.4f, 0.4f, 0.6f, 0.6f};
    expectRect(ce::ScaledAboutCentre(centre, w, h, 320, 180, 10000), {0, 0, 1, 1}, "10000 fits");
    expectRect(ce::ScaledAboutCentre(centre, w, h, 320, 180, 40000), {-1.5f, -1.5f, 2.5f, 2.5f}, "40000");
    ce::TurnedBaseSize(160, 90, {}, 90, w, h);
    EXPECT_FLOAT_EQ(w, 90);
    EXPECT_FLOAT_EQ(h, 160);
    const SLIDE_RECT turned = ce::ScaledAboutCentre(centre, w, h, 320, 180, 10000);
    EXPECT_NEAR(turned.Bottom - turned.Top, 1, 1e-5);
    EXPECT_NEAR((turned.Right - turned.Left) * 320, 180 * 90 / 160.0, 1e-3);
    // The percent of a rectangle is the inverse, on the cropped base.
    ce::TurnedBaseSize(160, 90, {0, 0, 0.5f, 1}, 0, w, h);
    for (int p : {2500, 5000, 10000, 17350}) {
        const SLIDE_RECT r = ce::ScaledAboutCentre(centre, w, h, 320, 180, p);
        EXPECT_NEAR(ce::ScalePercentOf(r, w, h, 320, 180), p / 100.0, 0.01) << p;
    }
    EXPECT_EQ(ce::ScalePercentOf({0, 0, 0.5005f, 1}, w, h, 320, 180), 100.0) << "near 100 is 100";
    EXPECT_EQ(ce::ScalePercentOf({0, 0, 0.5f, 1}, 0, 0, 320, 180), 100.0) << "no base: no division";
    EXPECT_EQ(ce::ScalePercentOf({0, 0, 0.5f, 1}, w, h, 0, 0), 100.0) << "no player: no division";
}

// The place a turned picture covers: about the same centre, its player-pixel size the box around
// the turned picture (80 x 60 px in a 400 x 200 player).
TEST(CropGeometry, TurnedBounds) {
    const SLIDE_RECT r{0.1f, 0.2f, 0.3f, 0.5f};
    const SLIDE_RECT quarter{0.125f, 0.15f, 0.275f, 0.55f};
    // 30 degrees: 80 cos 30 + 60 sin 30 wide, 80 sin 30 + 60 cos 30 high.
    const SLIDE_RECT thirty{0.0758975f, 0.1200962f, 0.3241025f, 0.5799038f};
    const struct {
        int angle;
        float W, H;
        SLIDE_RECT out;
    } cases[] = {
        {0, 400, 200, r},         {180, 400, 200, r},
        {90, 400, 200, quarter},  {270, 400, 200, quarter},
        {-90, 400, 200, quarter}, {450, 400, 200, quarter},
        {30, 400, 200, thirty},   {150, 400, 200, thirty},
        {-30, 400, 200, thirty},  {90, 0, 0, r},
        {30, 0, 200, r},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.angle) + " in " + std::to_string(int(c.W));
        expectRect(ce::TurnedBounds(r, c.angle, c.W, c.H), c.out, what.c_str());
    }
}

} // namespace RegionGeometryTest_cpp
