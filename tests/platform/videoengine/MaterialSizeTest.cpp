// Every size in a material is relative to the frame: the player's small frame shows what the
// export's large one shows once scaled down to it (blur radius, glow, line spacing, grain, blocks).
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/GpuShader.h"
#include "videoengine/render/MaterialScale.h"
#include "videoengine/render/PictureEffects.h"
#include "videoengine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace MaterialSizeTest_cpp {

namespace {

// A large frame and one a third of its size: 1920 x 1080 and 640 x 360 as two exports, or
// 1440 x 810 and 480 x 270 as an export and the player (which draws at the preview's size).
struct Size {
    int w, h;
};
constexpr Size kExports{1920, 1080}, kPlayer{1440, 810};

// A picture of the large frame's size with sharp edges: cells of two colours, lines a third of
// a small pixel wide, a band of detail finer than the small frame's pixels and a grey ramp. The
// second scene of a transition has the colours turned round.
void writeScene(const std::string& path, bool second, Size size) {
    const int kLargeW = size.w, kLargeH = size.h;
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
            if (y >= kLargeH / 2 && y < kLargeH * 2 / 3 && ((x * 7 + y * 13) % 5 == 0))
                r = g = b = 240; // speckles 1 pixel wide
            if (y >= kLargeH * 5 / 6)
                r = g = b = 40 + x * 180 / kLargeW;
            if (second)
                std::swap(r, b);
            row[size_t(x) * 3] = char(r);
            row[size_t(x) * 3 + 1] = char(g);
            row[size_t(x) * 3 + 2] = char(b);
        }
        out << row;
    }
}

// A filter or effect over 0–2 s, or a transition of 1 s across the cut at 2 s; the frame at `at`.
struct Shown {
    std::string material;
    bool transition = false;
    int64_t at = 250000;
    void (*clip)(HMEDIA) = nullptr; // the first scene's clip effects
};

std::vector<uint8_t> render(const std::string& first, const std::string& second, const Shown& shown,
                            int width, int height) {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE s = rdVECreateScene(0, 2000000);
    HMEDIA clip = rdVESceneAddMedia(s, first.c_str());
    rdVESetMediaDisplayMode(clip, 3);
    if (shown.clip)
        shown.clip(clip);
    rdVEAddScene(vv, s);
    HSCENE next = rdVECreateScene(2000000, 4000000);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(next, second.c_str()), 3);
    rdVEAddScene(vv, next);
    if (shown.transition)
        EXPECT_EQ(rdVESetSceneTransitionWithShader(vv, s, shown.material.c_str(), 1000000), VE_RESULT_OK);
    else if (!shown.material.empty())
        rdVEAddFilter(vv, shown.material.c_str(), 0, 2000000);
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    {
        ve::Renderer renderer(
            std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
        EXPECT_EQ(renderer.render(shown.at, width, height, frame.data(), width * 4), VE_RESULT_OK);
    }
    rdVEVirtualVideoDestory(vv);
    return frame;
}

// The two scenes drawn by one renderer at one size, which keeps their pictures from frame to
// frame: each material is added for its frame and taken away again.
class Timeline {
public:
    Timeline(const std::string& first, const std::string& second, int width, int height)
        : m_width(width), m_height(height) {
        m_vv = rdVEVirtualVideoCreate();
        m_first = rdVECreateScene(0, 2000000);
        rdVESetMediaDisplayMode(rdVESceneAddMedia(m_first, first.c_str()), 3);
        rdVEAddScene(m_vv, m_first);
        HSCENE next = rdVECreateScene(2000000, 4000000);
        rdVESetMediaDisplayMode(rdVESceneAddMedia(next, second.c_str()), 3);
        rdVEAddScene(m_vv, next);
        m_renderer = std::make_unique<ve::Renderer>(
            std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(m_vv, ve::Kind::VirtualVideo)));
    }
    ~Timeline() {
        m_renderer.reset();
        rdVEVirtualVideoDestory(m_vv);
    }
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    std::vector<uint8_t> draw(const Shown& shown) {
        HSCENE filter = nullptr;
        if (shown.transition)
            EXPECT_EQ(rdVESetSceneTransitionWithShader(m_vv, m_first, shown.material.c_str(), 1000000),
                      VE_RESULT_OK);
        else if (!shown.material.empty())
            filter = rdVEAddFilter(m_vv, shown.material.c_str(), 0, 2000000);
        std::vector<uint8_t> frame(size_t(m_width) * m_height * 4);
        EXPECT_EQ(m_renderer->render(shown.at, m_width, m_height, frame.data(), m_width * 4), VE_RESULT_OK);
        if (shown.transition)
            rdVEDeleteSceneTransition(m_vv, m_first);
        if (filter)
            rdVEDeleteScene(filter);
        return frame;
    }

private:
    int m_width, m_height;
    HVIRTUALVIDEO m_vv = nullptr;
    HSCENE m_first = nullptr;
    std::unique_ptr<ve::Renderer> m_renderer;
};

// The large frame scaled down by three: each pixel the mean of its 3 x 3 block.
std::vector<uint8_t> thirdSize(const std::vector<uint8_t>& large, Size size) {
    const int kLargeW = size.w, kSmallW = size.w / 3, kSmallH = size.h / 3;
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

// How far the drawn frame strays from the plain one: the root mean square over the colour
// channels, in levels (the strength of a noise, which no two frames draw alike).
double rmsChange(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& plain) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < drawn.size(); i += 4)
        for (size_t c = 0; c < 3; ++c, ++n) {
            const double d = int(drawn[i + c]) - int(plain[i + c]);
            sum += d * d;
        }
    return std::sqrt(sum / double(n));
}

std::string starter(const std::string& relative) {
    return std::string(VANTELO_STARTER_DIR) + "/" + relative;
}

// What a material is compared by: `noise` draws a random pattern, so its strength is compared
// rather than its pixels; `allow` is the share of the material's change that the two frames may
// differ by (rounding, a blur's edges on the pixels, lines finer than the small frame's pixels
// that a 3 x 3 mean leaves as faint stripes).
struct Case {
    const char* material;
    int64_t at;
    bool noise;
    double allow;
};

const Case kEffects[] = {
    {"VideoEffect/9241_dream/config.json", 250000, false, 0.25},
    {"VideoEffect/9241_flash/config.json", 50000, false, 0.25},
    {"VideoEffect/9241_rgb_split/config.json", 1000000, false, 0.25},
    {"VideoEffect/9241_scanlines/config.json", 250000, false, 0.25},
    {"VideoEffect/9241_shake/config.json", 250000, false, 0.25},
    {"VideoEffect/9241_soft_blur/config.json", 250000, false, 0.2},
};
const Case kFilters[] = {
    {"Filter/cool/cool.frag", 250000, false, 0.1},
    {"Filter/grain/grain.frag", 250000, true, 0.2},
    {"Filter/grayscale/grayscale.frag", 250000, false, 0.1},
    {"Filter/noir/noir.frag", 250000, false, 0.25},
    {"Filter/posterize/posterize.frag", 250000, false, 0.25},
    {"Filter/sepia/sepia.frag", 250000, false, 0.1},
    {"Filter/vignette/vignette.frag", 250000, false, 0.1},
    {"Filter/vintage/vintage.frag", 250000, false, 0.1},
    {"Filter/vivid/vivid.frag", 250000, false, 0.1},
    {"Filter/warm/warm.frag", 250000, false, 0.1},
};
// Transitions of 1 s across the cut at 2 s: at 30 %, 37 %, 45 % and 55 %.
const Case kTransitions[] = {
    {"Transition/circle_open/circle_open.frag", 1800000, false, 0.1},
    {"Transition/crossfade/crossfade.frag", 1800000, false, 0.1},
    {"Transition/fade_black/fade_black.frag", 2050000, false, 0.1},
    // Blocks of 5 small pixels: where a block's edge crosses a small pixel, that pixel takes one
    // block's colour and the large frame's three a mix of both.
    {"Transition/pixelate/pixelate.frag", 1800000, false, 0.25},
    {"Transition/pixelate/pixelate.frag", 1870000, false, 0.2},
    {"Transition/pixelate/pixelate.frag", 1950000, false, 0.2},
    {"Transition/pixelate/pixelate.frag", 2050000, false, 0.2},
    {"Transition/slide_left/slide_left.frag", 1800000, false, 0.1},
    {"Transition/wipe_right/wipe_right.frag", 2050000, false, 0.1},
    {"Transition/wipe_up/wipe_up.frag", 1800000, false, 0.1},
    {"Transition/zoom_in/zoom_in.frag", 1800000, false, 0.25},
};

// The two scenes at both sizes, and each drawn without a material (the large ones scaled down).
class Scenes {
public:
    explicit Scenes(Size large) : m_largeSize(large), m_smallSize{large.w / 3, large.h / 3} {
        writeScene(m_large[0], false, large);
        writeScene(m_large[1], true, large);
        // The small frame's pictures are the large frame's scaled down, so that without a material
        // the two agree: what differs is the material's own doing.
        for (int i = 0; i < 2; ++i) {
            m_plainLarge[i] = thirdSize(
                render(m_large[0], m_large[1], {"", false, kSceneAt[i]}, m_largeSize.w, m_largeSize.h),
                m_largeSize);
            writePicture(m_small[i], m_plainLarge[i], m_smallSize.w, m_smallSize.h);
        }
        m_largeTimeline = std::make_unique<Timeline>(m_large[0], m_large[1], large.w, large.h);
        m_smallTimeline = std::make_unique<Timeline>(m_small[0], m_small[1], m_smallSize.w, m_smallSize.h);
        for (int i = 0; i < 2; ++i) {
            m_plainSmall[i] = m_smallTimeline->draw({"", false, kSceneAt[i]});
            EXPECT_LT(meanDifference(m_plainSmall[i], m_plainLarge[i]), 0.1);
        }
    }

    // Draws the material on both frames and compares them.
    void compare(const Case& c, bool transition) const {
        const std::string name = c.material;
        // Without a GL context only the libavfilter passes draw anything.
        if (!ve::gpuShadersAvailable() && name.find("soft_blur") == std::string::npos &&
            name.find("dream") == std::string::npos)
            return;
        compare(Shown{starter(c.material), transition, c.at}, c.noise, c.allow, name);
    }

    void compare(const Shown& shown, bool noise, double allow, const std::string& name) const {
        SCOPED_TRACE(name + " at " + std::to_string(shown.at) + " on " + std::to_string(m_largeSize.h) +
                     " and " + std::to_string(m_smallSize.h) + " rows");
        const int scene = shown.at < 2000000 ? 0 : 1;
        // Clip effects are set on a timeline of their own; materials come and go on the kept ones.
        const std::vector<uint8_t> drawnSmall =
            shown.clip ? render(m_small[0], m_small[1], shown, m_smallSize.w, m_smallSize.h)
                       : m_smallTimeline->draw(shown);
        const std::vector<uint8_t> drawnLarge =
            thirdSize(shown.clip ? render(m_large[0], m_large[1], shown, m_largeSize.w, m_largeSize.h)
                                 : m_largeTimeline->draw(shown),
                      m_largeSize);
        const double change = meanDifference(drawnLarge, m_plainLarge[scene]);
        EXPECT_GT(change, 0.5) << "the material changes the picture";
        if (noise) {
            const double strengthSmall = rmsChange(drawnSmall, m_plainSmall[scene]);
            const double strengthLarge = rmsChange(drawnLarge, m_plainLarge[scene]);
            EXPECT_NEAR(strengthSmall / strengthLarge, 1.0, allow)
                << "strength " << strengthSmall << " on the small frame, " << strengthLarge
                << " on the large";
        } else {
            EXPECT_LT(meanDifference(drawnSmall, drawnLarge), change * allow) << "changed by " << change;
        }
    }

private:
    static constexpr int64_t kSceneAt[2] = {250000, 3000000};
    const Size m_largeSize, m_smallSize;
    vetest::TempDir m_dir;
    const std::string m_large[2] = {m_dir.file("large.ppm"), m_dir.file("large2.ppm")};
    const std::string m_small[2] = {m_dir.file("small.ppm"), m_dir.file("small2.ppm")};
    std::vector<uint8_t> m_plainLarge[2], m_plainSmall[2];
    std::unique_ptr<Timeline> m_largeTimeline, m_smallTimeline;
};

} // namespace

// Every shipped filter, video effect and shader transition, drawn on a 640 x 360 frame and on a
// 1920 x 1080 one scaled down to it: the two agree, so the player (which draws at the preview's
// size) and an export of any size show the same picture. Sizes in the frame's own pixels differed
// by 60 % to 130 % of what the effect changes; film grain of one grain per pixel was three times
// as strong on the small frame; the pixelate transition's blocks took the colour of whichever pixel
// lay at their centre. One suite per kind of material, so that they run side by side.
TEST(MaterialSizeEffects, LookTheSameAtEveryFrameSize) {
    if (!ve::gpuShadersAvailable())
        std::fprintf(stderr, "no OpenGL ES context (%s): only the effects' libavfilter passes are compared\n",
                     ve::gpuShaderDescription().c_str());
    const Scenes scenes(kExports);
    for (const Case& c : kEffects)
        scenes.compare(c, false);
}

TEST(MaterialSizeFilters, LookTheSameAtEveryFrameSize) {
    const Scenes scenes(kExports);
    for (const Case& c : kFilters)
        scenes.compare(c, false);
}

TEST(MaterialSizeTransitions, LookTheSameAtEveryFrameSize) {
    const Scenes scenes(kExports);
    for (const Case& c : kTransitions)
        scenes.compare(c, true);
}

// The effects a clip carries, drawn on the clip's picture at the size it is shown: on the player's
// frame (480 x 270) and on an export's three times as large, the same once scaled down.
// Sharpening and beauty smoothing are left out: they act on the finest detail, which the small
// picture no longer holds (their radii are checked below).
TEST(MaterialSizeClipEffects, LookTheSameInThePlayerAndTheExport) {
    struct ClipCase {
        const char* name;
        void (*clip)(HMEDIA);
        double allow;
    };
    const ClipCase cases[] = {
        {"soften", [](HMEDIA m) { rdVESetMediaSharp(m, -100); }, 0.25},
        {"vignette", [](HMEDIA m) { rdVESetMediaVignette(m, 80); }, 0.1},
        {"chroma key", [](HMEDIA m) { rdVESetMediaChromaKey(m, 1, 30, 90, 210, 20, 0, 100); }, 0.1},
        {"mosaic",
         [](HMEDIA m) {
             rdVEMediaAddMosaic(m, {0.1f, 0.1f, 0.6f, 0.6f});
         },
         0.25},
        {"blurred background",
         [](HMEDIA m) {
             rdVESetMediaDisplayMode(m, 1);
             rdVESetMediaShowRect(m, {0.3f, 0.3f, 0.7f, 0.7f});
         },
         0.2},
    };
    const Scenes scenes(kPlayer);
    for (const ClipCase& c : cases) {
        Shown shown;
        shown.clip = c.clip;
        scenes.compare(shown, false, c.allow, c.name);
    }
}

// Softening (sharpness -100 gives the blurred picture itself) spreads an edge over the same share
// of the picture at every size: the box reaches 1/300 of the width each side, not a whole number
// of pixels (on a 640-wide picture of the player the edge was 15 % wider than on a 1920-wide
// export).
TEST(MaterialSize, SofteningSpreadsAnEdgeOverTheSameShareOfThePicture) {
    // The width of the rise from 10 % to 90 % across a dark-to-light edge in the middle of a row,
    // as a share of the picture's width.
    const auto edgeWidth = [](int width) {
        const int height = 4;
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
                p[0] = p[1] = p[2] = x < width / 2 ? 0 : 250;
                p[3] = 255;
            }
        ve::LayerEffects effects;
        effects.sharp = -100;
        std::vector<uint8_t> scratch;
        ve::applyPictureEffects({pixels.data(), width, height, width * 4}, effects, 0, 0, width, height,
                                scratch);
        const auto level = [&](int x) {
            return double(pixels[(size_t(height / 2) * width + size_t(x)) * 4 + 1]);
        };
        const auto crossing = [&](double v) {
            for (int x = 1; x < width; ++x)
                if (level(x) >= v)
                    return x - 1 + (v - level(x - 1)) / std::max(1e-9, level(x) - level(x - 1));
            return double(width);
        };
        return (crossing(225) - crossing(25)) / width;
    };
    const double exported = edgeWidth(1920);
    EXPECT_GT(exported, 0) << "the edge is softened";
    for (const int width : {400, 640, 1280, 3840})
        EXPECT_NEAR(edgeWidth(width) / exported, 1.0, 0.08)
            << edgeWidth(width) * width << " pixels of " << width << ", " << exported * 1920 << " of 1920";
}

TEST(MaterialSize, EveryShippedMaterialIsCompared) {
    for (const char* folder : {"VideoEffect", "Filter", "Transition"})
        for (const auto& entry : std::filesystem::directory_iterator(starter(folder))) {
            if (!entry.is_directory())
                continue;
            const std::string name = std::string(folder) + "/" + entry.path().filename().string() + "/";
            const auto in = [&](const auto& table) {
                return std::any_of(std::begin(table), std::end(table), [&](const Case& c) {
                    return std::string(c.material).rfind(name, 0) == 0;
                });
            };
            const bool found = in(kEffects) || in(kFilters) || in(kTransitions);
            EXPECT_TRUE(found) << name << " is not compared";
        }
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
