// Golden renders of shader materials: small compositions drawn by the engine and compared by PSNR
// with references the engine drew before (reviewed by eye, kept in golden/ as binary PPM).
// VANTELO_GOLDEN_WRITE=1 writes the references anew instead of comparing.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/GpuShader.h"
#include "videoengine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace MaterialGoldenTest_cpp {

namespace {

// The source pictures, the rendered frame and the stored references all share this size, so
// changing it makes readPpm turn down the references until they are written anew.
constexpr int kW = 96, kH = 54;
// Software and hardware rasterisers differ by a level here and there; a lost or wrong material
// falls far below this.
constexpr double kMinPsnr = 38.0;

std::string starter(const std::string& name) {
    return std::string(VANTELO_STARTER_DIR) + "/" + name;
}
// The case name is the file name of its reference, so renaming a case needs its file renamed too.
std::string golden(const std::string& name) {
    return std::string(VANTELO_GOLDEN_DIR) + "/" + name + ".ppm";
}

// A scene picture: a sky gradient over green ground with a bright disc, in two colourings.
void writeScene(const std::string& path, bool cool) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kW << " " << kH << "\n255\n";
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Colours change by row only: at y = 36 the cool sky is (112, 162, 216) and the warm
            // one (194, 156, 96), far enough apart for a transition to show.
            int r = cool ? 40 + y * 2 : 230 - y, g = cool ? 90 + y * 2 : 120 + y, b = cool ? 180 + y : 60 + y;
            if (y > 36) {
                r = cool ? 20 : 80;
                g = cool ? 110 : 120;
                b = cool ? 90 : 40;
            }
            // The disc has radius 8 around (70, 14), the rim left out, so it covers x from 63 to
            // 77. Lying off centre, it gives away a mirrored or shifted picture.
            if ((x - 70) * (x - 70) + (y - 14) * (y - 14) < 64)
                r = g = b = 245;
            out.put(char(std::min(255, r))).put(char(std::min(255, g))).put(char(std::min(255, b)));
        }
}

// BGRA → RGB PPM and back.
void writePpm(const std::string& path, const std::vector<uint8_t>& bgra) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kW << " " << kH << "\n255\n";
    for (size_t i = 0; i < bgra.size(); i += 4)
        out.put(char(bgra[i + 2])).put(char(bgra[i + 1])).put(char(bgra[i]));
}
// A file that can't be opened leaves magic empty and so ends in the same false as a wrong header
// or size.
bool readPpm(const std::string& path, std::vector<uint8_t>& rgb) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one whitespace byte parts the header from the samples; leaving it in the stream
    // would shift every channel by one byte.
    in.get();
    if (magic != "P6" || w != kW || h != kH || max != 255)
        return false;
    rgb.resize(size_t(kW) * kH * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    // A short read sets the stream's fail bit, so a truncated reference is refused rather than
    // compared with zeros at its end.
    return bool(in);
}

// Peak signal-to-noise ratio in decibels over the three colour channels; alpha is not compared. An
// error of one level everywhere gives about 48 dB, and the limit of 38 dB is reached at a mean
// square error near 10.3, some 3.2 levels.
double psnr(const std::vector<uint8_t>& bgra, const std::vector<uint8_t>& rgb) {
    double sum = 0;
    for (size_t p = 0; p < size_t(kW) * kH; ++p)
        for (int c = 0; c < 3; ++c) {
            // The frame is BGRA and the reference RGB: c = 0 pairs offset 2 of the pixel with
            // offset 0, which is red in both.
            const double d = double(bgra[p * 4 + 2 - c]) - double(rgb[p * 3 + c]);
            sum += d * d;
        }
    const double mse = sum / (kW * kH * 3);
    // Identical pictures would divide by zero, so they get a fixed value well above the limit.
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// One golden case: build adds the material to a composition that already holds both scenes, and t
// is the moment rendered, in microseconds. The dir argument is where the generated pictures lie.
struct Golden {
    const char* name;
    int64_t t;
    std::function<void(HVIRTUALVIDEO, HSCENE first, const std::string& dir)> build;
};

} // namespace

TEST(MaterialGolden, SmallCompositionsMatchTheirReferences) {
    // Skipping comes before anything is drawn, so a writing run without a context leaves the
    // references as they are.
    if (!ve::gpuShadersAvailable())
        GTEST_SKIP() << "no OpenGL ES context: " << ve::gpuShaderDescription();
    vetest::TempDir dir;
    writeScene(dir.file("warm.ppm"), false);
    writeScene(dir.file("cool.ppm"), true);
    // An 8 by 2 white picture, 8 * 2 * 3 = 48 bytes of 0xff. The temporary stream closes at the
    // end of the statement, so the file is complete before a caption opens it.
    std::ofstream(dir.file("caption.ppm"), std::ios::binary) << "P6\n8 2\n255\n" << std::string(48, '\xff');
    const Golden cases[] = {
        {"filter_sepia", 500000,
         [](HVIRTUALVIDEO vv, HSCENE, const std::string&) {
             rdVEAddFilter(vv, starter("Filter/sepia/sepia.frag").c_str(), 0, 2000000);
         }},
        {"filter_vignette_vivid", 500000,
         [](HVIRTUALVIDEO vv, HSCENE, const std::string&) {
             rdVEAddFilter(vv, starter("Filter/vivid/vivid.frag").c_str(), 0, 2000000);
             rdVEAddFilter(vv, starter("Filter/vignette/vignette.frag").c_str(), 0, 2000000);
         }},
        {"transition_circle_half", 1000000,
         [](HVIRTUALVIDEO vv, HSCENE first, const std::string&) {
             // The transition lasts 1 s centred on the cut at 1 s, so t = 1000000 is progress 0.5;
             // the slide below at 833333 is progress 0.333.
             rdVESetSceneTransitionWithShader(
                 vv, first, starter("Transition/circle_open/circle_open.frag").c_str(), 1000000);
         }},
        {"transition_slide_third", 833333,
         [](HVIRTUALVIDEO vv, HSCENE first, const std::string&) {
             rdVESetSceneTransitionWithShader(
                 vv, first, starter("Transition/slide_left/slide_left.frag").c_str(), 1000000);
         }},
        {"effect_dream", 500000,
         [](HVIRTUALVIDEO vv, HSCENE, const std::string&) {
             rdVEAddFilter(vv, starter("VideoEffect/9241_dream/config.json").c_str(), 0, 1000000);
         }},
        {"caption_drop_middle", 250000,
         [](HVIRTUALVIDEO vv, HSCENE, const std::string& d) {
             HCAPTION c =
                 rdVECreateCaption(vv, (d + "/caption.ppm").c_str(), 0, 2000000, {0.3f, 0.4f, 0.7f, 0.55f});
             rdVEAddCaption(vv, 0, c);
             rdVESetCaptionAnimation(vv, c, 7);
             // With an animation of 0.5 s, the render at 0.25 s catches the caption half way.
             rdVESetCaptionAnimationTime(vv, c, 500000);
         }},
    };
    // Only the presence of the variable counts: setting it to 0 writes the references as well.
    const bool write = std::getenv("VANTELO_GOLDEN_WRITE") != nullptr;
    for (const Golden& g : cases) {
        SCOPED_TRACE(g.name);
        // Each case gets a composition of its own, so no material carries over into the next one.
        HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
        HSCENE first = rdVECreateScene(0, 1000000);
        rdVESetMediaDisplayMode(rdVESceneAddMedia(first, dir.file("warm.ppm").c_str()), 3);
        rdVEAddScene(vv, first);
        HSCENE second = rdVECreateScene(1000000, 2000000);
        rdVESetMediaDisplayMode(rdVESceneAddMedia(second, dir.file("cool.ppm").c_str()), 3);
        rdVEAddScene(vv, second);
        g.build(vv, first, dir.path());
        std::vector<uint8_t> frame(size_t(kW) * kH * 4);
        {
            // The inner block ends the renderer's life before the composition it draws is
            // destroyed.
            ve::Renderer renderer(
                std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
            ASSERT_EQ(renderer.render(g.t, kW, kH, frame.data(), kW * 4), VE_RESULT_OK);
        }
        rdVEVirtualVideoDestory(vv);
        if (write) {
            writePpm(golden(g.name), frame);
            continue;
        }
        std::vector<uint8_t> reference;
        // This has to be an ASSERT: psnr indexes the reference without checking its size. It ends
        // the whole test, while a low PSNR below lets the other cases run.
        ASSERT_TRUE(readPpm(golden(g.name), reference)) << golden(g.name);
        EXPECT_GT(psnr(frame, reference), kMinPsnr);
    }
}

} // namespace MaterialGoldenTest_cpp
