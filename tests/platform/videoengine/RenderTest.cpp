// Golden checks of the frame renderer on synthetic pictures: where each picture lands, which
// part of it shows and how layers stack and mix.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/common/YuvFromBgra.h"
#include "videoengine/decode/SnapshotReader.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/MediaAnimationConfig.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/ChromaKey.h"
#include "videoengine/render/FramePlan.h"
#include "videoengine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace RenderTest_cpp {

namespace {

struct Rgb {
    int r, g, b;
};

// A P6 picture of w × h whose pixel colour comes from f(x, y).
void writePpm(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& f) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = f(x, y);
            const unsigned char px[3] = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                         static_cast<unsigned char>(c.b)};
            std::fwrite(px, 1, 3, file);
        }
    }
    std::fclose(file);
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0},
    kYellow{255, 255, 0};

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new vetest::TempDir();
        // Quadrants: red top left, green top right, blue bottom left, white bottom right.
        writePpm(file("quad.ppm"), 80, 80,
                 [](int x, int y) { return y < 40 ? (x < 40 ? kRed : kGreen) : (x < 40 ? kBlue : kWhite); });
        writePpm(file("quadwide.ppm"), 80, 60,
                 [](int x, int y) { return y < 30 ? (x < 40 ? kRed : kGreen) : (x < 40 ? kBlue : kWhite); });
        writePpm(file("red.ppm"), 40, 30, [](int, int) { return kRed; });
        writePpm(file("blue.ppm"), 40, 30, [](int, int) { return kBlue; });
        writePpm(file("yellow.ppm"), 40, 30, [](int, int) { return kYellow; });
        // Dark on the left, bright on the right: the wipe runs left to right.
        writePpm(file("halfmask.ppm"), 20, 20, [](int x, int) { return x < 10 ? kBlack : kWhite; });
        writePpm(file("ramp.ppm"), 256, 4, [](int x, int) { return Rgb{x, x, x}; });
        FILE* frag = std::fopen(file("fade.frag").c_str(), "w");
        ASSERT_NE(frag, nullptr);
        std::fputs("vec4 transition(vec2 uv) { return mix(getFromColor(uv), getToColor(uv), progress); }\n",
                   frag);
        std::fclose(frag);
        ASSERT_TRUE(vetest::makePatternClip(file("pattern.mp4")));
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static std::string file(const std::string& name) { return dir->file(name); }

    void SetUp() override { vv = rdVEVirtualVideoCreate(); }
    // The pattern clip alone for 2 s, rendered at its own size: the model for a renderer.
    std::shared_ptr<ve::VirtualVideo> patternClipAlone() {
        addMedia(addScene(0, 2000000), "pattern.mp4");
        width = vetest::PatternClip::kWidth;
        height = vetest::PatternClip::kHeight;
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        return std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
    }
    void TearDown() override { rdVEVirtualVideoDestory(vv); }

    HSCENE addScene(int64_t start, int64_t end, bool pip = false) {
        HSCENE scene = pip ? rdVECreatePIPScene(start, end) : rdVECreateScene(start, end);
        EXPECT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
        return scene;
    }
    HMEDIA addMedia(HSCENE scene, const std::string& name, SLIDE_RECT rect = {0, 0, 1, 1}) {
        HMEDIA media = rdVESceneAddMedia(scene, file(name).c_str());
        EXPECT_NE(media, nullptr);
        rdVESetMediaDisplayMode(media, 3);
        rdVESetMediaShowRect(media, rect);
        return media;
    }
    void render(int64_t t, int w = 160, int h = 120) {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        auto object =
            std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
        ve::Renderer renderer(object);
        ASSERT_EQ(renderer.render(t, w, h, pixels.data(), w * 4), VE_RESULT_OK);
    }
    Rgb at(double fx, double fy) const {
        const int x = static_cast<int>(fx * width), y = static_cast<int>(fy * height);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[2], p[1], p[0]};
    }

    static vetest::TempDir* dir;
    HVIRTUALVIDEO vv = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};
vetest::TempDir* RenderTest::dir = nullptr;

#define EXPECT_RGB_NEAR(actual, expected, tol)                                                               \
    do {                                                                                                     \
        const Rgb a_ = (actual), e_ = (expected);                                                            \
        EXPECT_NEAR(a_.r, e_.r, tol);                                                                        \
        EXPECT_NEAR(a_.g, e_.g, tol);                                                                        \
        EXPECT_NEAR(a_.b, e_.b, tol);                                                                        \
    } while (0)

TEST_F(RenderTest, ShowRectangleCropAndFlips) {
    struct Case {
        const char* what;
        SLIDE_RECT crop;
        int flip;
        Rgb topLeft, bottomRight;
    } cases[] = {
        {"plain", {0, 0, 0, 0}, 0, kRed, kWhite},
        {"crop to the top right quadrant", {0.5f, 0, 1, 0.5f}, 0, kGreen, kGreen},
        {"horizontal flip", {0, 0, 0, 0}, 1, kGreen, kBlue},
        {"vertical flip", {0, 0, 0, 0}, 2, kBlue, kGreen},
        {"both flips", {0, 0, 0, 0}, 3, kWhite, kRed},
    };
    HSCENE scene = addScene(0, 1000000);
    // The picture fills the right half of the frame; the left half stays black.
    HMEDIA media = addMedia(scene, "quad.ppm", {0.5f, 0, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(rdVESetMediaClip(media, c.crop), VE_RESULT_OK);
        ASSERT_EQ(rdVESetMediaFlip(media, c.flip), VE_RESULT_OK);
        render(500000);
        EXPECT_RGB_NEAR(at(0.55, 0.05), c.topLeft, 8);
        EXPECT_RGB_NEAR(at(0.95, 0.95), c.bottomRight, 8);
        EXPECT_RGB_NEAR(at(0.25, 0.5), kBlack, 0);
    }
}

TEST_F(RenderTest, RotationTurnsClockwiseAboutTheCentre) {
    HSCENE scene = addScene(0, 1000000);
    HMEDIA media = addMedia(scene, "quad.ppm");
    const struct {
        int angle;
        Rgb topLeft, topRight;
    } cases[] = {{0, kRed, kGreen}, {90, kBlue, kRed}, {180, kWhite, kBlue}, {270, kGreen, kWhite}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        ASSERT_EQ(rdVESetMediaAnimationAngle(media, c.angle), VE_RESULT_OK);
        render(0, 120, 120);
        EXPECT_RGB_NEAR(at(0.1, 0.1), c.topLeft, 8);
        EXPECT_RGB_NEAR(at(0.9, 0.1), c.topRight, 8);
    }
    // 45 degrees: the corners of the frame fall outside the turned square.
    ASSERT_EQ(rdVESetMediaAnimationAngle(media, 45), VE_RESULT_OK);
    render(0, 120, 120);
    EXPECT_RGB_NEAR(at(0.02, 0.02), kBlack, 0);
}

TEST_F(RenderTest, DisplayModesFitOverColourOrBlurredCopy) {
    HSCENE scene = addScene(0, 1000000);
    HMEDIA media = rdVESceneAddMedia(scene, file("quadwide.ppm").c_str()); // 4:3 in a 2:1 frame
    ASSERT_EQ(rdVESetMediaDisplayMode(media, 0), VE_RESULT_OK);
    ASSERT_EQ(rdVESetMediaBkColor(media, (255u << 24) | (0u << 16) | (0u << 8) | 255u), VE_RESULT_OK); // blue
    render(0, 200, 100);
    // 4:3 at full height is 133 px wide, centred: 33 px of background each side.
    EXPECT_RGB_NEAR(at(0.05, 0.5), kBlue, 2);
    EXPECT_RGB_NEAR(at(0.95, 0.5), kBlue, 2);
    EXPECT_RGB_NEAR(at(0.2, 0.1), kRed, 8);
    EXPECT_RGB_NEAR(at(0.8, 0.9), kWhite, 8);

    ASSERT_EQ(rdVESetMediaDisplayMode(media, 1), VE_RESULT_OK);
    render(0, 200, 100);
    // The sides show a blurred copy: reddish at the top left, not the background colour.
    const Rgb side = at(0.02, 0.1);
    EXPECT_GT(side.r, 100);
    EXPECT_LT(side.b, 100);
    EXPECT_RGB_NEAR(at(0.2, 0.1), kRed, 8);
}

// A fitted picture keeps to its show rectangle: shrunk about the frame's centre, it uncovers the
// background colour around it, and the whole frame as its rectangle fits it as before.
TEST_F(RenderTest, FittedPictureKeepsToItsShowRectangle) {
    HSCENE scene = addScene(0, 1000000);
    HMEDIA media = rdVESceneAddMedia(scene, file("quadwide.ppm").c_str()); // 4:3 in a 2:1 frame
    ASSERT_EQ(rdVESetMediaDisplayMode(media, 0), VE_RESULT_OK);
    ASSERT_EQ(rdVESetMediaBkColor(media, (0u << 24) | (255u << 16) | (255u << 8) | 255u),
              VE_RESULT_OK); // yellow
    // The fitted place (133 x 100 px, centred) at half its size: x 1/3 .. 2/3, y 1/4 .. 3/4.
    ASSERT_EQ(rdVESetMediaShowRect(media, {1.0f / 3, 0.25f, 2.0f / 3, 0.75f}), VE_RESULT_OK);
    render(0, 200, 100);
    EXPECT_RGB_NEAR(at(0.5, 0.1), kYellow, 2);  // above the picture
    EXPECT_RGB_NEAR(at(0.25, 0.5), kYellow, 2); // left of it
    EXPECT_RGB_NEAR(at(0.37, 0.3), kRed, 8);
    EXPECT_RGB_NEAR(at(0.63, 0.7), kWhite, 8);
    // A rectangle of another shape: the picture keeps its own, centred in it.
    ASSERT_EQ(rdVESetMediaShowRect(media, {0, 0, 1, 0.5f}), VE_RESULT_OK);
    render(0, 200, 100);
    EXPECT_RGB_NEAR(at(0.25, 0.25), kYellow, 2); // beside the picture in its rectangle
    EXPECT_RGB_NEAR(at(0.5, 0.75), kYellow, 2);  // below the rectangle
    EXPECT_RGB_NEAR(at(0.35, 0.1), kRed, 8);
}

TEST_F(RenderTest, OpacityAndPictureInPictureOrderWithCaptionOnTop) {
    HSCENE main = addScene(0, 1000000);
    HMEDIA base = addMedia(main, "red.ppm");
    ASSERT_EQ(rdVESetMediaTransparency(base, 0.5), VE_RESULT_OK);
    render(0);
    EXPECT_RGB_NEAR(at(0.5, 0.5), (Rgb{128, 0, 0}), 3);

    HSCENE low = addScene(0, 1000000, true);
    HSCENE high = addScene(0, 1000000, true);
    addMedia(high, "blue.ppm", {0, 0, 0.5f, 1});
    addMedia(low, "yellow.ppm", {0, 0, 1, 1});
    ASSERT_EQ(rdVESetPIPSceneLevel(vv, high, 2), VE_RESULT_OK);
    ASSERT_EQ(rdVESetPIPSceneLevel(vv, low, 1), VE_RESULT_OK);
    render(0);
    EXPECT_RGB_NEAR(at(0.25, 0.5), kBlue, 4);
    EXPECT_RGB_NEAR(at(0.75, 0.5), kYellow, 4);
    ASSERT_EQ(rdVESetPIPSceneLevel(vv, low, 3), VE_RESULT_OK);
    render(0);
    EXPECT_RGB_NEAR(at(0.25, 0.5), kYellow, 4);

    // A caption lies above every scene; hidden it is left out.
    HCAPTION caption = rdVECreateCaption(vv, file("red.ppm").c_str(), 0, 1000000, {0, 0, 0.5f, 0.5f});
    ASSERT_EQ(rdVEAddCaption(vv, 0, caption), VE_RESULT_OK);
    render(0);
    EXPECT_RGB_NEAR(at(0.25, 0.25), kRed, 4);
    EXPECT_RGB_NEAR(at(0.25, 0.75), kYellow, 4);
    ASSERT_EQ(rdVESetCaptionStatus(caption, 0), VE_RESULT_OK);
    render(0);
    EXPECT_RGB_NEAR(at(0.25, 0.25), kYellow, 4);
    // Hidden scenes are left out too.
    ASSERT_EQ(rdVESetSceneStatus(low, 0), VE_RESULT_OK);
    render(0);
    EXPECT_RGB_NEAR(at(0.75, 0.5), (Rgb{128, 0, 0}), 3);
}

TEST_F(RenderTest, CaptionFadesIn) {
    HCAPTION caption = rdVECreateCaption(vv, file("yellow.ppm").c_str(), 0, 1000000, {0, 0, 1, 1});
    ASSERT_EQ(rdVEAddCaption(vv, 0, caption), VE_RESULT_OK);
    ASSERT_EQ(rdVESetCaptionFadeTime(vv, caption, 400000, 0), VE_RESULT_OK);
    render(200000);
    EXPECT_RGB_NEAR(at(0.5, 0.5), (Rgb{128, 128, 0}), 4);
    render(600000);
    EXPECT_RGB_NEAR(at(0.5, 0.5), kYellow, 2);
}

// A clip's fades take its picture in from black and out to black on the main track, and show
// the picture below through a picture-in-picture clip; a second's fades fit a 1 s scene.
TEST_F(RenderTest, MediaFadesTakeThePictureInAndOut) {
    HSCENE main = addScene(0, 1000000);
    HMEDIA base = addMedia(main, "red.ppm");
    ASSERT_EQ(rdVESetMediaFadeTime(base, 400000, 200000), VE_RESULT_OK);
    const struct {
        int64_t t;
        Rgb shown;
    } cases[] = {{0, kBlack}, {200000, {128, 0, 0}}, {500000, kRed}, {900000, {128, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        render(c.t);
        EXPECT_RGB_NEAR(at(0.5, 0.5), c.shown, 4);
    }
    HSCENE pip = addScene(0, 1000000, true);
    HMEDIA over = addMedia(pip, "blue.ppm");
    ASSERT_EQ(rdVESetMediaFadeTime(base, 0, 0), VE_RESULT_OK);
    ASSERT_EQ(rdVESetMediaFadeTime(over, 400000, 0), VE_RESULT_OK);
    render(100000);
    EXPECT_RGB_NEAR(at(0.5, 0.5), (Rgb{191, 0, 64}), 4);
}

TEST_F(RenderTest, TransitionsAtTheirMidpoint) {
    HSCENE first = addScene(0, 1000000);
    addMedia(first, "red.ppm");
    HSCENE second = addScene(1000000, 2000000);
    addMedia(second, "blue.ppm");
    // A crossfading shader transition: half and half at the cut.
    ASSERT_EQ(rdVESetSceneTransitionWithShader(vv, first, file("fade.frag").c_str(), 400000), VE_RESULT_OK);
    render(1000000);
    EXPECT_RGB_NEAR(at(0.5, 0.5), (Rgb{128, 0, 128}), 3);
    render(790000); // before the transition: only the outgoing scene
    EXPECT_RGB_NEAR(at(0.5, 0.5), kRed, 2);

    ASSERT_EQ(rdVESetSceneTransitionWithGrayImage(vv, first, file("ramp.ppm").c_str(), 400000), VE_RESULT_OK);
    render(1000000);
    // Dark parts change first: the left side already shows the incoming scene, the right side not.
    EXPECT_RGB_NEAR(at(0.1, 0.5), kBlue, 4);
    EXPECT_RGB_NEAR(at(0.9, 0.5), kRed, 4);
    render(1190000);
    EXPECT_RGB_NEAR(at(0.9, 0.5), kBlue, 4);
}

TEST_F(RenderTest, VideoShowsTheFrameOfItsSourceTime) {
    using vetest::PatternClip;
    HSCENE scene = addScene(0, 2000000);
    HMEDIA media = addMedia(scene, "pattern.mp4");
    const struct {
        int64_t t;
        double speed;
        int64_t cutStart;
        int frame;
    } cases[] = {{0, 1, 0, 0}, {1240000, 1, 0, 31}, {400000, 2, 0, 20}, {200000, 1, 1000000, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_EQ(rdVESetMediaPlaySpeed(media, c.speed), VE_RESULT_OK);
        ASSERT_EQ(rdVESetMediaCutTime(media, c.cutStart, c.cutStart ? 2000000 : 0), VE_RESULT_OK);
        render(c.t, PatternClip::kWidth, PatternClip::kHeight);
        EXPECT_NEAR(at(0.25, 0.5).g, PatternClip::leftGrey(c.frame), 3);
    }
}

TEST_F(RenderTest, ChromaKeyMaskMosaicAndColour) {
    HSCENE main = addScene(0, 1000000);
    addMedia(main, "yellow.ppm");
    HSCENE pip = addScene(0, 1000000, true);
    HMEDIA quad = addMedia(pip, "quad.ppm");
    // Keying out green lets the yellow below show through the top right quadrant only.
    ASSERT_EQ(rdVESetMediaChromaKey(quad, 1, 0, 255, 0, 20, 20, 0), VE_RESULT_OK);
    render(0);
    EXPECT_RGB_NEAR(at(0.75, 0.25), kYellow, 4);
    EXPECT_RGB_NEAR(at(0.25, 0.25), kRed, 4);
    EXPECT_RGB_NEAR(at(0.25, 0.75), kBlue, 4);
    ASSERT_EQ(rdVESetMediaChromaKey(quad, 0, 0, 255, 0, 20, 20, 0), VE_RESULT_OK);

    // A mask black on its left half hides the left half of the media.
    ASSERT_EQ(rdVESetMediaMaskImg(quad, file("halfmask.ppm").c_str()), VE_RESULT_OK);
    render(0);
    EXPECT_RGB_NEAR(at(0.25, 0.25), kYellow, 4);
    EXPECT_RGB_NEAR(at(0.75, 0.25), kGreen, 4);
    ASSERT_EQ(rdVESetMediaMaskImg(quad, nullptr), VE_RESULT_OK);

    // A mosaic over the middle mixes the four colours where the quadrants meet.
    ASSERT_NE(rdVEMediaAddMosaic(quad, {0.25f, 0.25f, 0.75f, 0.75f}), nullptr);
    render(0, 80, 80);
    const Rgb middle = at(0.5, 0.5);
    EXPECT_GT(middle.r, 20);
    EXPECT_GT(middle.b, 20);
    EXPECT_RGB_NEAR(at(0.05, 0.05), kRed, 4);
    ASSERT_EQ(rdVEMediaClearMosaic(quad), VE_RESULT_OK);

    ASSERT_EQ(rdVESetMediaBright(quad, 100), VE_RESULT_OK);
    render(0);
    EXPECT_RGB_NEAR(at(0.25, 0.25), (Rgb{255, 100, 100}), 4);
}

// Mosaic and logo areas are set in the cropped picture: on a grey ramp cropped to its right half,
// a mosaic over the left half of what is shown steps the ramp there and nowhere else; a logo area
// along the left edge of an uncropped ramp is filled from its right border.
TEST_F(RenderTest, MosaicFollowsTheCropAndLogoRemovalWorksAtTheEdge) {
    HMEDIA ramp = addMedia(addScene(0, 1000000), "ramp.ppm");
    ASSERT_EQ(rdVESetMediaClip(ramp, {0.5f, 0, 1, 1}), VE_RESULT_OK);
    render(0, 128, 8);
    const std::vector<uint8_t> plain = pixels;
    ASSERT_NE(rdVEMediaAddMosaic(ramp, {0, 0, 0.5f, 1}), nullptr);
    render(0, 128, 8);
    int changedLeft = 0, changedRight = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4 + 1;
            if (pixels[i] != plain[i])
                ++(x < width / 2 ? changedLeft : changedRight);
        }
    EXPECT_GT(changedLeft, width / 4) << "the mosaic did not reach the shown left half";
    EXPECT_EQ(changedRight, 0) << "the mosaic was drawn outside its area";
    ASSERT_EQ(rdVEMediaClearMosaic(ramp), VE_RESULT_OK);

    ASSERT_EQ(rdVESetMediaClip(ramp, {0, 0, 0, 0}), VE_RESULT_OK);
    ASSERT_NE(rdVEMediaAddDeLogo(ramp, {0, 0, 0.25f, 1}), nullptr);
    render(0, 128, 8);
    EXPECT_NEAR(at(0.05, 0.5).g, 64, 6) << "the edge area takes its right border's grey";
    EXPECT_NEAR(at(0.2, 0.5).g, 64, 6);
    EXPECT_NEAR(at(0.75, 0.5).g, 192, 4) << "outside the area the ramp stays";
}

TEST_F(RenderTest, FramesAheadAreTheExactFramesOfEachTime) {
    using vetest::PatternClip;
    ve::Renderer renderer(patternClipAlone());
    // Playback at 30 frames per second over a 25 frames per second clip (frame k at k / 30 s, given
    // to the nearest µs, shows source frame ⌊k × 25 / 30⌋), then a jump back and on.
    std::vector<std::pair<int64_t, int>> times;
    for (int64_t k = 0; k < 60; ++k)
        times.emplace_back((k * 2000000 / 30 + 1) / 2, int(k * 25 / 30));
    for (int64_t t = 500000; t < 1500000; t += 40000)
        times.emplace_back(t, int(t / 40000));
    for (const auto& [t, frame] : times) {
        ASSERT_EQ(renderer.render(t, width, height, pixels.data(), width * 4), VE_RESULT_OK);
        ASSERT_NEAR(at(0.25, 0.5).g, PatternClip::leftGrey(frame), 3) << "at " << t;
    }
}

TEST_F(RenderTest, NamedNextFramesStayExactAndDecodeForward) {
    // A preview falling behind skips frames unevenly. Each render names the frame that follows, so
    // the clip reads exactly that one ahead: every picture is still the exact frame of its time, and
    // the clip decodes straight on from its first seek (a guessed read-ahead one step of 5 frames
    // further, then asked 1 frame on, stood past the next ask and went back to a key frame).
    using vetest::PatternClip;
    ve::Renderer renderer(patternClipAlone());
    // Frames of the 30 per second timeline (k / 30 s to the nearest µs shows source frame
    // ⌊k × 25 / 30⌋), in steps that grow and shrink.
    const int steps[] = {1, 5, 1, 3, 2, 8, 1, 1, 4, 2, 6, 1, 3};
    std::vector<int64_t> ks{0};
    for (int step : steps)
        ks.push_back(ks.back() + step);
    const auto timeOf = [](int64_t k) { return (k * 2000000 / 30 + 1) / 2; };
    for (size_t i = 0; i < ks.size(); ++i) {
        const int64_t next = i + 1 < ks.size() ? timeOf(ks[i + 1]) : -1;
        ASSERT_EQ(renderer.render(timeOf(ks[i]), width, height, pixels.data(), width * 4, next),
                  VE_RESULT_OK);
        ASSERT_NEAR(at(0.25, 0.5).g, PatternClip::leftGrey(int(ks[i] * 25 / 30)), 3) << "frame " << ks[i];
    }
    EXPECT_EQ(renderer.sourceSeeks(), 1) << "only the clip's first frame seeks";
}

// 4:2:0 planes of a frame, one vector each.
struct Planes420 {
    int width, height;
    std::vector<uint8_t> y, u, v;
    uint8_t* planes[3];
    int strides[3];
    Planes420(int w, int h) : width(w), height(h), y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size()) {
        planes[0] = y.data();
        planes[1] = u.data();
        planes[2] = v.data();
        strides[0] = w;
        strides[1] = strides[2] = w / 2;
    }
    int luma(double fx, double fy) const { return y[size_t(fy * height) * width + size_t(fx * width)]; }
};

TEST_F(RenderTest, FramesDrawnStraightInto420KeepTheClipAsDecodedUnderThePicturesAbove) {
    // The pattern clip fills the frame at its own size, a picture in picture and a fading caption
    // lie above it: the clip's samples are copied as decoded, the layers above land as the BGRA
    // frame converted shows them, frame after frame as the clip plays on.
    using vetest::PatternClip;
    auto object = patternClipAlone();
    HSCENE pip = addScene(0, 2000000, true);
    addMedia(pip, "quad.ppm", {0.55f, 0.1f, 0.9f, 0.45f}); // a fraction of a pixel off whole pixels
    HCAPTION caption =
        rdVECreateCaption(vv, file("yellow.ppm").c_str(), 0, 2000000, {0.1f, 0.6f, 0.5f, 0.9f});
    ASSERT_EQ(rdVEAddCaption(vv, 0, caption), VE_RESULT_OK);
    ASSERT_EQ(rdVESetCaptionFadeTime(vv, caption, 800000, 0), VE_RESULT_OK);
    std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(file("pattern.mp4"), 1);
    ASSERT_NE(reader, nullptr);
    ve::Renderer straight(object), viaBgra(object);
    Planes420 out(width, height), converted(width, height);
    for (int frame = 0; frame < 40; frame += 3) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const int64_t t = frame * 40000;
        ASSERT_EQ(straight.renderYuv(t, width, height, out.planes, out.strides), VE_RESULT_OK);
        ASSERT_EQ(viaBgra.render(t, width, height, pixels.data(), width * 4), VE_RESULT_OK);
        ve::bgraToYuv420(pixels.data(), width * 4, width, height, converted.planes, converted.strides, 0,
                         height);
        const AVFrame* decoded = reader->frameAt(t);
        ASSERT_NE(decoded, nullptr);
        // Outside the layers above: the decoded samples, byte for byte.
        for (const auto& [fx, fy] : {std::pair{0.05, 0.05}, {0.3, 0.3}, {0.95, 0.55}, {0.7, 0.95}}) {
            const int x = int(fx * width), yy = int(fy * height);
            EXPECT_EQ(out.luma(fx, fy), decoded->data[0][yy * decoded->linesize[0] + x]) << fx << "," << fy;
            EXPECT_EQ(out.u[size_t(yy / 2) * (width / 2) + x / 2], 128);
        }
        // The picture in picture's quadrants, and the caption mixed with the clip below it.
        for (const auto& [fx, fy] :
             {std::pair{0.6, 0.15}, {0.85, 0.15}, {0.6, 0.4}, {0.85, 0.4}, {0.3, 0.75}})
            EXPECT_NEAR(out.luma(fx, fy), converted.luma(fx, fy), 2) << fx << "," << fy;
        EXPECT_NEAR(out.u[size_t(0.75 * height / 2) * (width / 2) + size_t(0.3 * width / 2)],
                    converted.u[size_t(0.75 * height / 2) * (width / 2) + size_t(0.3 * width / 2)], 2);
    }
}

TEST_F(RenderTest, AVideoPictureInPictureIsScaledStraightInto420AtItsEvenPlace) {
    // The pattern clip over itself as a picture in picture placed between whole pixels, played
    // frame after frame: drawn into 4:2:0 planes the small clip is scaled once onto its rectangle
    // snapped to even pixels (its edges whole chroma samples), shows the frame of its time, and
    // looks as the BGRA frame converted shows it.
    using vetest::PatternClip;
    auto object = patternClipAlone();
    HSCENE pip = addScene(0, 2000000, true);
    // 0.505 × 160 = 80.8 → 80, 0.11 × 120 = 13.2 → 14, 0.955 × 160 = 152.8 → 152, 0.71 × 120 = 85.2 → 86.
    addMedia(pip, "pattern.mp4", {0.505f, 0.11f, 0.955f, 0.71f});
    const int left = 80, top = 14, right = 152, bottom = 86;
    std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(file("pattern.mp4"), 1);
    ASSERT_NE(reader, nullptr);
    ve::Renderer straight(object), viaBgra(object);
    Planes420 out(width, height), converted(width, height);
    for (int frame = 0; frame < 45; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const int64_t t = frame * 40000;
        ASSERT_EQ(straight.renderYuv(t, width, height, out.planes, out.strides), VE_RESULT_OK);
        ASSERT_EQ(viaBgra.render(t, width, height, pixels.data(), width * 4), VE_RESULT_OK);
        ve::bgraToYuv420(pixels.data(), width * 4, width, height, converted.planes, converted.strides, 0,
                         height);
        const AVFrame* decoded = reader->frameAt(t);
        ASSERT_NE(decoded, nullptr);
        const auto lumaAt = [&](int x, int y) { return int(out.y[size_t(y) * width + x]); };
        const auto decodedAt = [&](int x, int y) {
            return int(decoded->data[0][y * decoded->linesize[0] + x]);
        };
        // The small clip's grey half shows the frame of this time, up to its even edges.
        const int grey = 16 + 4 * frame;
        for (const auto& [x, y] : {std::pair{left, top}, {left + 10, top + 30}, {left + 2, bottom - 1}})
            EXPECT_NEAR(lumaAt(x, y), grey, 2) << x << "," << y;
        // Just outside the even rectangle the big clip stays as decoded.
        for (const auto& [x, y] :
             {std::pair{left - 1, top + 30}, {left + 10, top - 1}, {left + 10, bottom}, {right, top + 30}})
            EXPECT_EQ(lumaAt(x, y), decodedAt(x, y)) << x << "," << y;
        // In the flat grey, the BGRA frame converted shows the same.
        for (const auto& [x, y] : {std::pair{left + 10, top + 10}, {left + 20, top + 60}})
            EXPECT_NEAR(lumaAt(x, y), int(converted.y[size_t(y) * width + x]), 3) << x << "," << y;
    }
}

TEST_F(RenderTest, FramesThatNeedBgraAreLeftToTheBgraRenderer) {
    // Each case makes the frame one that 4:2:0 planes cannot be drawn from directly: renderYuv
    // writes nothing and says so, and render() with the same arguments then draws the frame.
    using vetest::PatternClip;
    struct Case {
        const char* what;
        std::function<void(HSCENE scene, HMEDIA clip)> change;
        int width, height;
    };
    const Case cases[] = {

        {"a frame of another size", [](HSCENE, HMEDIA) {}, PatternClip::kWidth * 2, PatternClip::kHeight},
        {"a translucent clip", [](HSCENE, HMEDIA clip) { rdVESetMediaTransparency(clip, 0.5); },
         PatternClip::kWidth, PatternClip::kHeight},
        {"a clip shown in part",
         [](HSCENE, HMEDIA clip) {
             rdVESetMediaShowRect(clip, {0, 0, 0.5f, 1});
         },
         PatternClip::kWidth, PatternClip::kHeight},
        {"a picture multiplied onto the clip",
         [this](HSCENE, HMEDIA) {
             HMEDIA over = addMedia(addScene(0, 2000000, true), "quad.ppm", {0, 0, 0.5f, 0.5f});
             rdVESetMediaBlendMode(over, 1);
         },
         PatternClip::kWidth, PatternClip::kHeight},
        {"a transition",
         [this](HSCENE scene, HMEDIA) {
             addMedia(addScene(2000000, 3000000), "red.ppm");
             rdVESetSceneTransitionWithGrayImage(vv, scene, file("ramp.ppm").c_str(), 400000);
         },
         PatternClip::kWidth, PatternClip::kHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rdVEVirtualVideoDestory(vv);
        vv = rdVEVirtualVideoCreate();
        HSCENE scene = addScene(0, 2000000);
        HMEDIA clip = addMedia(scene, "pattern.mp4");
        c.change(scene, clip);
        auto object =
            std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
        const int64_t t = 1900000; // inside the transition where there is one
        Planes420 out(c.width, c.height);
        std::fill(out.y.begin(), out.y.end(), 7);
        ve::Renderer renderer(object), fresh(object);
        ASSERT_EQ(renderer.renderYuv(t, c.width, c.height, out.planes, out.strides),
                  ve::Renderer::kNeedsBgra);
        EXPECT_TRUE(std::all_of(out.y.begin(), out.y.end(), [](uint8_t v) { return v == 7; }));
        std::vector<uint8_t> drawn(size_t(c.width) * c.height * 4), expected(drawn.size());
        ASSERT_EQ(renderer.render(t, c.width, c.height, drawn.data(), c.width * 4), VE_RESULT_OK);
        ASSERT_EQ(fresh.render(t, c.width, c.height, expected.data(), c.width * 4), VE_RESULT_OK);
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(RenderTest, MediaAnimationsMoveAndFade) {
    const std::string slideIn = file("slide.json"), fadeOut = file("fade.json");
    FILE* f = std::fopen(slideIn.c_str(), "w");
    std::fputs(R"({ "version": 1, "keys": [ { "t": 0, "x": -1.0 }, { "t": 1, "x": 0, "ease": "linear" } ] })",
               f);
    std::fclose(f);
    f = std::fopen(fadeOut.c_str(), "w");
    std::fputs(R"({"version":1,"extra":{"a":[1,2,null]},"keys":[{"t":0,"alpha":1},{"t":1,"alpha":0}]})", f);
    std::fclose(f);
    HSCENE scene = addScene(0, 2000000);
    HMEDIA media = addMedia(scene, "red.ppm");
    ASSERT_EQ(rdVESetMediaAnimation(media, slideIn.c_str(), 0, 0, 1000000), VE_RESULT_OK);
    render(500000); // half-way in from the left: the picture covers the left half
    EXPECT_RGB_NEAR(at(0.25, 0.5), kRed, 4);
    EXPECT_RGB_NEAR(at(0.75, 0.5), kBlack, 0);
    render(1500000);
    EXPECT_RGB_NEAR(at(0.25, 0.5), kRed, 4);

    // An exit animation runs over the scene's last part.
    ASSERT_EQ(rdVESetMediaAnimation(media, fadeOut.c_str(), 1, 0, 500000), VE_RESULT_OK);
    render(1000000);
    EXPECT_RGB_NEAR(at(0.5, 0.5), kRed, 4);
    render(1750000);
    EXPECT_RGB_NEAR(at(0.5, 0.5), (Rgb{128, 0, 0}), 4);
}

TEST(MediaAnimationConfigTest, ReadsKeysAndRefusesBrokenFiles) {
    auto config = ve::parseAnimationConfig(
        R"({"keys":[{"t":1,"scale":2},{"t":0,"scale":1,"ease":"easeIn"}],"note":"x"})");
    ASSERT_NE(config, nullptr);
    EXPECT_NEAR(config->at(0.5).scale, 1.125, 1e-9); // cubic ease-in of the first segment
    EXPECT_NEAR(config->at(7).scale, 2, 1e-9);
    EXPECT_EQ(config->at(0.3).alpha, 1.0); // missing fields keep their neutral value
    EXPECT_EQ(ve::parseAnimationConfig(R"({"keys":[{"t":0,}]})"), nullptr);
    EXPECT_EQ(ve::parseAnimationConfig(R"({"keys":[]})"), nullptr);
    EXPECT_EQ(ve::parseAnimationConfig("not json"), nullptr);
}

std::vector<std::pair<int, std::string>> g_notified;
void onNotify(uint8_t code, const char* detail) {
    g_notified.emplace_back(code, detail);
}

TEST_F(RenderTest, OverlayIsScreenedAndALostFileIsReportedOnce) {
    HSCENE scene = addScene(0, 1000000);
    addMedia(scene, "red.ppm");
    // An opaque overlay is screened: blue over red gives magenta.
    ASSERT_NE(rdVEAddOverlay(vv, file("blue.ppm").c_str(), 0, 1000000), nullptr);
    render(500000);
    EXPECT_RGB_NEAR(at(0.5, 0.5), (Rgb{255, 0, 255}), 4);
    // A yellow caption lies under the overlay (screened to white), or above it when top-most.
    HCAPTION caption = rdVECreateCaption(vv, file("yellow.ppm").c_str(), 0, 1000000, {0, 0, 0.5f, 1});
    ASSERT_EQ(rdVEAddCaption(vv, 0, caption), VE_RESULT_OK);
    render(500000);
    EXPECT_RGB_NEAR(at(0.25, 0.5), kWhite, 4);
    ASSERT_EQ(rdSetCaptionShowTopMost(vv, 1), VE_RESULT_OK);
    render(500000);
    EXPECT_RGB_NEAR(at(0.25, 0.5), kYellow, 4);
    EXPECT_RGB_NEAR(at(0.75, 0.5), (Rgb{255, 0, 255}), 4);

    const std::string lost = file("lost.ppm");
    writePpm(lost, 8, 8, [](int, int) { return kGreen; });
    HSCENE pip = addScene(0, 1000000, true);
    addMedia(pip, "lost.ppm", {0, 0, 0.5f, 0.5f});
    std::remove(lost.c_str());
    ASSERT_EQ(rdVESetErrorNotifyCB(vv, onNotify), VE_RESULT_OK);
    g_notified.clear();
    auto object = std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
    ve::Renderer renderer(object);
    std::vector<uint8_t> frame(64 * 48 * 4);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(renderer.render(i * 40000, 64, 48, frame.data(), 64 * 4), VE_RESULT_OK);
    ASSERT_EQ(g_notified.size(), 1u);
    EXPECT_EQ(g_notified[0].first, VE_ERROR_FILE_NOT_EXIST);
    EXPECT_EQ(g_notified[0].second, lost);
}

TEST_F(RenderTest, FrameReaderStepsBackAndForthBetweenNeighbours) {
    // A reader that ran one frame ahead is asked for the frame before, then on again.
    using vetest::PatternClip;
    std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(file("pattern.mp4"), 2);
    ASSERT_NE(reader, nullptr);
    const int w = PatternClip::kWidth, h = PatternClip::kHeight;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int frame : {10, 12, 11, 12, 13, 11, 20, 19, 21, 22, 3, 49, 48, 49}) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(reader->read(ve::SnapshotReader::Mode::Accurate, frame * 40000 + 1000, w, h, px.data()),
                  VE_RESULT_OK);
        EXPECT_NEAR(px[(60 * w + 40) * 4 + 1], PatternClip::leftGrey(frame), 3);
        EXPECT_EQ(reader->lastFrameTime(), frame * 40000);
    }
}

TEST_F(RenderTest, AnimatedGifIsKeptOnceDecoded) {
    ASSERT_TRUE(vetest::makeGif(file("anim.gif"))); // 10 frames, 10 per second
    std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(file("anim.gif"), 1);
    ASSERT_NE(reader, nullptr);
    std::vector<uint8_t> px(64 * 48 * 4);
    std::vector<std::vector<uint8_t>> first;
    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_EQ(reader->read(ve::SnapshotReader::Mode::Accurate, frame * 100000 + 5000, 64, 48, px.data()),
                  VE_RESULT_OK);
        EXPECT_EQ(reader->lastFrameTime(), frame * 100000);
        first.push_back(px);
    }
    EXPECT_TRUE(reader->animationCached());
    // Looping over it again gives the same pictures, from memory.
    for (int frame : {0, 7, 3, 9, 1}) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(reader->read(ve::SnapshotReader::Mode::Accurate, frame * 100000 + 5000, 64, 48, px.data()),
                  VE_RESULT_OK);
        EXPECT_EQ(reader->lastFrameTime(), frame * 100000);
        EXPECT_EQ(px, first[static_cast<size_t>(frame)]);
    }
}

TEST(PictureEffectsTest, ChromaKeyAlphaByDistance) {
    ve::ChromaKey key;
    key.enabled = true;
    key.green = 255;
    key.alphaLower = 20;
    key.alphaUpper = 20;
    EXPECT_EQ(ve::chromaKeyAlpha(key, 0, 255, 0), 0.0);
    EXPECT_EQ(ve::chromaKeyAlpha(key, 255, 0, 0), 1.0);
    const double nearGreen = ve::chromaKeyAlpha(key, 60, 220, 60);
    EXPECT_GT(nearGreen, 0.0);
    EXPECT_LT(nearGreen, 1.0);
    key.alphaUpper = 0; // edge mode: a soft edge above the lower threshold
    key.edgeSize = 100;
    EXPECT_EQ(ve::chromaKeyAlpha(key, 0, 255, 0), 0.0);
    EXPECT_EQ(ve::chromaKeyAlpha(key, 255, 0, 0), 1.0);
}

// A picture of solid BGRA colour (opaque, so premultiplied equals straight).
std::vector<uint8_t> solidPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = b;
        px[i + 1] = g;
        px[i + 2] = r;
        px[i + 3] = 255;
    }
    return px;
}

TEST(PictureEffectsTest, ChromaKeyTakesTheSpillOffWhatStays) {
    ve::ChromaKey key;
    key.enabled = true;
    key.green = 255;
    key.alphaLower = 20;
    key.alphaUpper = 20;
    std::vector<uint8_t> matte;
    struct Case {
        uint8_t r, g, b;
        bool greener; // the green channel is pulled down
    } cases[] = {{150, 210, 150, true}, {255, 0, 0, false}, {0, 0, 255, false}, {200, 200, 200, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> px = solidPicture(4, 4, c.r, c.g, c.b);
        ve::applyChromaKey({px.data(), 4, 4, 16}, key, matte);
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        EXPECT_EQ(px[3], 255); // far enough from the key to stay opaque
        EXPECT_EQ(px[2], c.r);
        EXPECT_EQ(px[0], c.b);
        if (c.greener) {
            EXPECT_LT(px[1], c.g);
            EXPECT_GE(px[1], std::max(c.r, c.b));
        } else {
            EXPECT_EQ(px[1], c.g);
        }
    }
}

TEST(PictureEffectsTest, ChromaKeyFeathersTheKeptEdgeInEdgeMode) {
    // Left half pure green, right half red, 40 × 40: the red edge fades over the feather radius.
    const int w = 40, h = 40;
    auto make = [&] {
        std::vector<uint8_t> px = solidPicture(w, h, 255, 0, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = 0, p[1] = 255, p[2] = 0;
            }
        return px;
    };
    ve::ChromaKey key;
    key.enabled = true;
    key.green = 255;
    key.alphaLower = 20;
    key.edgeSize = 100;
    // A third of a pixel on this picture: 3 pixels at 360 lines, in proportion at every size.
    EXPECT_DOUBLE_EQ(ve::chromaKeyFeatherRadius(key, w, h), 1.0 / 3);
    EXPECT_DOUBLE_EQ(ve::chromaKeyFeatherRadius(key, 640, 360), 3);
    EXPECT_DOUBLE_EQ(ve::chromaKeyFeatherRadius(key, 1920, 1080), 9);
    std::vector<uint8_t> matte;
    std::vector<uint8_t> px = make();
    ve::applyChromaKey({px.data(), w, h, w * 4}, key, matte);
    auto alphaAt = [&](int x) { return int(px[(static_cast<size_t>(20) * w + x) * 4 + 3]); };
    EXPECT_EQ(alphaAt(5), 0);  // the green is gone
    EXPECT_EQ(alphaAt(19), 0); // up to the edge
    EXPECT_GT(alphaAt(20), 0); // the first red column is softened, not cut
    EXPECT_LT(alphaAt(20), 255);
    EXPECT_LT(alphaAt(20), alphaAt(22));
    EXPECT_EQ(alphaAt(30), 255); // inside the red, untouched
    // Threshold mode keeps a hard edge.
    key.edgeSize = 0;
    key.alphaUpper = 20;
    px = make();
    ve::applyChromaKey({px.data(), w, h, w * 4}, key, matte);
    EXPECT_EQ(alphaAt(19), 0);
    EXPECT_EQ(alphaAt(20), 255);
}

TEST(FramePlanTest, KeyFramesInterpolateLinearly) {
    ve::Media media;
    media.info.width = 100;
    media.info.height = 100;
    VIDEO_KEY_FRAME_PARAM keys[2] = {{0, {0, 0, 0.5f, 0.5f}, 0, 1}, {1000000, {0.5f, 0.5f, 1, 1}, 90, 0}};
    media.keyFrames.assign(keys, keys + 2);
    ve::LayerPlan layer;
    ve::mediaGeometry(media, 2000000, 2500000, 16.0 / 9, layer);
    EXPECT_NEAR(layer.left, 0.25, 1e-6);
    EXPECT_NEAR(layer.bottom, 0.75, 1e-6);
    EXPECT_NEAR(layer.angle, 45, 1e-6);
    EXPECT_NEAR(layer.opacity, 0.5, 1e-6);
    ve::mediaGeometry(media, 2000000, 9000000, 16.0 / 9, layer); // after the last: held
    EXPECT_NEAR(layer.left, 0.5, 1e-6);
    EXPECT_NEAR(layer.opacity, 0, 1e-6);
}

// A crop of the frame's shape made in whole pixels misses it by a fraction of a pixel: the shown part
// fills the frame rather than leaving a thin dark line on two sides. A real difference of shape
// (two pixels of the crop, a 4:3 picture, a whole picture of its own shape) keeps its bars.
TEST(FramePlanTest, ACropWithinAPixelOfTheFramesShapeFillsIt) {
    struct Case {
        const char* name;
        int width, height;
        double aspect;
        SLIDE_RECT crop;
        bool fillsWidth, fillsHeight;
    } cases[] = {
        {"half a pixel too low", 1920, 1080, 16.0 / 9, {0, 0, 1500.f / 1920, 843.5f / 1080}, true, true},
        {"half a pixel too narrow",
         1920,
         1080,
         16.0 / 9,
         {0.1f, 0.1f, 0.1f + 1499.5f / 1920, 0.1f + 843.75f / 1080},
         true,
         true},
        {"two pixels too narrow", 1920, 1080, 16.0 / 9, {0, 0, 1498.f / 1920, 843.75f / 1080}, false, true},
        {"anamorphic, half a pixel", 1440, 1080, 16.0 / 9, {0, 0, 1500.f / 1920, 843.5f / 1080}, true, true},
        {"4:3 uncropped", 1440, 1080, 4.0 / 3, {0, 0, 0, 0}, false, true},
        {"uncropped, a pixel wider: its own shape", 1921, 1080, 1921.0 / 1080, {0, 0, 0, 0}, true, false},
        {"size unknown", 0, 0, 16.0 / 9, {0, 0, 1500.f / 1920, 843.5f / 1080}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ve::Media media;
        media.info.width = c.width;
        media.info.height = c.height;
        media.info.aspect = c.aspect;
        media.crop = c.crop;
        ve::LayerPlan layer;
        ve::mediaGeometry(media, 0, 0, 16.0 / 9, layer);
        EXPECT_EQ(layer.left == 0 && layer.right == 1, c.fillsWidth) << layer.left << " " << layer.right;
        EXPECT_EQ(layer.top == 0 && layer.bottom == 1, c.fillsHeight) << layer.top << " " << layer.bottom;
    }
}

TEST(FramePlanTest, ZoomShowsItsRegionEasedIn) {
    ve::Media media;
    media.zooms.push_back({1, 1000000, 4000000, {0.5f, 0.5f, 1, 1}});
    ve::LayerPlan layer;
    ve::mediaGeometry(media, 0, 3000000, 1, layer); // in the middle: fully zoomed
    EXPECT_NEAR(layer.srcLeft, 0.5, 1e-6);
    EXPECT_NEAR(layer.srcBottom, 1, 1e-6);
    ve::mediaGeometry(media, 0, 1250000, 1, layer); // half-way through the 500 ms ease
    EXPECT_NEAR(layer.srcLeft, 0.25, 1e-6);
    ve::mediaGeometry(media, 0, 500000, 1, layer); // before it
    EXPECT_NEAR(layer.srcLeft, 0, 1e-6);
}

} // namespace

} // namespace RenderTest_cpp

#undef EXPECT_RGB_NEAR
