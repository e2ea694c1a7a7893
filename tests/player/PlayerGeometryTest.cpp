/*
 * Fixes the whole-pixel and rounding rules of the player's layout, progress bar, stepping, overlay
 * frame and volume slider. The functions under test take plain numbers and rectangles, so no
 * window is needed and the tests share no state. Overlay positions exist in two forms: fractions
 * of the overlay in a SLIDE_RECT, and pixel frames that are 4 px larger on each side to make room
 * for the handles. Many expected values below are a picture edge moved by those 4 px.
 */
#include "player/PlayerGeometry.h"
#include "core/FrameSnap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PlayerGeometryTest_cpp {

using namespace vp;

namespace {
// Compares fractions with a tolerance, since they come from float divisions. The default of 1e-4
// is 0.04 px on an overlay 400 px wide, so a difference of one pixel still fails.
bool sameRect(const SLIDE_RECT& a, const SLIDE_RECT& b, float eps = 1e-4f) {
    return std::abs(a.Left - b.Left) < eps && std::abs(a.Top - b.Top) < eps &&
           std::abs(a.Right - b.Right) < eps && std::abs(a.Bottom - b.Bottom) < eps;
}
} // namespace

// ------------------------------------------------------------------ player rectangle

TEST(PlayerSize, EveryAspectInAWideAndATallArea) {
    // W and H are the area on offer, w and h the expected player. The width is tried first: 640
    // wide at 16:9 needs 360 in height and fits into 480, while 1000 wide would need 562 of only
    // 360, so the height decides and gives 640 × 360. The custom size matters only for aspect -1.
    struct Case {
        int aspect;
        QSize custom;
        int W, H, w, h;
        const char* label;
    } cases[] = {
        {0, {}, 640, 480, 640, 360, "16:9"},  // full width
        {0, {}, 1000, 360, 640, 360, "16:9"}, // too tall at full width: full height
        {1, {}, 640, 480, 270, 480, "9:16"},
        {2, {}, 640, 480, 640, 480, "4:3"},
        {2, {}, 800, 480, 640, 480, "4:3"},
        {3, {}, 640, 480, 480, 480, "1:1"},
        {4, {}, 640, 480, 360, 480, "3:4"},
        {5, {}, 600, 800, 600, 700, "6:7"},
        {9, {}, 640, 480, 640, 360, "16:9"}, // unknown values lay out 16:9
        {-1, {1000, 500}, 640, 480, 640, 320, "Original"},
        {-1, {500, 1000}, 640, 480, 240, 480, "Original"},
        {-1, {0, 720}, 640, 480, 640, 360, "16:9"}, // a zero side: shown 16:9
        {-1, {1280, 0}, 640, 480, 640, 360, "16:9"},
        {0, {}, 0, 0, 0, 0, "16:9"}, // no area: no size, no division
    };
    for (const Case& c : cases) {
        // The name for the original aspect is passed in and comes back as the label only when the
        // custom size is usable; with a zero side the label changes to 16:9 along with the layout.
        const PlayerSize s = PlayerSizeForAspect(c.aspect, c.custom, c.W, c.H, QStringLiteral("Original"));
        EXPECT_EQ(s.width, c.w) << c.aspect << " " << c.W << "x" << c.H;
        EXPECT_EQ(s.height, c.h) << c.aspect << " " << c.W << "x" << c.H;
        EXPECT_EQ(s.label, QString::fromLatin1(c.label)) << c.aspect;
    }
}

TEST(PlayerSize, CentredAndOnePixelDownInFullScreen) {
    // Half of the spare room goes on each side: (800 - 640) / 2 = 80. In full screen only y gets
    // the extra pixel, 60 + 1.
    EXPECT_EQ(PlayerPosition(800, 480, QSize(640, 480), false), QPoint(80, 0));
    EXPECT_EQ(PlayerPosition(640, 480, QSize(640, 360), false), QPoint(0, 60));
    EXPECT_EQ(PlayerPosition(640, 480, QSize(640, 360), true), QPoint(0, 61));
}

// ------------------------------------------------------------------ progress bar

TEST(Progress, FillIsClampedAndEmptyLengthGivesNothing) {
    // Both a project without length and a bar without width must give 0, since the first would
    // otherwise be a division by zero.
    EXPECT_EQ(ProgressFill(0, 0, 500), 0);
    EXPECT_EQ(ProgressFill(5, 10, 0), 0);
    EXPECT_EQ(ProgressFill(5'000'000, 10'000'000, 500), 250);
    EXPECT_EQ(ProgressFill(-1, 10, 500), 0);
    EXPECT_EQ(ProgressFill(20, 10, 500), 500);
    EXPECT_EQ(ProgressFill(1, 400, 2), 0);   // 0.005: rounds to 0
    EXPECT_EQ(ProgressFill(100, 400, 2), 0); // 0.5: halves to even
    EXPECT_EQ(ProgressFill(300, 400, 2), 2); // 1.5: halves to even
    // The thumb is centred on the end of the fill: 10 + 100 less half of its 20 px.
    EXPECT_EQ(ThumbLeft(10, 100, 20), 100);
}

TEST(Progress, PressOnTheBarCountsFrom20PxAboveTo2PxBelowTheTrack) {
    const QRect track(10, 30, 200, 4); // top 30, height 4
    EXPECT_TRUE(PressOnTrack({10, 10}, track));
    EXPECT_FALSE(PressOnTrack({10, 9}, track));
    // Both ends of the track count: x 210 is left plus width, one more than QRect::right()
    // returns, so QRect::contains would not give this result.
    EXPECT_TRUE(PressOnTrack({210, 36}, track));
    EXPECT_FALSE(PressOnTrack({210, 37}, track));
    EXPECT_FALSE(PressOnTrack({9, 30}, track));
    EXPECT_FALSE(PressOnTrack({211, 30}, track));
}

TEST(Progress, ClickMapsToTimeAndWhilePlayingToEngineTime) {
    // While not playing the speed of 2.0 is ignored and the result is a project time.
    EXPECT_EQ(SeekTimeForTrackX(250, 500, 10'000'001, false, 2.0), 5'000'000); // Round(5000000.5): even
    // While playing the engine runs on scaled times, so the middle of the project, 5 s, is divided
    // by the speed of 2 to give 2.5 s.
    EXPECT_EQ(SeekTimeForTrackX(250, 500, 10'000'000, true, 2.0), 2'500'000);
    EXPECT_EQ(SeekTimeForTrackX(250, 500, 10'000'000, true, 1.0), 5'000'000);
    EXPECT_EQ(SeekTimeForTrackX(600, 500, 10'000'000, false, 1.0), 10'000'000); // kept in the project
    EXPECT_EQ(SeekTimeForTrackX(-5, 500, 10'000'000, false, 1.0), 0);
    EXPECT_EQ(SeekTimeForTrackX(10, 0, 10'000'000, false, 1.0), 0);        // no track: no division
    EXPECT_EQ(SeekTimeForTrackX(10, 500, 10'000'000, true, 0.0), 200'000); // speed 0 counts as 1
}

TEST(Progress, AClickTakesTheFrameItsTimeBelongsTo) {
    const struct {
        // A time is turned into the nearest frame number and back. At 29.97 fps, 1 s is frame
        // 29.97, so frame 30 is taken, which starts at 1.001001 s. Near the end the nearest frame
        // can start too late: 7.99 s at 25 fps is frame 199.75, but frame 200 would start at 8 s,
        // past the project, so 199 at 7.96 s is the answer.
        int64_t t;
        double fps;
        int64_t total, want;
    } cases[] = {
        {3'990'000, 25, 8'000'000, 4'000'000},    // 3.99 s: frame 100, not 99
        {3'979'999, 25, 8'000'000, 3'960'000},    // nearer frame 99
        {3'980'000, 25, 8'000'000, 4'000'000},    // half-way: the later frame
        {1'000'000, 29.97, 8'000'000, 1'001'001}, // frame 30 of 29.97
        {7'999'000, 25, 7'990'000, 7'960'000},    // never past the project's end
        {1'234'567, 0, 8'000'000, 1'234'567},     // no rate: the time itself
        {0, 25, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapToFrame(c.t, c.fps, c.total), c.want) << c.t << " at " << c.fps;
}

TEST(Progress, ThumbDragPinsItsCentreToTheTrackEnds) {
    // Track from 10, 200 wide; thumb 20 wide, pressed at x 10 inside it.
    EXPECT_EQ(DragThumbLeft(15, 10, 50, 10, 200, 20), 55);
    // The thumb's left may lie half a thumb outside the track: 10 - 10 = 0 here and 10 + 200 - 10
    // = 200 below.
    EXPECT_EQ(DragThumbLeft(-500, 10, 50, 10, 200, 20), 0);  // centre on the left end
    EXPECT_EQ(DragThumbLeft(900, 10, 50, 10, 200, 20), 200); // centre on the right end
}

TEST(Times, SpeedConversionsRoundHalvesToEven) {
    // The exact values are 2.5 here, 3.5 in the next line and 1.5 in the one after, so rounding
    // halves up would fail only on this one.
    EXPECT_EQ(ToEngineTime(5, 2.0), 2);
    EXPECT_EQ(ToEngineTime(7, 2.0), 4);
    EXPECT_EQ(ToTimelineTime(3, 0.5), 2);
    EXPECT_EQ(ToTimelineTime(1234, 1.0), 1234);
    // A speed that is not positive cannot scale a time, so the time comes back unchanged.
    EXPECT_EQ(ToEngineTime(1234, -1.0), 1234);
}

TEST(Times, StepsStayInTheProjectAndInTheEditedItem) {
    // A second argument of 1 steps back and 0 steps forward. Here 0.4 s less 1 s would be negative
    // and is held at 0.
    EXPECT_EQ(StepTime(400'000, 1, 1'000'000, 5'000'000), 0);
    EXPECT_EQ(StepTime(4'500'000, 0, 1'000'000, 5'000'000), 5'000'000);
    EXPECT_EQ(StepTime(1'000'000, 0, 50'000, 5'000'000), 1'050'000);
    const int64_t lo = 1'000'000, hi = 2'000'000;
    // With limits given, the edited item bounds the step before the project does: 1.95 s + 1 s
    // stops at 2 s although the project lasts 5 s.
    EXPECT_EQ(StepTime(1'950'000, 0, 1'000'000, 5'000'000, &lo, &hi), 2'000'000);
    EXPECT_EQ(StepTime(1'050'000, 1, 1'000'000, 5'000'000, &lo, &hi), 1'000'000);
}

TEST(EditPoints, PreviousAndNextAcrossRows) {
    const RowSpans rows = {
        {{0, 2'000'000}, {2'000'000, 5'000'000}},
        {{1'000'000, 1'500'000}, {3'000'000, 4'000'000}},
        {},
    };
    EXPECT_EQ(SearchPreEditPos(rows, 0), 0);
    EXPECT_EQ(SearchPreEditPos(rows, 1'600'000), 1'500'000);
    EXPECT_EQ(SearchPreEditPos(rows, 3'500'000), 3'000'000);
    // An edge at the current time does not count, otherwise repeated jumps would never leave it.
    // From 2 s the search goes on to 1.5 s, the end of an item in the other row.
    EXPECT_EQ(SearchPreEditPos(rows, 2'000'000), 1'500'000);
    EXPECT_EQ(SearchNextEditPos(rows, 0, 5'000'000), 1'000'000);
    EXPECT_EQ(SearchNextEditPos(rows, 1'500'000, 5'000'000), 2'000'000);
    EXPECT_EQ(SearchNextEditPos(rows, 4'000'000, 5'000'000), 5'000'000);
    EXPECT_EQ(SearchNextEditPos(rows, 5'000'000, 5'000'000), 5'000'000); // past the last: the end
    // With no edges at all the end comes back as given, even though it lies before the current
    // time.
    EXPECT_EQ(SearchNextEditPos({}, 100, 7), 7);
}

// ------------------------------------------------------------------ turned rectangles

TEST(Turning, PointsTurnClockwiseWithYDown) {
    QPoint p;
    // The arguments are the angle, the result, the point and then the centre. With y pointing
    // down, (10, 0) turned to (0, 10) goes from the right of the centre to below it, which is
    // clockwise on the screen.
    RotatePointAboutCenter(90, p, 10, 0, 0, 0);
    EXPECT_EQ(p, QPoint(0, 10));
    RotatePointAboutCenter(-90, p, 10, 0, 0, 0);
    EXPECT_EQ(p, QPoint(0, -10));
    RotatePointAboutCenter(180, p, 15, 5, 10, 5);
    EXPECT_EQ(p, QPoint(5, 5));
    RotatePointAboutCenter(0, p, 3, 4, 100, 100);
    EXPECT_EQ(p, QPoint(3, 4));
}

TEST(Turning, BoundingBoxOfTurnedRectangles) {
    // A quarter turn swaps the sides. The comparison allows a small error because the sine and
    // cosine of such angles are not exact in floating point.
    QSizeF s = GetRotatedRectSize(90, 40, 20);
    EXPECT_NEAR(s.width(), 20, 1e-3);
    EXPECT_NEAR(s.height(), 40, 1e-3);
    s = GetRotatedRectSize(45, 10, 10);
    EXPECT_NEAR(s.width(), 14.1421, 1e-3);
    s = GetRotatedRectSize(0, 0, 0);
    EXPECT_EQ(s.width(), 0);
}

TEST(Turning, PosWithAngleRespectsThePlayerAspect) {
    // A square picture on a 200 × 100 player: 0.25 × 0.5 of it is 50 × 50 pixels.
    const SLIDE_RECT rc{0.25f, 0.25f, 0.5f, 0.75f};
    EXPECT_TRUE(sameRect(GetPosWithAngle(rc, 0, 200, 100), rc));
    EXPECT_TRUE(sameRect(GetPosWithAngle(rc, 90, 200, 100), rc)); // a square turned a quarter is itself
    // The turn has to be made in pixels. This box is centred at (50, 50); turned it is 50 × 100
    // px, so x runs from 25 to 75 of 200, or 0.125 to 0.375, and y over the full height. Swapping
    // the fractions themselves would distort it.
    const SLIDE_RECT wide{0.0f, 0.25f, 0.5f, 0.75f};              // 100 × 50 pixels
    EXPECT_TRUE(sameRect(GetPosWithAngle(wide, 90, 200, 100), SLIDE_RECT{0.125f, 0.0f, 0.375f, 1.0f}));
    EXPECT_TRUE(sameRect(GetPosWithAngle(wide, 90, 0, 100), wide)); // no player: unchanged
}

// ------------------------------------------------------------------ frame ↔ fractions

TEST(Frame, FractionsToBoundsAndBack) {
    const QRect f = FrameFromSlide(SLIDE_RECT{0.25f, 0.5f, 0.75f, 1.0f}, 400, 200);
    // The picture is 200 × 100 at (100, 100); 4 px on each side make 96 and 208 × 108.
    EXPECT_EQ(f, QRect(96, 96, 208, 108));
    EXPECT_TRUE(sameRect(SlideFromFrame(f, 400, 200), SLIDE_RECT{0.25f, 0.5f, 0.75f, 1.0f}));
    // Right 0: as wide as the overlay plus the handles.
    EXPECT_EQ(FrameFromSlide(SLIDE_RECT{0, 0, 0, 0}, 400, 200), QRect(-4, -4, 408, 208));
    // Round trips over a grid of pixel rectangles.
    for (int l = -20; l <= 300; l += 37)
        for (int w = 0; w <= 200; w += 23) {
            // The picture is w × 50 at (l, 10), grown by the handle margin. The left, top and
            // bottom edges of the grid stay clear of the border zone, where an edge is read as
            // exactly 0 or 1 and the exact pixel is lost.
            const QRect frame(l - 4, 10 - 4, w + 8, 50 + 8);
            const SLIDE_RECT rc = SlideFromFrame(frame, 400, 200);
            if (rc.Right == 0)
                continue; // a zero right edge means "the full width"
            EXPECT_EQ(FrameFromSlide(rc, 400, 200), frame) << l << " " << w;
        }
}

TEST(Frame, EdgesNearTheBorderReadAsExactlyZeroOrOne) {
    const SLIDE_RECT r = SlideFromFrame(QRect(1 - 4, 0 - 4, 398 + 8, 199 + 8), 400, 200);
    EXPECT_EQ(r.Left, 0.0f);  // 0.0025
    EXPECT_EQ(r.Right, 1.0f); // 0.9975
    EXPECT_EQ(r.Top, 0.0f);
    EXPECT_EQ(r.Bottom, 1.0f); // 0.995
    // The zone is narrower than 0.01: a left edge 4 px into 400 is kept as it is, and so is the
    // right edge at 394 / 400 = 0.985.
    const SLIDE_RECT far = SlideFromFrame(QRect(4 - 4, 2 - 4, 390 + 8, 100 + 8), 400, 200);
    EXPECT_FLOAT_EQ(far.Left, 0.01f);
    EXPECT_FLOAT_EQ(far.Right, 0.985f);
}

TEST(Frame, AnOverlayWithoutAreaNeverDivides) {
    const SLIDE_RECT r = SlideFromFrame(QRect(-4, -4, 8, 8), 0, 0);
    EXPECT_EQ(r.Left, 0.0f);
    EXPECT_EQ(r.Right, 0.0f);
    const SLIDE_RECT t = StraightSlideOfTurnedFrame(QRect(0, 0, 10, 10), 5, 5, 0, 0);
    EXPECT_EQ(t.Right, 0.0f);
}

TEST(Frame, TurnedFrameReadsBackItsTrueCorners) {
    // A 200 × 40 picture centred at (50, 100) on a 400 × 200 overlay, turned 90 degrees: its box
    // reaches left of the overlay, where the painted corners are clamped to x 4.
    const SLIDE_RECT straight{(50 - 100) / 400.0f, 80 / 200.0f, 150 / 400.0f, 120 / 200.0f};
    // A quarter turn makes the box 40 × 200 around the same centre, (50, 100).
    const SLIDE_RECT box = GetPosWithAngle(straight, 90, 400, 200);
    const QRect frame = FrameFromSlide(box, 400, 200);
    // The box alone does not tell the picture's size, so the unturned 200 × 40 is passed along;
    // put around the centre of the frame it gives the straight rectangle. The tolerance of 0.003
    // below is 1.2 px across, room for whole-pixel rounding.
    const SLIDE_RECT back = StraightSlideOfTurnedFrame(frame, 200, 40, 400, 200);
    EXPECT_TRUE(sameRect(back, straight, 0.003f));
    const QList<QPoint> painted = TurnedCorners(frame, 90, 200, 40);
    for (const QPoint& p : painted)
        EXPECT_GE(p.x(), 4); // only the painting is clamped
}

// ------------------------------------------------------------------ hit tests

TEST(HitTest, HandlesOfAStraightFrameInOrder) {
    // The handles are 8 px squares. The middle ones start at 100 / 2 - 4 = 46 and 60 / 2 - 4 = 26,
    // the far ones at 100 - 8 = 92 and 60 - 8 = 52. Between the handles the border only moves the
    // frame, and x = 100 is already outside.
    const int W = 100, H = 60;
    struct Case {
        int x, y, code;
    } cases[] = {
        {0, 0, HT_TOPLEFT},  {7, 7, HT_TOPLEFT},     {8, 8, HT_CLIENT},        {46, 0, HT_TOP},
        {53, 7, HT_TOP},     {46, 52, HT_BOTTOM},    {92, 0, HT_TOPRIGHT},     {0, 26, HT_LEFT},
        {92, 26, HT_RIGHT},  {0, 52, HT_BOTTOMLEFT}, {92, 52, HT_BOTTOMRIGHT}, {99, 59, HT_BOTTOMRIGHT},
        {50, 30, HT_CLIENT}, {100, 30, HT_NOWHERE},  {-1, 0, HT_NOWHERE},      {30, 0, HT_CLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestHandles(c.x, c.y, W, H, true), c.code) << c.x << "," << c.y;
    EXPECT_EQ(HitTestHandles(0, 0, W, H, false), HT_CLIENT); // a fixed-size frame only moves
    EXPECT_EQ(HitTestHandles(0, 0, 0, 0, true), HT_NOWHERE);
}

TEST(HitTest, BandsOfATurnedFrame) {
    const int W = 100, H = 60;
    EXPECT_EQ(HitTestEdges(0, 0, W, H, true), HT_TOP); // the top band wins at the corner
    EXPECT_EQ(HitTestEdges(95, 30, W, H, true), HT_RIGHT);
    EXPECT_EQ(HitTestEdges(3, 30, W, H, true), HT_LEFT);
    EXPECT_EQ(HitTestEdges(50, 55, W, H, true), HT_BOTTOM);
    // This point lies in the right and the bottom band, and the right one wins. The order of the
    // checks decides which side a corner of a turned frame drags.
    EXPECT_EQ(HitTestEdges(95, 59, W, H, true), HT_RIGHT);
    EXPECT_EQ(HitTestEdges(50, 30, W, H, true), HT_CLIENT);
    EXPECT_EQ(HitTestEdges(50, 60, W, H, true), HT_NOWHERE);
    EXPECT_EQ(HitTestEdges(95, 30, W, H, false), HT_CLIENT);
    // With the second argument true a resize band keeps the plain arrow; the directional cursors
    // are for false.
    EXPECT_EQ(CursorForMoveType(HT_RIGHT, true), int(Qt::ArrowCursor));
    EXPECT_EQ(CursorForMoveType(HT_RIGHT, false), int(Qt::SizeHorCursor));
    EXPECT_EQ(CursorForMoveType(HT_TOPLEFT, false), int(Qt::SizeFDiagCursor));
}

// ------------------------------------------------------------------ drags

TEST(Drag, FreeTable) {
    // Drags work on the rectangle as pressed plus the whole mouse movement, not on the last
    // result, so limits met on the way leave no error behind.
    const TRect p{100, 100, 200, 160};
    struct Case {
        int code, dx, dy;
        TRect out;
    } cases[] = {
        {HT_CLIENT, 10, -5, {110, 95, 210, 155}},       {HT_LEFT, 30, 0, {130, 100, 200, 160}},
        {HT_LEFT, 500, 0, {192, 100, 200, 160}}, // never below 8 px (inner 0)
        {HT_RIGHT, -500, 0, {100, 100, 108, 160}},      {HT_TOP, 0, 500, {100, 152, 200, 160}},
        {HT_BOTTOM, 0, 20, {100, 100, 200, 180}},       {HT_TOPLEFT, -10, -10, {90, 90, 200, 160}},
        {HT_TOPRIGHT, 10, -10, {100, 90, 210, 160}},    {HT_BOTTOMLEFT, -10, 10, {90, 100, 200, 170}},
        {HT_BOTTOMRIGHT, 10, 10, {100, 100, 210, 170}},
    };
    for (const Case& c : cases) {
        TRect r;
        // A ratio of -1 means free: only the sides named by the code move. At the limit the
        // opposite side stays put, so a left edge dragged 500 px right stops at 200 - 8 = 192.
        ASSERT_TRUE(DragRect(c.code, p, c.dx, c.dy, 640, 360, -1.0f, r)) << c.code;
        EXPECT_EQ(r, c.out) << c.code;
    }
    TRect r;
    // False tells the caller that the code is not a drag.
    EXPECT_FALSE(DragRect(HT_NOWHERE, p, 1, 1, 640, 360, -1.0f, r));
}

TEST(Drag, MovesStayPartlyOnTheOverlay) {
    const TRect p{0, 0, 100, 60}; // width 100, height 60
    TRect r;
    DragRect(HT_CLIENT, p, -101, 0, 640, 360, -1.0f, r);
    EXPECT_EQ(r.Left, -96); // below -Width: -Width + 4
    DragRect(HT_CLIENT, p, -100, 0, 640, 360, -1.0f, r);
    EXPECT_EQ(r.Left, -100); // exactly -Width stays
    // Left and top reach or pass the far edges here, and each is brought back to 4 px before its
    // edge, 640 - 4 and 360 - 4. The size must not change while moving.
    DragRect(HT_CLIENT, p, 640, 400, 640, 360, -1.0f, r);
    EXPECT_EQ(r.Left, 636);
    EXPECT_EQ(r.Top, 356);
    EXPECT_EQ(r.Right - r.Left, 100);
}

TEST(Drag, LockedRatioKeepsInnerWidthOverHeight) {
    const TRect p{100, 100, 208, 158}; // inner 100 × 50, ratio 2
    for (int code :
         {HT_LEFT, HT_RIGHT, HT_TOP, HT_BOTTOM, HT_TOPLEFT, HT_TOPRIGHT, HT_BOTTOMLEFT, HT_BOTTOMRIGHT}) {
        TRect r;
        ASSERT_TRUE(DragRect(code, p, 20, 20, 640, 360, 2.0f, r));
        // The ratio belongs to the picture, so the handle margin comes off first. The pressed
        // frame itself is 108 / 58, about 1.86, which would miss the tolerance.
        const int iw = r.Right - r.Left - kHandle, ih = r.Bottom - r.Top - kHandle;
        EXPECT_NEAR(double(iw) / ih, 2.0, 0.05) << code << " " << iw << "x" << ih;
    }
    // A corner drag that would leave the overlay at the bottom is held there, ratio kept.
    TRect r;
    // Unlimited, the inner width of 500 would need a height of 250 and put the bottom at 358. The
    // overlay's 200 leaves 200 - 100 - 8 = 92 px of inner height, hence a width of about 184 at
    // most.
    ASSERT_TRUE(DragRect(HT_BOTTOMRIGHT, TRect{100, 100, 208, 158}, 400, 0, 640, 200, 2.0f, r));
    EXPECT_LE(r.Bottom, 200);
    EXPECT_NEAR(double(r.Right - r.Left - 8) / (r.Bottom - r.Top - 8), 2.0, 0.05);
}

// ------------------------------------------------------------------ snapping

TEST(Snap, EightSnapsNineDoesNot) {
    // Inner rectangle 100 × 50 moved near the left edge: 8 px away snaps, 9 does not.
    TRect r = CheckIsAlignment(TRect{8 - 4, 100, 108 + 4, 158}, HT_CLIENT, 640, 360);
    // The picture's edge lands on 0, which puts the frame's own edge at -4.
    EXPECT_EQ(r.Left, -4);
    EXPECT_EQ(r.Right - r.Left, 108);
    r = CheckIsAlignment(TRect{9 - 4, 100, 109 + 4, 158}, HT_CLIENT, 640, 360);
    EXPECT_EQ(r.Left, 5);
    // Centre line across: centre at 320 ± 8.
    r = CheckIsAlignment(TRect{278 - 4, 100, 378 + 4, 158}, HT_CLIENT, 640, 360); // centre 328
    // The centre moves from 328 to 320, so the inner left goes from 278 to 270.
    EXPECT_EQ(r.Left + 4, 270);
    r = CheckIsAlignment(TRect{279 - 4, 100, 379 + 4, 158}, HT_CLIENT, 640, 360); // centre 329
    EXPECT_EQ(r.Left + 4, 279);
    // Right edge and bottom edge.
    r = CheckIsAlignment(TRect{535 - 4, 305 - 4, 635 + 4, 355 + 4}, HT_CLIENT, 640, 360);
    // The two axes snap independently: in one call the right edge goes from 635 to 640 and the
    // bottom from 355 to 360.
    EXPECT_EQ(r.Right - 4, 640);
    EXPECT_EQ(r.Bottom - 4, 360);
}

TEST(Snap, ResizingKeepsTheInnerRatioMovingKeepsTheSize) {
    // Right edge pulled to 6 px from the overlay's right: snaps, and the height follows k = 2.
    TRect r = CheckIsAlignment(TRect{434 - 4, 100 - 4, 634 + 4, 200 + 4}, HT_RIGHT, 640, 360);
    // The inner width grows from 200 to 206, so the height has to grow from 100 to 103.
    EXPECT_EQ(r.Right - 4, 640);
    EXPECT_NEAR(double(r.Right - r.Left - 8) / (r.Bottom - r.Top - 8), 2.0, 0.03);
    // An inner rectangle without area snaps without dividing.
    r = CheckIsAlignment(TRect{2 - 4, 2 - 4, 2 + 4, 2 + 4}, HT_BOTTOMRIGHT, 640, 360);
    EXPECT_EQ(r.Left, -4);
    EXPECT_EQ(r.Top, -4);
    // A text window (no handles) snaps its own edges.
    r = CheckIsAlignment(TRect{5, 5, 105, 55}, HT_CLIENT, 640, 360, 0);
    // The last argument replaces the handle margin. With 0 the outer edges themselves go to the
    // overlay's corner and the 100 × 50 size is kept.
    EXPECT_EQ(r, (TRect{0, 0, 100, 50}));
}

TEST(ResizeTurned, BandsKeepTheRatioAndAMinimumSide) {
    const TRect p{100, 100, 300, 200}; // 200 × 100, k = 2
    TRect r;
    ASSERT_TRUE(ResizeRotated(HT_RIGHT, p, 100, 0, r));
    // The pulled side sets the new size and the other follows the ratio: 200 + 100 = 300 wide, so
    // 300 / 2 = 150 high.
    EXPECT_EQ(r.Right - r.Left, 300);
    EXPECT_EQ(r.Bottom - r.Top, 150);
    EXPECT_EQ(r.Left + (r.Right - r.Left) / 2, 200);   // centred on the pressed rectangle
    ASSERT_TRUE(ResizeRotated(HT_LEFT, p, 195, 0, r)); // the dragged side 5 px: computed as for 16
    EXPECT_EQ(r.Bottom - r.Top, 8);
    ASSERT_TRUE(ResizeRotated(HT_BOTTOM, p, 0, -500, r));
    // The height would be negative and is taken as 16, so the width is 16 × 2 = 32.
    EXPECT_EQ(r.Right - r.Left, 32);
    // A turned frame is resized by its four bands only, so corner codes are refused.
    EXPECT_FALSE(ResizeRotated(HT_TOPLEFT, p, 1, 1, r));
    ASSERT_TRUE(ResizeRotated(HT_TOP, TRect{5, 5, 5, 5}, 0, -10, r)); // no area pressed: no division
    // Without an area there is no ratio to follow, and the plain dragged height of 10 comes out,
    // even though it is below the 16 used above.
    EXPECT_EQ(r.Bottom - r.Top, 10);
}

// ------------------------------------------------------------------ overlay window rules

TEST(Overlay, RatioToKeep) {
    // An all-zero crop stands for the whole picture.
    const SLIDE_RECT none{0, 0, 0, 0};
    EXPECT_FLOAT_EQ(OverlayKeepRatio(0, false, 1920, 1080, none, 0), 1920.0f / 1080.0f);
    // A quarter turn swaps the sides the user sees, so the ratio is turned over as well.
    EXPECT_FLOAT_EQ(OverlayKeepRatio(0, false, 1920, 1080, none, 90), 1080.0f / 1920.0f);
    EXPECT_FLOAT_EQ(OverlayKeepRatio(0, false, 1920, 1080, SLIDE_RECT{0, 0, 0.5f, 1}, 0), 960.0f / 1080.0f);
    // The result of -1 is the value DragRect takes as a free ratio. Kind 0 keeps its ratio with
    // the flag on or off, kind 6 only with it on, and kind 1 stays free even then.
    EXPECT_FLOAT_EQ(OverlayKeepRatio(6, false, 1920, 1080, none, 0), -1.0f);
    EXPECT_FLOAT_EQ(OverlayKeepRatio(6, true, 1920, 1080, none, 270), 1080.0f / 1920.0f);
    EXPECT_FLOAT_EQ(OverlayKeepRatio(10, true, 100, 100, none, 0), 1.0f);
    EXPECT_FLOAT_EQ(OverlayKeepRatio(0, true, 0, 1080, none, 0), -1.0f); // a medium without a size
    EXPECT_FLOAT_EQ(OverlayKeepRatio(0, true, 1920, 0, none, 0), -1.0f);
    EXPECT_FLOAT_EQ(OverlayKeepRatio(1, true, 1920, 1080, none, 0), -1.0f);
}

TEST(Overlay, RotateHandleSits30PxBelowThePicture) {
    const QRect frame(96, 46, 208, 108); // picture 200 × 100 at (100, 50): centre (200, 100)
    // From the centre it is half the picture's height plus 30, so 50 + 30 = 80 px straight down.
    // Turned by 90 degrees the same 80 px point left, giving x = 120.
    EXPECT_EQ(RotateHandleCentre(frame, 100, 0), QPoint(200, 180));
    EXPECT_EQ(RotateHandleCentre(frame, 100, 90), QPoint(120, 100));
}

TEST(Overlay, RotationSignTable) {
    const QPoint D(100, 100);
    // The sign of a turn depends on the direction of the mouse and on the angle already reached.
    // At 100 raising the mouse adds, but at 300 the sense is reversed: level with D still adds and
    // one pixel higher subtracts. At 0 and 330 moving left adds, at 200 moving right. At 250 only
    // a move both up and left subtracts among the cases here.
    struct Case {
        int b;
        QPoint P;
        bool positive;
    } cases[] = {
        {0, {90, 90}, true},    {0, {110, 90}, false},   {45, {100, 100}, true}, {100, {150, 90}, true},
        {100, {50, 100}, true}, {100, {50, 110}, false}, // raised or level adds
        {200, {110, 50}, true}, {200, {90, 50}, false},  // right adds, left subtracts
        {250, {90, 110}, true}, {250, {110, 90}, true},  {250, {90, 90}, false}, {300, {0, 100}, true},
        {300, {0, 99}, false},  {330, {100, 0}, true},   {330, {101, 0}, false}, {-5, {0, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotateSignPositive(c.b, D, c.P), c.positive) << c.b << " " << c.P.x() << "," << c.P.y();
    // Sums wrap into 0 to 359 in both directions: 370 becomes 10 and -10 becomes 350.
    EXPECT_EQ(AddAngle(350, 20), 10);
    EXPECT_EQ(AddAngle(10, -20), 350);
    EXPECT_EQ(AddAngle(0, 0), 0);
    EXPECT_EQ(HandleAngle(QPoint(10, 0), QPoint(0, 10), QPoint(0, 0)), 90);
    // A point on the centre has no direction, so no angle can be computed and 0 is the agreed
    // answer.
    EXPECT_EQ(HandleAngle(QPoint(0, 0), QPoint(0, 10), QPoint(0, 0)), 0); // on the centre: defined
}

TEST(Overlay, AlignmentLines) {
    // Overlay 400 × 200; inner rectangle 100 × 50.
    auto frame = [](int l, int t) { return QRect(l - 4, t - 4, 108, 58); };
    AlignmentLines a = AlignmentFor(frame(150, 75), 400, 200); // exactly centred
    EXPECT_TRUE(a.v);
    EXPECT_TRUE(a.h);
    EXPECT_FALSE(a.top || a.left || a.right || a.bottom);
    // An edge on the centre line lights it just as the picture's own centre does: here the inner
    // left is 200 while the centre is at 250.
    a = AlignmentFor(frame(200, 0), 400, 200); // left edge on the centre line, top on the edge
    EXPECT_TRUE(a.v);
    EXPECT_TRUE(a.top);
    EXPECT_FALSE(a.left);
    a = AlignmentFor(frame(0, 150), 400, 200); // left and bottom edges
    EXPECT_TRUE(a.left);
    EXPECT_TRUE(a.bottom);
    EXPECT_FALSE(a.v || a.h);
    // The inner rectangle runs from 300 to 400 and from 100 to 150, so it touches the right edge
    // but ends 50 px above the bottom.
    a = AlignmentFor(frame(300, 100), 400, 200); // right edge; top on the centre line
    EXPECT_TRUE(a.right);
    EXPECT_TRUE(a.h);
    EXPECT_FALSE(a.bottom);
}

TEST(Overlay, ArrowNudges) {
    const QRect f(10, 10, 50, 30);
    // Codes 0x25 to 0x28 move the frame by one pixel left, up, right and down. Another code, such
    // as 0x41 below, leaves it alone.
    EXPECT_EQ(NudgeFrame(f, 0x25, 400, 200).topLeft(), QPoint(9, 10));
    EXPECT_EQ(NudgeFrame(f, 0x27, 400, 200).topLeft(), QPoint(11, 10));
    EXPECT_EQ(NudgeFrame(f, 0x26, 400, 200).topLeft(), QPoint(10, 9));
    EXPECT_EQ(NudgeFrame(f, 0x28, 400, 200).topLeft(), QPoint(10, 11));
    EXPECT_EQ(NudgeFrame(f, 0x41, 400, 200), f);
    // One more pixel would put the frame at -51, completely off the overlay, so it is set back to
    // -50 + 2. At the far side 399 + 1 reaches the width and becomes 400 - 2. Mouse drags use 4 px
    // instead.
    EXPECT_EQ(NudgeFrame(QRect(-50, 0, 50, 30), 0x25, 400, 200).x(), -48);
    EXPECT_EQ(NudgeFrame(QRect(399, 0, 50, 30), 0x27, 400, 200).x(), 398);
    EXPECT_EQ(NudgeFrame(QRect(0, 199, 50, 30), 0x28, 400, 200).y(), 198);
}

// ------------------------------------------------------------------ volume

TEST(Volume, ThumbAndValue) {
    VolumeTrack t; // top 0, height 150, thumb 20
    t.top = 10;
    // Full volume is at the top. The thumb's centre sits on the track, so its top is half a thumb,
    // 10 px, above that point.
    EXPECT_EQ(ThumbForVolume(t, 100), 10 - 10);
    EXPECT_EQ(ThumbForVolume(t, 0), 10 + 150 - 10);
    EXPECT_EQ(VolumeForThumb(t, ThumbForVolume(t, 100)), 100);
    EXPECT_EQ(VolumeForThumb(t, ThumbForVolume(t, 0)), 0);
    // One step of volume is 1.5 px, so the exact place for 37 is 94.5. Rounded to a whole pixel it
    // reads as about 37.3 or 36.7, close enough to come back as 37.
    EXPECT_EQ(VolumeForThumb(t, ThumbForVolume(t, 37)), 37);
    EXPECT_EQ(ClampVolumeThumb(t, -100), 0);   // centre stops at the top end
    EXPECT_EQ(ClampVolumeThumb(t, 1000), 150); // and at the bottom end
    VolumeTrack flat;
    flat.height = 0;
    // A track without height has no range to divide by, and gives 0.
    EXPECT_EQ(VolumeForThumb(flat, 5), 0);
}

TEST(Overlay, FrameOnTheKeyFrameTabBecomesScaleAndOffset) {
    // A scale of 10000 is the base's own size, and the offsets are the distance between the two
    // centres, not between the left edges. In the first row the widths 0.25 / 0.5 give 5000, and
    // the centres 0.6 and 0.5 an offset of 0.1.
    struct Row {
        SLIDE_RECT f, base;
        int32_t scale;
        double left, top;
    };
    const Row rows[] = {
        {{0.475f, 0.375f, 0.725f, 0.625f}, {0.25f, 0.25f, 0.75f, 0.75f}, 5000, 0.1, 0.0},
        {{0.0f, 0.0f, 1.0f, 1.0f}, {0.25f, 0.25f, 0.75f, 0.75f}, 20000, 0.0, 0.0},
        {{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.1f, 0.3f, 0.3f}, 10000, 0.0, 0.1},
        {{0.2f, 0.2f, 0.4f, 0.4f}, {0.5f, 0.5f, 0.5f, 0.5f}, 7777, -0.2, -0.2}, // base without width
    };
    for (const Row& r : rows) {
        // The start values show what gets written: a base without width leaves the scale at 7777,
        // as no quotient exists, while the offsets are still replaced.
        int32_t scale = 7777;
        double left = 9, top = 9;
        ApplyFrameToKeyFrame(r.f, r.base, scale, left, top);
        EXPECT_EQ(scale, r.scale);
        EXPECT_NEAR(left, r.left, 1e-6);
        EXPECT_NEAR(top, r.top, 1e-6);
    }
}

} // namespace PlayerGeometryTest_cpp
