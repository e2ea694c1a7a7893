#include "timeline/EditMath.h"

#include "core/FrameSnap.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace EditMathTest_cpp {

using namespace tl;

TEST(Snapping, PlayHeadFirstThenOwnRowThenOtherRowsThenKeyframes) {
    const QVector<SnapItem> own = {{100, 200, {}}, {300, 400, {}}};
    const QVector<QVector<SnapItem>> others = {{{500, 600, {30}}}};
    // The play head wins over an equally near item edge.
    EXPECT_EQ(snapPosition(203, 0, 8, 205, own, others).pos, 205);
    // Own row: right edge before left edge.
    EXPECT_EQ(snapPosition(205, 0, 8, std::nullopt, own, others).pos, 200);
    const SnapResult right = snapPosition(250, 45, 8, std::nullopt, own, others); // right edge 295 near 300
    EXPECT_EQ(right.pos, 255);
    EXPECT_FALSE(right.closeToLeft);
    // Other rows, then a keyframe mark (500 + 30).
    EXPECT_EQ(snapPosition(497, 0, 8, std::nullopt, {}, others).pos, 500);
    EXPECT_EQ(snapPosition(534, 0, 8, std::nullopt, {}, others).pos, 530);
    // Outside the distance nothing moves; the distance is inclusive.
    EXPECT_FALSE(snapPosition(709, 0, 8, std::nullopt, own, others).snapped);
    EXPECT_EQ(snapPosition(608, 0, 8, std::nullopt, own, others).pos, 600);
    EXPECT_EQ(snapPosition(609, 0, 8, std::nullopt, own, others).pos, 609);
    // The knob's smaller distance: 5 px away stays.
    EXPECT_EQ(snapPosition(495, 0, 4, std::nullopt, {}, others).pos, 495);
}

TEST(TrimMaths, SourceSpeedNeighboursAndShortestLength) {
    struct Case {
        const char* what;
        TrimInput in;
        TrimResult out;
    };
    auto in = [](bool left, int64_t edge) {
        TrimInput t;
        t.leftEdge = left;
        t.start = 10'000'000;
        t.end = 14'000'000;
        t.startCut = 2'000'000;
        t.endCut = 6'000'000;
        t.total = 8'000'000;
        t.hasSource = true;
        t.newEdge = edge;
        return t;
    };
    TrimInput fast = in(false, 20'000'000);
    fast.speed = 2; // 4 s of timeline use 8 s of source
    TrimInput fastLeft = in(true, 0);
    fastLeft.speed = 2;
    TrimInput picture = in(false, 30'000'000);
    picture.hasSource = false;
    TrimInput blocked = in(true, 5'000'000);
    blocked.minStart = 9'000'000;
    TrimInput blockedRight = in(false, 20'000'000);
    blockedRight.maxEnd = 15'000'000;
    TrimInput tiny = in(false, 10'000'010);
    TrimInput mainRow = in(true, 11'000'000);
    mainRow.keepStart = true;
    // A clip over the video: a left trim moves its cut's start as anywhere, and its source's
    // length does not hold the right edge.
    TrimInput overLeft = in(true, 11'000'000);
    overLeft.uncapped = true;
    TrimInput overRight = in(false, 20'000'000);
    overRight.uncapped = true;
    const Case cases[] = {
        {"right, shorter", in(false, 13'000'000), {10'000'000, 13'000'000, 2'000'000, 5'000'000}},
        {"right, held by the source end",
         in(false, 20'000'000),
         {10'000'000, 16'000'000, 2'000'000, 8'000'000}},
        {"left, held by the source start", in(true, 0), {8'000'000, 14'000'000, 0, 6'000'000}},
        {"right at speed 2", fast, {10'000'000, 13'000'000, 2'000'000, 8'000'000}},
        {"left at speed 2", fastLeft, {11'000'000, 14'000'000, 0, 6'000'000}},
        {"picture: no source limit", picture, {10'000'000, 30'000'000, 2'000'000, 22'000'000}},
        {"left, held by the neighbour", blocked, {9'000'000, 14'000'000, 1'000'000, 6'000'000}},
        {"right, held by the neighbour", blockedRight, {10'000'000, 15'000'000, 2'000'000, 7'000'000}},
        {"never shorter than 0.1 s", tiny, {10'000'000, 10'100'000, 2'000'000, 2'100'000}},
        {"main row keeps its start", mainRow, {10'000'000, 13'000'000, 3'000'000, 6'000'000}},
        {"over the video, left", overLeft, {11'000'000, 14'000'000, 3'000'000, 6'000'000}},
        {"over the video, right past the source", overRight, {10'000'000, 20'000'000, 2'000'000, 12'000'000}},
    };
    for (const Case& c : cases) {
        const TrimResult r = trimTimes(c.in);
        EXPECT_EQ(r.start, c.out.start) << c.what;
        EXPECT_EQ(r.end, c.out.end) << c.what;
        EXPECT_EQ(r.startCut, c.out.startCut) << c.what;
        EXPECT_EQ(r.endCut, c.out.endCut) << c.what;
    }
}

// With a frame rate the moved edge lands on that grid (the one SnapToFrame defines), at the
// nearest frame, or one frame back towards the held edge where the nearest passes the source's
// end or a neighbour; the held edge stays where it was.
TEST(TrimMaths, TheMovedEdgeLandsOnTheFrameGrid) {
    // The held edges on the grid (10 s and 14 s are not frames of 29.97).
    auto in = [](bool left, int64_t edge, double fps) {
        TrimInput t;
        t.leftEdge = left;
        t.start = SnapToFrame(10'000'000, fps, -1);
        t.end = SnapToFrame(14'000'000, fps, -1);
        t.startCut = 2'000'000;
        t.endCut = 6'000'000;
        t.total = 8'000'000;
        t.hasSource = true;
        t.newEdge = edge;
        t.fps = fps;
        return t;
    };
    struct Case {
        const char* what;
        TrimInput in;
        int64_t want; // the moved edge
    };
    std::vector<Case> cases;
    for (const double fps : {24.0, 25.0, 30.0, 60.0, 29.97}) {
        TrimInput photo = in(false, 18'995'098, fps);
        photo.hasSource = false;
        photo.keepStart = true;
        TrimInput mainLeft = in(true, 10'531'863, fps); // the main track keeps the start: the end moves
        mainLeft.keepStart = true;
        TrimInput pastSource = in(false, 20'000'000, fps);
        pastSource.total = 8'030'000; // the source ends 30 ms after a frame of 30
        TrimInput neighbourLeft = in(true, 5'000'000, fps);
        neighbourLeft.minStart = 9'012'345;
        TrimInput neighbourRight = in(false, 20'000'000, fps);
        neighbourRight.maxEnd = 15'987'654;
        const int64_t step = std::llround(1e6 / fps);
        const int64_t n = SnapToFrame(16'030'000, fps, -1);
        cases.push_back({"right, shortened", in(false, 11'372'549, fps), SnapToFrame(11'372'549, fps, -1)});
        cases.push_back({"photo lengthened", photo, SnapToFrame(18'995'098, fps, -1)});
        cases.push_back({"left", in(true, 10'868'137, fps), SnapToFrame(10'868'137, fps, -1)});
        cases.push_back(
            {"main track, left", mainLeft, SnapToFrame(mainLeft.start + mainLeft.end - 10'531'863, fps, -1)});
        cases.push_back(
            {"held by the source end", pastSource, n > 16'030'000 ? SnapToFrame(n - step, fps, -1) : n});
        cases.push_back({"held by the left neighbour", neighbourLeft,
                         SnapToFrame(9'012'345, fps, -1) < 9'012'345 ? SnapToFrame(9'012'345 + step, fps, -1)
                                                                     : SnapToFrame(9'012'345, fps, -1)});
        cases.push_back({"held by the right neighbour", neighbourRight,
                         SnapToFrame(15'987'654, fps, -1) > 15'987'654
                             ? SnapToFrame(15'987'654 - step, fps, -1)
                             : SnapToFrame(15'987'654, fps, -1)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.in.fps));
        const TrimResult r = trimTimes(c.in);
        const bool startMoves = c.in.leftEdge && !c.in.keepStart;
        EXPECT_EQ(startMoves ? r.start : r.end, c.want);
        EXPECT_EQ(startMoves ? r.end : r.start, startMoves ? c.in.end : c.in.start) << "the held edge";
        EXPECT_EQ(SnapToFrame(r.start, c.in.fps, -1), r.start);
        EXPECT_EQ(SnapToFrame(r.end, c.in.fps, -1), r.end);
        EXPECT_GE(r.startCut, 0);
        if (c.in.hasSource)
            EXPECT_LE(r.endCut, c.in.total);
        EXPECT_EQ(r.endCut - r.startCut, r.end - r.start) << "the source used is the length at speed 1";
    }
}

// A step of one frame is exactly one frame of the project's grid at any rate.
TEST(TrimMaths, OneFrameStepIsOneFrameAtAnyRate) {
    const float before = g_fProjectFps;
    for (const float fps : {24.0f, 25.0f, 30.0f, 60.0f, 29.97f}) {
        g_fProjectFps = fps;
        for (const int64_t k : {0, 1, 37, 1799}) {
            const int64_t t = SnapToProjectFrame(std::llround(double(k) * 1e6 / fps), -1);
            EXPECT_EQ(SnapToProjectFrame(t + ProjectFramesLength(kOneFrameStep), -1),
                      SnapToProjectFrame(std::llround(double(k + 1) * 1e6 / fps), -1))
                << "frame " << k << " at " << fps;
            if (k > 0)
                EXPECT_EQ(SnapToProjectFrame(t - ProjectFramesLength(kOneFrameStep), -1),
                          SnapToProjectFrame(std::llround(double(k - 1) * 1e6 / fps), -1))
                    << "frame " << k << " at " << fps;
        }
    }
    g_fProjectFps = before;
}

TEST(SwapRule, HalfANeighbourOfTravelPerSwap) {
    const QVector<int64_t> w = {100, 40, 60, 80};
    EXPECT_EQ(swapTarget(w, 0, 20), 0);      // not past half of 40
    EXPECT_EQ(swapTarget(w, 0, 21), 1);      // past it
    EXPECT_EQ(swapTarget(w, 0, 40 + 30), 1); // the next half (60 / 2) not passed
    EXPECT_EQ(swapTarget(w, 0, 40 + 31), 2);
    EXPECT_EQ(swapTarget(w, 0, 10000), 3); // stops at the end
    EXPECT_EQ(swapTarget(w, 3, -30), 3);
    EXPECT_EQ(swapTarget(w, 3, -31), 2);
    EXPECT_EQ(swapTarget(w, 3, -80), 2);
    EXPECT_EQ(swapTarget(w, 3, -81), 1);     // past 60 fully and half of 40
    EXPECT_EQ(swapTarget({100}, 0, 500), 0); // one clip: nothing to swap with
}

TEST(Gaps, NearestFreePlaceNeverBeforeZero) {
    const QVector<Span> spans = {{0, 100}, {150, 300}, {400, 500}};
    EXPECT_EQ(fitIntoGap(spans, 100, 50), 100); // exactly fits
    EXPECT_EQ(fitIntoGap(spans, 120, 50), 100); // moved left to fit
    EXPECT_EQ(fitIntoGap(spans, 120, 60), 300); // only the gap after 300 is wide enough
    EXPECT_EQ(fitIntoGap(spans, 120, 60, true), 300);
    EXPECT_EQ(fitIntoGap(spans, 450, 10, true), 500);
    EXPECT_EQ(fitIntoGap(spans, -30, 10), 100);
    EXPECT_EQ(fitIntoGap({}, -30, 10), 0);
    EXPECT_FALSE(fitIntoGap(spans, 0, 0));
    EXPECT_TRUE(isFree(spans, 100, 50)); // touching is free
    EXPECT_FALSE(isFree(spans, 99, 2));
}

// The nearest free place is found without reading the row again for each candidate; it is the one
// a plain search over every candidate gives, overlapping spans (items being moved) included.
TEST(Gaps, NearestFreePlaceIsTheOneEveryCandidateSearchGives) {
    auto plain = [](const QVector<Span>& spans, int64_t wanted, int64_t len, bool rightOnly) {
        std::optional<int64_t> right, left;
        wanted = std::max<int64_t>(0, wanted);
        if (isFree(spans, wanted, len))
            return std::optional<int64_t>(wanted);
        for (int64_t c = wanted; c <= 4000 && !right; ++c)
            if (isFree(spans, c, len))
                right = c;
        for (int64_t c = wanted; c >= 0 && !left && !rightOnly; --c)
            if (isFree(spans, c, len))
                left = c;
        if (right && left)
            return (*right - wanted) <= (wanted - *left) ? right : left;
        return right ? right : left;
    };
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        QVector<Span> spans;
        for (int i = int(rng() % 12); i > 0; --i) {
            const int64_t s = rng() % 1000;
            spans.append({s, s + 1 + int64_t(rng() % 150)});
        }
        const int64_t wanted = int64_t(rng() % 1100) - 50, len = 1 + int64_t(rng() % 120);
        const bool rightOnly = rng() % 4 == 0;
        EXPECT_EQ(fitIntoGap(spans, wanted, len, rightOnly), plain(spans, wanted, len, rightOnly))
            << "round " << round;
    }
}

TEST(EffectLength, AnEffectEndsWithTheVideoUnderIt) {
    struct Case {
        int64_t start, len, videoEnd, expected;
    };
    for (const Case c : {Case{9730, 5000, 12990, 3260}, // near the end: cut at the video's end
                         Case{1000, 5000, 12990, 5000}, // well inside: its own length
                         Case{7990, 5000, 12990, 5000}, // ends exactly with the video
                         Case{12990, 5000, 12990, 0},   // at the end: nothing under it
                         Case{14000, 5000, 12990, 0},   // past the end
                         Case{0, 5000, 0, 0},           // no video at all
                         Case{-500, 5000, 3000, 3000}}) // a start before 0 counts from 0
        EXPECT_EQ(effectLengthUnderVideo(c.start, c.len, c.videoEnd), c.expected)
            << c.start << " + " << c.len << " over video to " << c.videoEnd;
}

TEST(TransitionTrim, EitherEdgeStretchesAboutTheCutWithinItsLimits) {
    struct Case {
        int64_t pressWidth, dx;
        bool left;
        int64_t max, want;
    } cases[] = {
        {60, 20, false, 200, 80},   // right edge outwards
        {60, -20, true, 200, 80},   // left edge outwards
        {60, 20, true, 200, 40},    // left edge inwards
        {60, 500, false, 200, 200}, // held at the longest the clips allow
        {60, -500, false, 200, 2},  // never under two pixels
        {60, 10, false, 0, 2},      // clips too short for any: two pixels
    };
    for (const Case& c : cases)
        EXPECT_EQ(tl::transTrimWidth(c.pressWidth, c.dx, c.left, c.max), c.want) << c.dx << " " << c.left;
    EXPECT_EQ(tl::transLeft(100, 40), 80);
    EXPECT_EQ(tl::transLeft(100, 41), 80) << "an odd width leans right";
}

} // namespace EditMathTest_cpp
