// The numbers the bridge sends to the engine, without the engine.
#include "engine/SceneRules.h"

#include "core/Geometry.h"
#include "timeline/TimelineRow.h"

#include <gtest/gtest.h>

namespace SceneRulesTest_cpp {

using namespace eb;

namespace {
constexpr int64_t S = 1000000;

void expectRect(const SLIDE_RECT& a, const SLIDE_RECT& b) {
    EXPECT_NEAR(a.Left, b.Left, 1e-5);
    EXPECT_NEAR(a.Top, b.Top, 1e-5);
    EXPECT_NEAR(a.Right, b.Right, 1e-5);
    EXPECT_NEAR(a.Bottom, b.Bottom, 1e-5);
}
} // namespace

TEST(SceneRules, BackgroundColourPacksBlueGreenRedThenOpaqueAlpha) {
    // Red 0, green 128, blue 255 as a TColor (red in the low byte).
    const int32_t color = 0 | (128 << 8) | (255 << 16);
    EXPECT_EQ(packBkColor(color), 0xFF8000FFu);
    EXPECT_EQ(packBkColor(0), 0x000000FFu);
    EXPECT_EQ(packBkColor(0x0000FF), 0x0000FFFFu); // pure red
    // A high byte set in the TColor (a system colour flag) does not leak into the result.
    EXPECT_EQ(packBkColor(int32_t(0xFF0000FF)), 0x0000FFFFu);
}

TEST(SceneRules, FlipModes) {
    EXPECT_EQ(flipMode(false, false), 0);
    EXPECT_EQ(flipMode(true, false), 1);
    EXPECT_EQ(flipMode(false, true), 2);
    EXPECT_EQ(flipMode(true, true), 3);
}

TEST(SceneRules, SecondsRoundHalvesToEven) {
    EXPECT_EQ(secondsToMicros(1.5), 1500000);
    EXPECT_EQ(secondsToMicros(0.0000005), 0); // 0.5 µs
    EXPECT_EQ(secondsToMicros(0.0000015), 2); // 1.5 µs
    EXPECT_EQ(secondsToMicros(0), 0);
}

TEST(SceneRules, CaptionSpanStaysInsideItsItem) {
    struct Case {
        double delay, duration;
        int64_t start, end;
    } cases[] = {
        {0, 0, 10 * S, 14 * S},  // no duration: the whole item
        {1, 2, 11 * S, 13 * S},  // delay + duration inside the item
        {0, 9, 10 * S, 14 * S},  // longer than the item: ends with it
        {3, 2, 13 * S, 14 * S},  // delay + duration past the end: clamped
        {6, 1, 14 * S, 14 * S},  // a delay past the end: empty at the end
        {-1, 1, 10 * S, 11 * S}, // a negative delay starts with the item
    };
    for (const Case& c : cases) {
        const CaptionSpan s = captionSpan(10 * S, 4 * S, c.delay, c.duration);
        EXPECT_EQ(s.start, c.start) << c.delay << " " << c.duration;
        EXPECT_EQ(s.end, c.end) << c.delay << " " << c.duration;
    }
}

TEST(SceneRules, PictureLevelsTwoPipRowsAndOneAnimationRow) {
    TTimeLineItem anim, pipUpper, pipLower, main;
    anim.nType = Material_TYPE_ANIMATION;
    pipUpper.nType = Material_TYPE_PICTUREINVIDEO;
    pipLower.nType = Material_TYPE_PICTUREINVIDEO;
    main.nType = Material_TYPE_VIDEO;
    const QList<TTimeLineItem*> rows{&anim, &pipUpper, &pipLower, &main};
    EXPECT_EQ(pipLevel(rows, &pipUpper), 1);
    EXPECT_EQ(pipLevel(rows, &pipLower), 0);
    EXPECT_EQ(pipLevel(rows, &anim), 2);
    TTimeLineItem stranger;
    EXPECT_EQ(pipLevel(rows, &stranger), -1);
    EXPECT_EQ(pipLevel(rows, nullptr), -1);
}

TEST(SceneRules, DefaultRectangles) {
    // 160 x 120 in a 400 x 300 player: fitted into 200 x 150 without enlarging, centred.
    expectRect(pipDefaultRect(400, 300, 160, 120), {0.3f, 0.3f, 0.7f, 0.7f});
    // Larger than half the player: shrunk to 200 x 150.
    expectRect(pipDefaultRect(400, 300, 1600, 1200), {0.25f, 0.25f, 0.75f, 0.75f});
    // A 4:3 clip on a 16:9 main track: full height, centred.
    expectRect(mainTrackRect(1600, 900, 1200, 900), {0.125f, 0, 0.875f, 1});
    // Unknown sizes: the whole frame.
    expectRect(mainTrackRect(0, 0, 160, 120), {0, 0, 1, 1});
    // Fitted to the project's exact ratio: a clip of the project's shape fills the frame exactly
    // (a player of 453 x 253 pixels would have left a thin bar at each side).
    struct Fit {
        double ratio;
        int w, h;
        SLIDE_RECT want;
    };
    for (const Fit& f :
         {Fit{16.0 / 9, 1280, 720, {0, 0, 1, 1}}, Fit{double(16.0f / 9.0f), 1920, 1080, {0, 0, 1, 1}},
          Fit{16.0 / 9, 1200, 900, {0.125f, 0, 0.875f, 1}},
          // 120 x 90 shown 16:9 is 120 x 68 in whole pixels: less than a pixel short of the frame
          Fit{16.0 / 9, 120, 68, {0, 0, 1, 1}}, Fit{16.0 / 9, 120, 66, {0, 0.011111f, 1, 0.988889f}},
          Fit{9.0 / 16, 1280, 720, {0, 0.341797f, 1, 0.658203f}}, Fit{1.0, 0, 720, {0, 0, 1, 1}},
          Fit{0.0, 1280, 720, {0, 0, 1, 1}}}) {
        SCOPED_TRACE(f.ratio);
        expectRect(mainTrackRectForRatio(f.ratio, f.w, f.h), f.want);
    }
    const SLIDE_RECT pixels = mainTrackRect(453, 253, 1280, 720);
    EXPECT_GT(pixels.Left, 0.0005f); // what the rounded pixel size gives
    expectRect(pipDefaultRect(400, 300, 0, 0), {0, 0, 1, 1});
}

TEST(SceneRules, CropTurnsWithAnyAngle) {
    const SLIDE_RECT crop{0.1f, 0.2f, 0.5f, 0.6f};
    for (int a : {0, 90, 180, 270, 360, -90})
        expectRect(rotateCropRect(a, crop), RotateSlideRect((a % 360 + 360) % 360, crop));
    // 45 degrees: the bounding box of the turned square, about the frame's centre.
    const SLIDE_RECT sq{0.25f, 0.25f, 0.75f, 0.75f};
    const float h = 0.5f * std::sqrt(2.0f) / 2;
    expectRect(rotateCropRect(45, sq), {0.5f - h, 0.5f - h, 0.5f + h, 0.5f + h});
    // Not left unchanged, as a quarter-turn-only rule would.
    const SLIDE_RECT turned = rotateCropRect(30, crop);
    EXPECT_GT(std::abs(turned.Left - crop.Left) + std::abs(turned.Top - crop.Top), 0.01f);
}

TEST(SceneRules, AreasMapIntoTheCrop) {
    const SLIDE_RECT crop{0.5f, 0.5f, 1, 1};
    expectRect(mapRectToCrop({0.5f, 0.5f, 0.75f, 0.75f}, crop), {0, 0, 0.5f, 0.5f});
    expectRect(mapRectToCrop({0.25f, 0.25f, 0.75f, 0.75f}, crop), {0, 0, 0.5f, 0.5f}); // clipped
    expectRect(mapRectToCrop({0, 0, 0.4f, 0.4f}, crop), {0, 0, 0, 0});                 // outside
    const SLIDE_RECT any{0.1f, 0.2f, 0.3f, 0.4f};
    expectRect(mapRectToCrop(any, {0, 0, 0, 0}), any); // no crop
}

} // namespace SceneRulesTest_cpp
