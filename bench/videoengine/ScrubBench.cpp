// Scrubbing a paused preview: the play head dragged back and forth over a 20 s camera-like 1080p30
// H.264 clip (a key frame every 2 s, see BenchFootage.h), each position the exact frame rendered
// at 960 × 540 as the paused preview does, held still a moment between strokes (when a paused
// source decodes ahead). Three settings of what each source keeps: nothing; decoded frames only
// (48 MB); decoded frames and the converted pictures at the preview's size (the preview's
// setting). Prints exact frames shown per second over the strokes and the latency of each step.
// Then a drag as a mouse makes it: the play head moves 36 frames a step (what a drag across the
// timeline moves between two of the preview's 40 ms ticks), each step drawn with the pictures at
// hand (the preview's drag seek), the exact frame drawn on release; prints pictures shown per
// second while dragging (goal: at least 15) and the release's exact frame's latency.
// Exits with 1 when a render failed or the drag measured nothing, with 2 when the drag's goal is
// missed.
// VANTELO_BENCH_SCRUB_FOOTAGE keeps the clip in a folder between runs.
#include "BenchFootage.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kFrame = 1000000 / 30;
constexpr int kHoldMs = 300;
bool g_failed = false;

// One stroke of the drag: the positions in order.
struct Stroke {
    std::vector<int64_t> times;
};

// Around three places (inside a group, just before a key frame, just after one): a jump there,
// then 45 frames forward, 60 back, 30 forward, one frame a step; each stroke followed by a hold.
std::vector<Stroke> dragScript(int64_t length) {
    std::vector<Stroke> strokes;
    for (const int64_t place :
         {length / 4 + 7 * kFrame, length / 2 - 20 * kFrame, 3 * length / 4 + 2 * kFrame}) {
        int64_t t = place + kFrame / 2;
        strokes.push_back({{t}});
        for (const int steps : {45, -60, 30}) {
            Stroke s;
            for (int i = 0; i < std::abs(steps); ++i)
                s.times.push_back(t += steps < 0 ? -kFrame : kFrame);
            strokes.push_back(std::move(s));
        }
    }
    return strokes;
}

void run(const char* what, size_t budget, HVIRTUALVIDEO vv, const std::vector<Stroke>& strokes) {
    auto model = std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
    ve::Renderer renderer(model);
    renderer.setRecentFrameBudget(budget);
    std::vector<uint8_t> frame(960u * 540u * 4u);
    std::vector<double> ms;
    double busy = 0, worst = 0;
    int64_t worstAt = 0;
    size_t worstStroke = 0;
    for (const Stroke& s : strokes) {
        for (const int64_t t : s.times) {
            const auto start = Clock::now();
            g_failed |= renderer.render(t, 960, 540, frame.data(), 960 * 4) != VE_RESULT_OK;
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            ms.push_back(took);
            busy += took;
            if (took > worst) {
                worst = took;
                worstAt = t;
                worstStroke = static_cast<size_t>(&s - strokes.data());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs)); // the user holds still
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    printf("  %-52s %6.1f exact frames/s, p50 %6.1f ms, p95 %6.1f ms, max %6.1f ms, %lld seeks (%zu steps)\n",
           what, static_cast<double>(ms.size()) * 1000.0 / busy, sorted[sorted.size() / 2],
           sorted[sorted.size() * 95 / 100], sorted.back(), static_cast<long long>(renderer.sourceSeeks()),
           ms.size());
    printf("    slowest step: %.3f s, stroke %zu\n", static_cast<double>(worstAt) / 1e6, worstStroke);
}

// Drag strokes: from each of three places 12 steps of 36 frames forward, then 12 back.
std::vector<Stroke> mouseDragScript(int64_t length) {
    std::vector<Stroke> strokes;
    for (const int64_t place : {length / 10, length / 3, length / 2}) {
        Stroke s;
        int64_t t = place + kFrame / 2;
        for (const int dir : {1, -1})
            for (int i = 0; i < 12; ++i)
                s.times.push_back(t = std::clamp<int64_t>(t + dir * 36 * kFrame, 0, length - kFrame));
        strokes.push_back(std::move(s));
    }
    return strokes;
}

// Returns the pictures shown per second while dragging (0 when nothing was measured).
double runDrag(HVIRTUALVIDEO vv, const std::vector<Stroke>& strokes) {
    auto model = std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
    ve::Renderer renderer(model);
    renderer.setRecentFrameBudget((48u << 20) + (128u << 20));
    std::vector<uint8_t> frame(960u * 540u * 4u);
    std::vector<double> steps, releases;
    double busy = 0;
    for (const Stroke& s : strokes) {
        renderer.setNearestFrames(true);
        for (const int64_t t : s.times) {
            const auto start = Clock::now();
            g_failed |= renderer.render(t, 960, 540, frame.data(), 960 * 4) != VE_RESULT_OK;
            steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            busy += steps.back();
        }
        renderer.setNearestFrames(false);
        const auto start = Clock::now();
        g_failed |= renderer.render(s.times.back(), 960, 540, frame.data(), 960 * 4) != VE_RESULT_OK;
        releases.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
    }
    if (steps.empty() || busy <= 0)
        return 0;
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    std::sort(releases.begin(), releases.end());
    const double rate = static_cast<double>(steps.size()) * 1000.0 / busy;
    printf("  %-52s %6.1f pictures/s, p50 %6.1f ms, p95 %6.1f ms, max %6.1f ms (%zu steps); exact frame on "
           "release: max %6.1f ms\n",
           "drag, 36 frames a step, pictures at hand:", rate, sorted[sorted.size() / 2],
           sorted[sorted.size() * 95 / 100], sorted.back(), steps.size(), releases.back());
    return rate;
}

} // namespace

int main() {
    constexpr int kSeconds = 20;
    vetest::TempDir dir;
    const char* kept = std::getenv("VANTELO_BENCH_SCRUB_FOOTAGE");
    const std::string folder = kept ? std::string(kept) : dir.path();
    const std::string main = folder + "/camera-" + std::to_string(kSeconds) + ".mp4";
    if (!std::ifstream(main).good() && !vebench::makeCameraClip(main, kSeconds)) {
        printf("scrub: FAILED: could not make the sample clip\n");
        return 1;
    }
    const int64_t length = kSeconds * 1000000LL;
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, length);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(scene, main.c_str()), 3);
    rdVEAddScene(vv, scene);
    const std::vector<Stroke> strokes = dragScript(length);
    printf("scrub: %d s camera-like 1080p30 H.264 (17 Mbit/s, key frame every 2 s), paused renders at "
           "960x540, %d ms holds between strokes\n",
           kSeconds, kHoldMs);
    // Alternated twice, so that a change of the machine's load shows as a spread, not as a gain.
    const int rounds =
        std::getenv("VANTELO_BENCH_SCRUB_ROUNDS") ? std::atoi(std::getenv("VANTELO_BENCH_SCRUB_ROUNDS")) : 2;
    for (int round = 0; round < rounds; ++round) {
        run("nothing kept:", 0, vv, strokes);
        run("decoded frames kept (48 MB):", 48u << 20, vv, strokes);
        run("decoded + converted pictures (48 + 128 MB):", (48u << 20) + (128u << 20), vv, strokes);
    }
    double dragRate = -1; // the slowest round's
    for (int round = 0; round < std::max(1, rounds); ++round) {
        const double rate = runDrag(vv, mouseDragScript(length));
        dragRate = dragRate < 0 ? rate : std::min(dragRate, rate);
    }
    if (dragRate <= 0) {
        printf("FAILED: the drag measured nothing\n");
        rdVEVirtualVideoDestory(vv);
        return 1;
    }
    const bool dragReached = dragRate >= 15;
    printf("drag goal (at least 15 pictures/s while dragging): %s\n",
           dragReached ? "reached" : "NOT reached");
    rdVEVirtualVideoDestory(vv);
    if (g_failed) {
        printf("FAILED: a render of the scrub showed no frame\n");
        return 1;
    }
    return dragReached ? 0 : 2;
}
