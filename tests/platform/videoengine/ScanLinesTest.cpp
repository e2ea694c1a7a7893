// The scan-lines video effect draws its lines 4 pixels of a 1080-high frame apart: as many lines
// on a small frame as on a large one. Where they are finer than the frame's rows can show, the
// picture darkens evenly by the lines' mean: never moiré, never a grey that pulses as the lines roll.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/GpuShader.h"
#include "videoengine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace ScanLinesTest_cpp {

namespace {

// The mean brightness of each row of a frame rendered at width x height over flat grey.
std::vector<double> rowLevels(const std::string& grey, int width, int height, int64_t t) {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, 2000000);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(scene, grey.c_str()), 3);
    rdVEAddScene(vv, scene);
    rdVEAddFilter(vv, (std::string(VANTELO_STARTER_DIR) + "/VideoEffect/9241_scanlines/config.json").c_str(),
                  0, 2000000);
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    {
        ve::Renderer renderer(
            std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
        EXPECT_EQ(renderer.render(t, width, height, frame.data(), width * 4), VE_RESULT_OK);
    }
    rdVEVirtualVideoDestory(vv);
    std::vector<double> rows(size_t(height), 0.0);
    for (int y = 0; y < height; ++y) {
        double sum = 0;
        for (int x = 0; x < width; ++x)
            sum += frame[(size_t(y) * width + x) * 4 + 1];
        rows[size_t(y)] = sum / width;
    }
    return rows;
}

// Rows darker than both neighbours (the middle of a line), in order.
std::vector<int> lineRows(const std::vector<double>& rows) {
    std::vector<int> out;
    for (size_t y = 1; y + 1 < rows.size(); ++y)
        if (rows[y] < rows[y - 1] - 0.5 && rows[y] <= rows[y + 1])
            out.push_back(int(y));
    return out;
}

} // namespace

TEST(ScanLines, LinePitchIsRelativeToTheFrameHeight) {
    if (!ve::gpuShadersAvailable())
        GTEST_SKIP() << "no OpenGL ES context: " << ve::gpuShaderDescription();
    vetest::TempDir dir;
    const std::string grey = dir.file("grey.ppm");
    {
        std::ofstream out(grey, std::ios::binary);
        out << "P6\n64 36\n255\n" << std::string(64 * 36 * 3, '\x90');
    }
    // Lines the frame can draw: 720 rows have 2.7 pixels between lines, 2160 rows 8.
    for (const int height : {720, 1080, 2160}) {
        SCOPED_TRACE(height);
        const double pitch = 4.0 * height / 1080;
        for (const int64_t t : {int64_t(0), int64_t(700000)}) {
            const std::vector<double> rows = rowLevels(grey, 64, height, t);
            const std::vector<int> lines = lineRows(rows);
            ASSERT_GE(lines.size(), size_t(height / pitch - 2)) << "a line every " << pitch << " pixels";
            for (size_t i = 1; i < lines.size(); ++i)
                EXPECT_NEAR(lines[i] - lines[i - 1], pitch, 1)
                    << "between rows " << lines[i - 1] << " and " << lines[i];
            EXPECT_NEAR(double(lines.back() - lines.front()) / double(lines.size() - 1), pitch, 0.05);
            double lo = 255, hi = 0;
            for (double r : rows) {
                lo = std::min(lo, r);
                hi = std::max(hi, r);
            }
            EXPECT_GT(hi - lo, 15.0) << "the lines are dark against the grey";
        }
    }
    // Lines finer than two pixels (1.3, 0.7 and 0.3 pixels apart) cannot be drawn: an even
    // darkening by the lines' mean (depth 0.25 half the time: 144 → 126), the same while the
    // lines roll. Drawn as they were, they aliased into coarse stripes of the full depth (36
    // levels); with each pixel showing only the lines' mean over its height, 1.3-pixel lines still
    // came out as stripes 4 pixels apart of a third of it (11 levels), as in a 640 x 360 export.
    for (const int height : {90, 180, 360}) {
        SCOPED_TRACE(height);
        for (const int64_t t : {int64_t(0), int64_t(350000), int64_t(700000)}) {
            const std::vector<double> rows = rowLevels(grey, 64, height, t);
            double lo = 255, hi = 0, sum = 0;
            for (double r : rows) {
                lo = std::min(lo, r);
                hi = std::max(hi, r);
                sum += r;
            }
            EXPECT_NEAR(sum / double(rows.size()), 126.0, 1.5) << "at " << t;
            EXPECT_LT(hi - lo, 2.0) << "at " << t;
        }
    }
}

} // namespace ScanLinesTest_cpp
