// Every size in a video effect is relative to the frame: the player's small frame shows what the
// export's large one shows once scaled down to it (blur radius, glow, line spacing alike).
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/GpuShader.h"
#include "videoengine/render/MaterialScale.h"
#include "videoengine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MaterialSizeTest_cpp {

namespace {

// An export's frame and a player's a third of its size.
constexpr int kLargeW = 1440, kLargeH = 810, kSmallW = 480, kSmallH = 270;

// A picture of the large frame's size with sharp edges: cells of two colours, lines a third of
// a small pixel wide and a grey ramp.
void writeScene(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kLargeW << " " << kLargeH << "\n255\n";
    std::string row(size_t(kLargeW) * 3, '\0');
    for (int y = 0; y < kLargeH; ++y) {
        for (int x = 0; x < kLargeW; ++x) {
            int r = 200, g = 60, b = 40;
            if ((x / 72 + y / 72) % 2) {
                r = 30;
                g = 90;
                b = 210;
            }
            if (x % 72 == 20 || y % 72 == 30)
                r = g = b = 250;
            if (y >= kLargeH * 5 / 6)
                r = g = b = 40 + x * 180 / kLargeW;
            row[size_t(x) * 3] = char(r);
            row[size_t(x) * 3 + 1] = char(g);
            row[size_t(x) * 3 + 2] = char(b);
        }
        out << row;
    }
}

std::vector<uint8_t> render(const std::string& scene, const std::string& effect, int width, int height) {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE s = rdVECreateScene(0, 2000000);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(s, scene.c_str()), 3);
    rdVEAddScene(vv, s);
    if (!effect.empty())
        rdVEAddFilter(vv, effect.c_str(), 0, 1000000);
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    {
        ve::Renderer renderer(
            std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
        EXPECT_EQ(renderer.render(250000, width, height, frame.data(), width * 4), VE_RESULT_OK);
    }
    rdVEVirtualVideoDestory(vv);
    return frame;
}

// The large frame scaled down by three: each pixel the mean of its 3 x 3 block.
std::vector<uint8_t> thirdSize(const std::vector<uint8_t>& large) {
    std::vector<uint8_t> small(size_t(kSmallW) * kSmallH * 4);
    for (int y = 0; y < kSmallH; ++y)
        for (int x = 0; x < kSmallW; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx)
                        sum += large[(size_t(y * 3 + dy) * kLargeW + size_t(x * 3 + dx)) * 4 + size_t(c)];
                small[(size_t(y) * kSmallW + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 4) / 9);
            }
    return small;
}

void writePicture(const std::string& path, const std::vector<uint8_t>& bgra, int width, int height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (size_t i = 0; i < bgra.size(); i += 4)
        out.put(char(bgra[i + 2])).put(char(bgra[i + 1])).put(char(bgra[i]));
}

// The mean difference of the colour channels, in levels.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c, ++n)
            sum += std::abs(int(a[i + c]) - int(b[i + c]));
    return sum / double(n);
}

} // namespace

TEST(MaterialSize, EveryShippedEffectLooksTheSameAtEveryFrameSize) {
    if (!ve::gpuShadersAvailable())
        std::fprintf(stderr, "no OpenGL ES context (%s): only the effects' libavfilter passes are compared\n",
                     ve::gpuShaderDescription().c_str());
    vetest::TempDir dir;
    const std::string large = dir.file("large.ppm"), small = dir.file("small.ppm");
    writeScene(large);
    // The small frame's picture is the large frame's scaled down, so that without an effect the
    // two agree: what differs is the effect's own doing.
    const std::vector<uint8_t> plainLarge = thirdSize(render(large, "", kLargeW, kLargeH));
    writePicture(small, plainLarge, kSmallW, kSmallH);
    const std::vector<uint8_t> plainSmall = render(small, "", kSmallW, kSmallH);
    EXPECT_LT(meanDifference(plainSmall, plainLarge), 0.1);
    int effects = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(VANTELO_STARTER_DIR) + "/VideoEffect")) {
        const std::string config = (entry.path() / "config.json").string();
        if (!entry.is_directory() || !std::filesystem::exists(config))
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++effects;
        const std::vector<uint8_t> drawnSmall = render(small, config, kSmallW, kSmallH);
        const std::vector<uint8_t> drawnLarge = thirdSize(render(large, config, kLargeW, kLargeH));
        const double change = meanDifference(drawnLarge, plainLarge);
        EXPECT_GT(change, 2.0) << "the effect changes the picture";
        // A quarter of what the effect changes allows for rounding and for a blur's edges on
        // the pixels (a fifth for the soft blur); sizes in the frame's own pixels (three times the
        // blur or the lines on the small frame) differed by 60 % to 130 % of it.
        EXPECT_LT(meanDifference(drawnSmall, drawnLarge), change / 4) << "changed by " << change;
    }
    EXPECT_GE(effects, 6);
}

TEST(MaterialSize, FilterChainSizesFollowTheFrameHeight) {
    EXPECT_DOUBLE_EQ(ve::materialScale(1080), 1.0);
    EXPECT_DOUBLE_EQ(ve::materialScale(360), 1.0 / 3);
    EXPECT_DOUBLE_EQ(ve::materialScale(2160), 2.0);
    EXPECT_DOUBLE_EQ(ve::materialScale(0), 1.0);
    struct Case {
        const char* chain;
        double scale;
        const char* expected;
    } cases[] = {
        {"gblur=sigma=3", 1.0, "gblur=sigma=3"},
        {"gblur=sigma=3", 0.5, "gblur=sigma=1.5"},
        {"gblur=4", 2.0, "gblur=8"},
        {"gblur=4:steps=2:sigmaV=-1", 0.5, "gblur=2:steps=2:sigmaV=-1"}, // -1: as sigma
        {"gblur=4:2:7:6", 0.5, "gblur=2:2:7:3"},                         // steps and planes kept
        {"eq=brightness=0.1,gblur@soft=sigma=2", 0.25, "eq=brightness=0.1,gblur@soft=sigma=0.5"},
        {"boxblur=luma_radius=10:luma_power=2:cr=4", 0.5, "boxblur=luma_radius=5:luma_power=2:cr=2"},
        {"boxblur=2:1", 0.2, "boxblur=0:1"},
        {"boxblur=lr=min(w\\,h)/10", 0.5, "boxblur=lr=min(w\\,h)/10"}, // an expression stays
        {"avgblur=sizeX=6:sizeY=0", 0.1, "avgblur=sizeX=1:sizeY=0"},
        {"median=radius=4", 0.5, "median=radius=2"},
        {"unsharp=5:5:1.5", 2.0, "unsharp=9:9:1.5"},
        {"unsharp=lx=13:ly=13:la=1", 0.25, "unsharp=lx=5:ly=5:la=1"},
        {"unsharp=lx=13:ly=13:la=1", 0.1, "unsharp=lx=3:ly=3:la=1"},
        {"unsharp=lx=13", 4.0, "unsharp=lx=23"},
        {"pixelize=w=16:h=8", 0.5, "pixelize=w=8:h=4"},
        {"rgbashift=rh=-6:bh=6", 0.5, "rgbashift=rh=-3:bh=3"},
        {"chromashift=cbh=4:edge=wrap", 0.5, "chromashift=cbh=2:edge=wrap"},
        {"hue=s=0,vignette=PI/5", 0.5, "hue=s=0,vignette=PI/5"},
        {"hflip", 0.5, "hflip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ve::scaleFilterChain(c.chain, c.scale), c.expected) << c.chain << " at " << c.scale;
}

} // namespace MaterialSizeTest_cpp
