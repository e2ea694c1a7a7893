// Shader materials, video effects and caption animations on synthetic frames: what each kind of
// material does to the pixels, in and out of its time, on the GPU path and without it.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/CaptionAnimation.h"
#include "videoengine/render/GpuShader.h"
#include "videoengine/render/MaterialConfig.h"
#include "videoengine/render/Renderer.h"
#include "videoengine/render/ShaderSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace MaterialRenderTest_cpp {

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};
// Red and blue differ by 200 levels or more in two channels, so with the tolerances used here, 2
// to 4, no pixel can count as both.
constexpr Rgb kRed{220, 20, 20}, kBlue{20, 40, 230}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// The temporary stream is flushed and closed when the statement ends, so the engine can open the
// file as soon as this returns.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes a binary PPM, asking f for each pixel row by row from the top. The ASSERT leaves only
// this helper, not the test that called it. Channels are cut to a byte, so f must stay within 0 to
// 255.
void writePpm(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& f) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = f(x, y);
            const unsigned char px[3] = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                         static_cast<unsigned char>(c.b)};
            std::fwrite(px, 1, 3, file);
        }
    std::fclose(file);
}

// The starter materials kept with the program's data.
std::string starter(const std::string& name) {
    return std::string(VANTELO_STARTER_DIR) + "/" + name;
}

// Messages the engine logs while a test runs.
std::mutex g_logLock;
// Shared between the log handler and the tests; hold g_logLock for every access.
std::vector<std::string> g_log;
// Copies the text into a string, so the message pointer need not outlive the call.
void keepLog(int32_t, const char* message, void*) {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log.emplace_back(message);
}

// Shared ground for the pixel tests. The source pictures are written once for the suite, while
// composition, log and renderer are new for each test. A test builds scenes on vv, calls render
// for a moment in time, then reads the result through at or countNear, which look at the last
// frame rendered.
class MaterialRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new vetest::TempDir();
        writePpm(file("red.ppm"), 32, 24, [](int, int) { return kRed; });
        writePpm(file("blue.ppm"), 32, 24, [](int, int) { return kBlue; });
        writePpm(file("white.ppm"), 40, 10, [](int, int) { return kWhite; });
        // Subtracting from alpha rather than from 1 inverts colour that is premultiplied; for an
        // opaque pixel both are the same, so red (220, 20, 20) becomes (35, 235, 235).
        writeText(file("invert.frag"), "vec4 filterColor(vec2 uv) {\n"
                                       "    vec4 c = getColor(uv);\n"
                                       "    return vec4(c.a - c.rgb, c.a);\n"
                                       "}\n");
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, as dir is null outside them.
    static std::string file(const std::string& name) { return dir->file(name); }

    void SetUp() override {
        vv = rdVEVirtualVideoCreate();
        {
            std::lock_guard<std::mutex> guard(g_logLock);
            // Clearing before the handler is set keeps messages of an earlier test from answering
            // this test's calls to logged.
            g_log.clear();
        }
        veSetLogHandler(keepLog, nullptr);
    }
    void TearDown() override {
        veSetLogHandler(nullptr, nullptr);
        // Undoes the switch made by the test that runs without GL. It stands here because TearDown
        // also runs after a failed ASSERT, so later tests get the GPU path back either way.
        ve::setGpuShadersEnabled(true);
        rdVEVirtualVideoDestory(vv);
    }
    // True if any message since SetUp contains the given part. It takes g_logLock itself, so the
    // caller must not hold it.
    static bool logged(const std::string& part) {
        std::lock_guard<std::mutex> guard(g_logLock);
        for (const std::string& line : g_log)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Adds a scene showing one of the suite's pictures. It returns a value, so it can only use
    // EXPECT; a fatal ASSERT needs a void function.
    HSCENE addScene(int64_t start, int64_t end, const char* picture) {
        HSCENE scene = rdVECreateScene(start, end);
        EXPECT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
        HMEDIA media = rdVESceneAddMedia(scene, file(picture).c_str());
        EXPECT_NE(media, nullptr);
        rdVESetMediaDisplayMode(media, 3);
        return scene;
    }
    // Red for [0, 1 s), blue for [1 s, 2 s), with a transition of 1 s on the cut: progress p at
    // 0.5 + p s.
    HSCENE twoScenes() {
        // The transition itself is left to the caller, who sets it on the returned scene, the
        // outgoing one.
        HSCENE first = addScene(0, 1000000, "red.ppm");
        addScene(1000000, 2000000, "blue.ppm");
        return first;
    }
    void render(int64_t t, int w = 64, int h = 48) {
        width = w;
        height = h;
        // Zeroing the buffer makes sure that no pixel of an earlier render can satisfy a later
        // check.
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        // The renderer is made on first use and then kept, so tests that change a material between
        // two renders also check that the same renderer picks up the change.
        if (!renderer)
            renderer = std::make_unique<ve::Renderer>(
                std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
        ASSERT_EQ(renderer->render(t, w, h, pixels.data(), w * 4), VE_RESULT_OK);
    }
    // Reads the pixel at a fraction of the last frame, from the top left. On 64 by 48, at(0.1,
    // 0.9) is pixel (6, 43); a fraction of 1 is held to the last column or row instead of running
    // past the buffer.
    Rgb at(double fx, double fy) const {
        const int x = std::min(width - 1, static_cast<int>(fx * width));
        const int y = std::min(height - 1, static_cast<int>(fy * height));
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        // Pixels are stored as BGRA, hence the reversed order.
        return {p[2], p[1], p[0]};
    }
    // How many pixels lie within tol of a colour.
    int countNear(Rgb c, int tol) const {
        int n = 0;
        // Each comparison adds 0 or 1. All three channels must be within tol, the limit included,
        // and alpha is ignored. Comparing the count with pixelCount() thus tests the whole frame
        // at once.
        for (size_t i = 0; i < pixels.size(); i += 4)
            n += std::abs(pixels[i + 2] - c.r) <= tol && std::abs(pixels[i + 1] - c.g) <= tol &&
                 std::abs(pixels[i] - c.b) <= tol;
        return n;
    }
    int pixelCount() const { return width * height; }

    static vetest::TempDir* dir;
    HVIRTUALVIDEO vv = nullptr;
    std::unique_ptr<ve::Renderer> renderer;
    // The last rendered frame, four bytes per pixel with no padding between rows; width and height
    // below always belong to it.
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};
vetest::TempDir* MaterialRenderTest::dir = nullptr;

// A macro rather than a function, so a failure names the line of the check. Each argument is
// evaluated once. A braced Rgb with commas must be wrapped in parentheses, or the preprocessor
// splits it into several arguments.
#define EXPECT_RGB_NEAR(actual, expected, tol)                                                               \
    do {                                                                                                     \
        const Rgb a_ = (actual), e_ = (expected);                                                            \
        EXPECT_NEAR(a_.r, e_.r, tol);                                                                        \
        EXPECT_NEAR(a_.g, e_.g, tol);                                                                        \
        EXPECT_NEAR(a_.b, e_.b, tol);                                                                        \
    } while (0)

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body and
// before any work; inside a helper it would not stop the test.
#define REQUIRE_GPU()                                                                                        \
    if (!ve::gpuShadersAvailable())                                                                          \
    GTEST_SKIP() << "no OpenGL ES context on this machine: " << ve::gpuShaderDescription()

TEST(ShaderSource, ParametersTakeTheirDefaultsFromTheirComment) {
    const std::vector<ve::UniformDecl> u =
        ve::parseUniforms("uniform float smoothness; // = 0.3\n"
                          "uniform highp vec3 tint; // = vec3(1.0, .5, 2)\n"
                          "uniform vec2 centre; // = vec2(0.25)\n"
                          "uniform bool flipped; // = true\n"
                          "uniform int count;\n"
                          "uniform sampler2D noiseTex;\n"
                          "uniform float progress; // provided\n"
                          "// uniform float commented; = 4\n");
    // Eight lines give six parameters: progress is provided by the engine and the last line is
    // commented out. Being an ASSERT, it also guards the indexing below.
    ASSERT_EQ(u.size(), 6u);
    EXPECT_EQ(u[0].name, "smoothness");
    EXPECT_FLOAT_EQ(u[0].defaults[0], 0.3f);
    EXPECT_EQ(u[1].components, 3);
    EXPECT_FLOAT_EQ(u[1].defaults[1], 0.5f);
    EXPECT_FLOAT_EQ(u[1].defaults[2], 2.0f);
    EXPECT_FLOAT_EQ(u[2].defaults[1], 0.25f) << "one value fills the vector";
    EXPECT_EQ(u[3].type, ve::UniformDecl::Type::Bool);
    EXPECT_FLOAT_EQ(u[3].defaults[0], 1.0f);
    EXPECT_EQ(u[4].type, ve::UniformDecl::Type::Int);
    EXPECT_EQ(u[5].type, ve::UniformDecl::Type::Sampler);
    // The material's own declaration of a provided name is dropped, its version line too.
    const std::string program =
        ve::assembleFragment(ve::ShaderKind::Transition, "#version 330\nuniform float progress;\nvec4 "
                                                         "transition(vec2 uv) { return getToColor(uv); }\n");
    EXPECT_EQ(program.find("#version 330"), std::string::npos);
    // Equal first and last positions mean the declaration is not there twice; a second one would
    // come from the material's own line.
    EXPECT_EQ(program.find("uniform float progress;"), program.rfind("uniform float progress;"));
}

TEST(MaterialConfig, EffectConfigsAndTheirRefusals) {
    vetest::TempDir d;
    // The shader file has to exist, since a config naming a missing one is refused below.
    writeText(d.file("a.frag"),
              "uniform float amount; // = 0.5\nvec4 filterColor(vec2 uv) { return getColor(uv); }\n");
    // The trailing slash matters: the expected paths below are this string with the file name
    // appended.
    const std::string folder = d.path() + "/";
    auto two = ve::parseFilterConfig(
        R"({"version":1,"type":"effect","period":2,"passes":[{"avfilter":"hflip,eq=brightness=0.1"},
            {"shader":"a.frag","params":{"amount":{"keys":[[1,4],[0,0]]},"tint":[1,0.5,0.25]},
             "textures":{"noiseTex":"noise.png"}}]})",
        folder);
    ASSERT_TRUE(two);
    ASSERT_EQ(two->passes.size(), 2u);
    EXPECT_DOUBLE_EQ(two->period, 2);
    EXPECT_EQ(two->passes[0].kind, ve::MaterialPass::Kind::AvFilter);
    const ve::MaterialPass& shader = two->passes[1];
    ASSERT_EQ(shader.params.size(), 2u);
    // The keys are given out of order, as (1, 4) and (0, 0). Sorted, they run from 0 to 4, so
    // progress 0.25 gives 1.
    EXPECT_FLOAT_EQ(shader.params[0].at(0.25)[0], 1.0f) << "keys sorted by progress, linear between";
    EXPECT_FLOAT_EQ(shader.params[0].at(2)[0], 4.0f) << "held after the last key";
    EXPECT_EQ(shader.params[1].components, 3);
    ASSERT_EQ(shader.textures.size(), 1u);
    // No noise.png was written to the folder, so this also shows that parsing resolves a texture's
    // path without needing the file.
    EXPECT_EQ(shader.textures[0].second, folder + "noise.png");

    // Each row must yield no material at all. Rows that name a.frag itself cannot fail for a
    // missing file, as it lies in the folder.
    const struct {
        const char* what;
        const char* json;
    } refused[] = {
        {"not JSON", "{\"shader\": \"a.frag\""},
        {"missing shader file", R"({"shader":"none.frag"})"},
        {"a file outside the folder", R"({"shader":"../a.frag"})"},
        {"an absolute file", R"({"shader":"/etc/passwd"})"},
        {"a filter that reads files", R"({"passes":[{"avfilter":"movie=/etc/passwd"}]})"},
        {"an option naming a file", R"({"passes":[{"avfilter":"curves=psfile=/tmp/x.acv"}]})"},
        {"a second chain", R"({"passes":[{"avfilter":"hflip;[a]vflip"}]})"},
        {"an empty pass list", R"({"passes":[]})"},
        {"a parameter of five numbers", R"({"shader":"a.frag","params":{"x":[1,2,3,4,5]}})"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ve::parseFilterConfig(c.json, folder));
    }
    // The config file spells the type "gray". Like the texture above, the image is resolved
    // against the folder without having to exist.
    auto grey =
        ve::parseTransitionConfig(R"({"version":1,"type":"gray","image":"w.jpeg","softness":0.3})", folder);
    ASSERT_TRUE(grey);
    EXPECT_TRUE(grey->grey);
    EXPECT_EQ(grey->image, folder + "w.jpeg");
    EXPECT_DOUBLE_EQ(grey->softness, 0.3);
}

// Every starter shader transition on two solid colours: the outgoing one at 0, the incoming one
// at 1, and something of the change in between.
TEST_F(MaterialRenderTest, EveryStarterShaderTransitionRunsFromTheFirstInputToTheSecond) {
    REQUIRE_GPU();
    HSCENE first = twoScenes();
    // Counted so that an empty or misplaced materials folder fails the test instead of passing
    // with nothing checked.
    int shaders = 0;
    for (const auto& entry : fs::directory_iterator(starter("Transition"))) {
        if (!entry.is_directory())
            continue;
        for (const auto& f : fs::directory_iterator(entry.path())) {
            if (f.path().extension() != ".frag")
                continue;
            ++shaders;
            SCOPED_TRACE(f.path().filename().string());
            // Setting a transition replaces the one before it on the same scene, so one
            // composition serves all the shaders.
            ASSERT_EQ(rdVESetSceneTransitionWithShader(vv, first, f.path().c_str(), 1000000), VE_RESULT_OK);
            // Progress is (t - 500000) / 1000000 here, so the four renders are at 0, 0.5, 0.3 and
            // just under 1.
            render(500000);
            EXPECT_EQ(countNear(kRed, 3), pixelCount()) << "progress 0 shows the outgoing scene";
            render(1000000);
            EXPECT_LT(countNear(kRed, 3), pixelCount()) << "by progress 0.5 the change has begun";
            render(800000);
            EXPECT_LT(countNear(kBlue, 3), pixelCount()) << "at progress 0.3 it has not ended";
            // One microsecond short of 1.5 s keeps the render inside the transition, at progress
            // 0.999999. Later on, the second scene alone would be blue whatever the shader did.
            render(1499999);
            EXPECT_EQ(countNear(kBlue, 3), pixelCount()) << "progress 1 shows the incoming scene";
        }
    }
    EXPECT_GE(shaders, 6);
    // A program that fails to compile is replaced by a crossfade, which would pass the colour
    // checks above; only the log gives it away.
    EXPECT_FALSE(logged("crossfade")) << "every starter program compiles";
}

TEST_F(MaterialRenderTest, AWipeTransitionFollowsItsProgressAcrossTheFrame) {
    REQUIRE_GPU();
    HSCENE first = twoScenes();
    ASSERT_EQ(rdVESetSceneTransitionWithShader(
                  vv, first, starter("Transition/wipe_right/wipe_right.frag").c_str(), 1000000),
              VE_RESULT_OK);
    render(1000000); // progress 0.5: the left half shows the incoming scene, top-left origin kept
    EXPECT_RGB_NEAR(at(0.1, 0.1), kBlue, 3);
    EXPECT_RGB_NEAR(at(0.9, 0.9), kRed, 3);
    // A grey-image transition named through a config file wipes on the CPU.
    vetest::TempDir d;
    // The ramp rises from 0 at the left to 252 at the right. At progress 0.5 the column at 0.1
    // lies far enough below, and the one at 0.9 far enough above, to be clear of the soft edge of
    // 0.1, so each shows one scene unmixed.
    writePpm(d.file("ramp.ppm"), 64, 4, [](int x, int) { return Rgb{x * 4, x * 4, x * 4}; });
    writeText(d.file("config.json"), R"({"version":1,"type":"gray","image":"ramp.ppm","softness":0.1})");
    ASSERT_EQ(rdVESetSceneTransitionWithShader(vv, first, d.file("config.json").c_str(), 1000000),
              VE_RESULT_OK);
    render(1000000);
    EXPECT_RGB_NEAR(at(0.1, 0.5), kBlue, 4);
    EXPECT_RGB_NEAR(at(0.9, 0.5), kRed, 4);
}

TEST_F(MaterialRenderTest, AFilterChangesPixelsOnlyInsideItsSpanAndBelowTheOverlays) {
    REQUIRE_GPU();
    addScene(0, 3000000, "red.ppm");
    // A filter's handle is an HSCENE, so the scene calls further down hide, show and delete it.
    HSCENE filter = rdVEAddFilter(vv, file("invert.frag").c_str(), 1000000, 2000000);
    ASSERT_NE(filter, nullptr);
    const Rgb inverted{255 - kRed.r, 255 - kRed.g, 255 - kRed.b};
    const struct {
        int64_t t;
        // The times sit on both edges of the span: the filter acts at its start, 1 s, and up to
        // 1999999, but no longer at its end, 2 s.
        Rgb expected;
    } cases[] = {{500000, kRed}, {1000000, inverted}, {1999999, inverted}, {2000000, kRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        render(c.t);
        EXPECT_EQ(countNear(c.expected, 2), pixelCount());
    }
    // A hidden filter does nothing.
    ASSERT_EQ(rdVESetSceneStatus(filter, 0), VE_RESULT_OK);
    render(1500000);
    EXPECT_EQ(countNear(kRed, 2), pixelCount());
    // Every starter filter compiles and changes a mid-grey picture somewhere. Film grain is left
    // out of the change: its grains are pixels of a 1080-high frame, and on this frame each pixel
    // shows the mean of some 500 of them, a change of less than a level (MaterialSize compares it).
    ASSERT_EQ(rdVESetSceneStatus(filter, 1), VE_RESULT_OK);
    int filters = 0;
    for (const auto& entry : fs::directory_iterator(starter("Filter"))) {
        if (!entry.is_directory())
            continue;
        for (const auto& f : fs::directory_iterator(entry.path())) {
            if (f.path().extension() != ".frag")
                continue;
            ++filters;
            SCOPED_TRACE(f.path().filename().string());
            // This span begins after the inverting filter has ended at 2 s, so at 2.75 s only the
            // starter filter can change the red.
            HSCENE h = rdVEAddFilter(vv, f.path().c_str(), 2500000, 3000000);
            ASSERT_NE(h, nullptr);
            render(2750000);
            if (f.path().filename() != "grain.frag")
                EXPECT_LT(countNear(kRed, 2), pixelCount());
            // Deleted before the next round, or a filter that does nothing would be hidden by the
            // change its predecessor made.
            ASSERT_EQ(rdVEDeleteScene(h), VE_RESULT_OK);
        }
    }
    EXPECT_GE(filters, 8);
    EXPECT_FALSE(logged("passed through"));
}

TEST_F(MaterialRenderTest, AVideoEffectRunsItsPassesWithParametersOverItsSpan) {
    REQUIRE_GPU();
    vetest::TempDir d;
    // Pass 1 mirrors the picture (libavfilter), pass 2 darkens it by a parameter that runs 1 → 0.
    writeText(d.file("dim.frag"),
              "uniform float keep; // = 1.0\n"
              "vec4 filterColor(vec2 uv) { vec4 c = getColor(uv); return vec4(c.rgb * keep, c.a); }\n");
    writeText(d.file("config.json"), R"({"version":1,"type":"effect","passes":[{"avfilter":"hflip"},
        {"shader":"dim.frag","params":{"keep":{"keys":[[0,1.0],[1,0.0]]}}}]})");
    // Built by hand instead of with addScene, because the media needs a show rectangle: red fills
    // only the left half, which makes mirroring visible.
    HSCENE scene = rdVECreateScene(0, 2000000);
    ASSERT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
    HMEDIA left = rdVESceneAddMedia(scene, file("red.ppm").c_str());
    rdVESetMediaDisplayMode(left, 3);
    ASSERT_EQ(rdVESetMediaShowRect(left, {0, 0, 0.5f, 1}), VE_RESULT_OK);
    ASSERT_NE(rdVEAddFilter(vv, d.file("config.json").c_str(), 0, 2000000), nullptr);
    render(0);
    // Both traces of this scope stay active to its end, so a later failure lists the earlier notes
    // as well.
    SCOPED_TRACE("mirrored: the red half now lies on the right");
    EXPECT_RGB_NEAR(at(0.9, 0.5), kRed, 3);
    EXPECT_RGB_NEAR(at(0.1, 0.5), kBlack, 2);
    // At 1 s of a 2 s span keep has fallen to 0.5, so red (220, 20, 20) is expected as (110, 10,
    // 10), still on the mirrored side.
    render(1000000);
    SCOPED_TRACE("half way: half as bright");
    EXPECT_RGB_NEAR(at(0.9, 0.5), (Rgb{kRed.r / 2, kRed.g / 2, kRed.b / 2}), 3);
    // The starter effects all read and run.
    int effects = 0;
    for (const auto& entry : fs::directory_iterator(starter("VideoEffect"))) {
        const fs::path config = entry.path() / "config.json";
        if (!fs::exists(config))
            continue;
        ++effects;
        SCOPED_TRACE(config.string());
        // Checks the config on its own, so that a reading error can be told from a failure while
        // rendering.
        EXPECT_TRUE(ve::loadFilterMaterial(config.string()));
        HSCENE h = rdVEAddFilter(vv, config.c_str(), 0, 2000000);
        // There is no pixel check here: the mirror and dim effect still covers this time, and a
        // starter effect that did not run shows up through the log check after the loop.
        render(700000);
        ASSERT_EQ(rdVEDeleteScene(h), VE_RESULT_OK);
    }
    EXPECT_GE(effects, 6);
    EXPECT_FALSE(logged("passed through"));
}

TEST_F(MaterialRenderTest, WithoutGlFiltersPassThroughAndShaderTransitionsCrossfade) {
    // Switched off before the first render creates the renderer. With this the test needs no GPU
    // and runs on every machine.
    ve::setGpuShadersEnabled(false);
    HSCENE first = twoScenes();
    // The filter ends at 0.5 s, just where the transition begins, so each fallback is seen without
    // the other.
    ASSERT_NE(rdVEAddFilter(vv, file("invert.frag").c_str(), 0, 500000), nullptr);
    ASSERT_EQ(rdVESetSceneTransitionWithShader(
                  vv, first, starter("Transition/wipe_right/wipe_right.frag").c_str(), 1000000),
              VE_RESULT_OK);
    render(100000);
    EXPECT_EQ(countNear(kRed, 2), pixelCount()) << "the filter passes the frame through";
    render(1000000);
    // Half way the crossfade is the mean of the two scenes: (220 + 20) / 2, (20 + 40) / 2 and (20
    // + 230) / 2 give (120, 30, 125).
    EXPECT_EQ(countNear(Rgb{(kRed.r + kBlue.r) / 2, (kRed.g + kBlue.g) / 2, (kRed.b + kBlue.b) / 2}, 3),
              pixelCount())
        << "the transition crossfades, never a black frame";
    EXPECT_TRUE(logged("passed through"));
    EXPECT_TRUE(logged("crossfade"));
    char version[1024] = {};
    EXPECT_EQ(rdVECheckOpenGLEnv(), 1) << "the CPU fallback keeps the engine usable";
    ASSERT_EQ(rdVEGetOpenGLVersion(version), VE_RESULT_OK);
    EXPECT_NE(std::string(version).find("CPU"), std::string::npos) << version;
}

TEST_F(MaterialRenderTest, AProgramThatDoesNotCompileFallsBackAndIsReportedOnce) {
    REQUIRE_GPU();
    vetest::TempDir d;
    writeText(d.file("broken.frag"), "vec4 transition(vec2 uv) { return undefinedThing(uv); }\n");
    HSCENE first = twoScenes();
    // Setting the transition succeeds although the program is broken: the shader is not refused
    // here, and the failure shows only in rendering.
    ASSERT_EQ(rdVESetSceneTransitionWithShader(vv, first, d.file("broken.frag").c_str(), 1000000),
              VE_RESULT_OK);
    render(1000000);
    EXPECT_RGB_NEAR(at(0.5, 0.5),
                    (Rgb{(kRed.r + kBlue.r) / 2, (kRed.g + kBlue.g) / 2, (kRed.b + kBlue.b) / 2}), 3);
    // A second frame inside the same transition, at progress 0.6, would log the failure again if
    // it were not remembered.
    render(1100000);
    std::lock_guard<std::mutex> guard(g_logLock);
    int reports = 0;
    for (const std::string& line : g_log)
        reports += line.find("broken.frag") != std::string::npos;
    EXPECT_EQ(reports, 1);
    char version[1024] = {};
    // One broken material must not switch the engine to its CPU path: the version still names
    // OpenGL ES.
    ASSERT_EQ(rdVEGetOpenGLVersion(version), VE_RESULT_OK);
    EXPECT_NE(std::string(version).find("OpenGL ES"), std::string::npos) << version;
}

TEST(CaptionAnimation, PosesAtStartMiddleAndEnd) {
    // The start poses read dx, dy, scale, angle, alpha, reveal. An empty pair of braces is the
    // default pose, the caption at rest, in which every animation has to end. Slide left, for one,
    // starts at dx = -1, a full caption width to the left.
    const struct {
        int32_t id;
        ve::CaptionPose start, end;
    } cases[] = {
        {ve::kCaptionFade, {0, 0, 1, 0, 0, 1}, {}},        {ve::kCaptionSlideLeft, {-1, 0, 1, 0, 0, 1}, {}},
        {ve::kCaptionSlideUp, {0, 1, 1, 0, 0, 1}, {}},     {ve::kCaptionZoom, {0, 0, 0, 0, 1, 1}, {}},
        {ve::kCaptionRotate, {0, 0, 0.5, -180, 0, 1}, {}}, {ve::kCaptionTypewriter, {0, 0, 1, 0, 1, 0}, {}},
        {ve::kCaptionDrop, {0, -2, 1, 0, 0, 1}, {}},       {ve::kCaptionPop, {0, 0, 0, 0, 1, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The fraction 5 lies past the end of the animation and must hold the end pose rather than
        // run on.
        for (const auto& [f, e] : {std::pair{0.0, c.start}, std::pair{1.0, c.end}, std::pair{5.0, c.end}}) {
            const ve::CaptionPose p = ve::captionPose(c.id, f);
            EXPECT_NEAR(p.dx, e.dx, 1e-9);
            EXPECT_NEAR(p.dy, e.dy, 1e-9);
            EXPECT_NEAR(p.scale, e.scale, 1e-9);
            EXPECT_NEAR(p.angle, e.angle, 1e-9);
            EXPECT_NEAR(p.alpha, e.alpha, 1e-9);
            EXPECT_NEAR(p.reveal, e.reveal, 1e-9);
        }
        // The middle lies between the two ends for the values that move.
        const ve::CaptionPose m = ve::captionPose(c.id, 0.5);
        const ve::CaptionPose s = c.start;
        // Guards the table itself: a row whose start equals the rest pose would prove nothing
        // about movement.
        const bool moves =
            s.dx != 0 || s.dy != 0 || s.scale != 1 || s.angle != 0 || s.alpha != 1 || s.reveal != 1;
        EXPECT_TRUE(moves);
        // The angle is not compared; the rotating row also changes its scale and alpha, so it is
        // still caught.
        EXPECT_TRUE(m.dx != s.dx || m.dy != s.dy || m.scale != s.scale || m.alpha != s.alpha ||
                    m.reveal != s.reveal);
    }
    EXPECT_EQ(ve::captionPose(42, 0.0).scale, 1) << "an unknown id is the caption at rest";
}

TEST_F(MaterialRenderTest, ACaptionSlidesInAndATypewriterRevealsItsPicture) {
    addScene(0, 4000000, "blue.ppm");
    // A white caption across the middle band of the frame.
    HCAPTION caption =
        rdVECreateCaption(vv, file("white.ppm").c_str(), 0, 4000000, {0.25f, 0.4f, 0.75f, 0.6f});
    ASSERT_NE(caption, nullptr);
    ASSERT_EQ(rdVEAddCaption(vv, 0, caption), VE_RESULT_OK);
    ASSERT_EQ(rdVESetCaptionAnimation(vv, caption, ve::kCaptionSlideLeft), VE_RESULT_OK);
    ASSERT_EQ(rdVESetCaptionAnimationTime(vv, caption, 1000000), VE_RESULT_OK);
    // The caption is half the frame wide, from 0.25 to 0.75. A width further left it covers -0.25
    // to 0.25, so the centre shows the background.
    render(0);
    SCOPED_TRACE("at the start the caption lies a width to the left");
    EXPECT_RGB_NEAR(at(0.5, 0.5), kBlue, 3);
    render(500000);
    SCOPED_TRACE("in the middle it has come most of the way");
    EXPECT_RGB_NEAR(at(0.3, 0.5), kWhite, 3);
    // Blue at 0.7 means the right edge has not yet come within a tenth of the caption's width of
    // its resting place at 0.75.
    EXPECT_RGB_NEAR(at(0.7, 0.5), kBlue, 3);
    render(1000000);
    SCOPED_TRACE("at the end it rests in its rectangle");
    EXPECT_RGB_NEAR(at(0.3, 0.5), kWhite, 3);
    EXPECT_RGB_NEAR(at(0.7, 0.5), kWhite, 3);

    // Only the animation changes; its time of 1 s stays as set above, so 0.5 s is again the
    // middle. With half revealed, white reaches from 0.25 to 0.5, which takes in 0.3 but not 0.7.
    ASSERT_EQ(rdVESetCaptionAnimation(vv, caption, ve::kCaptionTypewriter), VE_RESULT_OK);
    render(500000);
    SCOPED_TRACE("the left half is typed");
    EXPECT_RGB_NEAR(at(0.3, 0.5), kWhite, 3);
    SCOPED_TRACE("the right half not yet");
    EXPECT_RGB_NEAR(at(0.7, 0.5), kBlue, 3);
    // Going back in time after a later frame shows that the pose follows from the time asked for
    // and not from what was drawn before.
    render(0);
    EXPECT_EQ(countNear(kWhite, 3), 0) << "nothing typed at the start";
}

} // namespace

} // namespace MaterialRenderTest_cpp

#undef EXPECT_RGB_NEAR
#undef REQUIRE_GPU
