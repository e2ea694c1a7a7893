// Pixels that are not square: a clip is placed by its display size (coded size × sample aspect,
// then its display rotation) when it is fitted into the frame, in the renderer and in the export:
// PAL at 4:3 (16:15) and 16:9 (64:45) in MPEG program streams, HDV-like 4:3 pixels in H.264, and a
// 16:15 clip turned a quarter.
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PixelAspectTest_cpp {

namespace {

constexpr int W = 480, H = 270; // a 16:9 frame

// White clips of 0.2 s, made once.
struct AspectMedia {
    vetest::TempDir dir;
    std::string pal43, pal169, hdv, palTurned;
    bool ok = false;
    static bool clip(const std::string& path, const char* size, const char* sar, const char* codec) {
        std::vector<std::string> args = {"-f",   "lavfi",
                                         "-i",   std::string("color=c=white:s=") + size + ":r=25:d=0.2",
                                         "-vf",  std::string("setsar=") + sar,
                                         "-c:v", codec};
        if (std::string(codec) == "libx264")
            args.insert(args.end(), {"-preset", "ultrafast"});
        args.push_back(path);
        return vetest::runFfmpeg(args);
    }
    AspectMedia() {
        pal43 = dir.file("pal43.mpg");
        pal169 = dir.file("pal169.mpg");
        hdv = dir.file("hdv.mp4");
        palTurned = dir.file("pal-turned.mp4");
        const std::string plain = dir.file("pal-plain.mp4");
        ok = clip(pal43, "360x288", "16/15", "mpeg2video") &&
             clip(pal169, "360x288", "64/45", "mpeg2video") && clip(hdv, "720x540", "4/3", "libx264") &&
             clip(plain, "360x288", "16/15", "libx264") &&
             vetest::runFfmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", palTurned});
    }
};

const AspectMedia& media() {
    static AspectMedia m;
    return m;
}

struct Case {
    const char* name;
    std::string path;
    double aspect;     // display aspect the probe reports
    double shownWidth; // pixels of the 480 × 270 frame the fitted clip covers
    double shownHeight;
};

std::vector<Case> cases() {
    const AspectMedia& m = media();
    return {{"PAL 4:3 (16:15 pixels)", m.pal43, 4.0 / 3, 360, 270},
            {"PAL 16:9 (64:45 pixels)", m.pal169, 16.0 / 9, 480, 270},
            {"4:3 pixels in 720 x 540", m.hdv, 16.0 / 9, 480, 270},
            {"PAL 4:3 turned a quarter", m.palTurned, 3.0 / 4, 202.5, 270}};
}

// A virtual video showing the clip fitted into the frame over black (display mode 0).
HVIRTUALVIDEO fitted(const std::string& path) {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, 200000);
    HMEDIA m = rdVESceneAddMedia(scene, path.c_str());
    EXPECT_NE(m, nullptr) << path;
    rdVESetMediaDisplayMode(m, 0);
    rdVESetMediaBkColor(m, 0x000000ff);
    rdVEAddScene(vv, scene);
    return vv;
}

// The count of bright pixels along the middle row and the middle column of a BGRA picture.
void brightSpans(const std::vector<uint8_t>& bgra, int width, int height, int& across, int& down) {
    across = down = 0;
    for (int x = 0; x < width; ++x)
        across += vetest::greyAt(bgra, width, x, height / 2) > 128;
    for (int y = 0; y < height; ++y)
        down += vetest::greyAt(bgra, width, width / 2, y) > 128;
}

class PixelAspect : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(media().ok); }
};

TEST_F(PixelAspect, TheProbeReportsTheDisplayAspect) {
    for (const Case& c : cases()) {
        int64_t duration = 0;
        RD_VE_AUDIO_INFO audio{};
        RD_VE_VIDEO_INFO video{};
        ASSERT_EQ(rdVEGetMediaInfoLite(c.path.c_str(), &duration, &audio, &video), VE_RESULT_OK) << c.name;
        EXPECT_NEAR(video.dbAspect, c.aspect, 0.01) << c.name;
    }
}

TEST_F(PixelAspect, FittedClipsCoverTheirDisplaySize) {
    for (const Case& c : cases()) {
        HVIRTUALVIDEO vv = fitted(c.path);
        std::vector<uint8_t> frame(size_t(W) * H * 4);
        {
            ve::Renderer renderer(
                std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
            ASSERT_EQ(renderer.render(40000, W, H, frame.data(), W * 4), VE_RESULT_OK) << c.name;
        }
        rdVEVirtualVideoDestory(vv);
        int across = 0, down = 0;
        brightSpans(frame, W, H, across, down);
        EXPECT_NEAR(across, c.shownWidth, 2) << c.name << ", rendered";
        EXPECT_NEAR(down, c.shownHeight, 2) << c.name << ", rendered";
    }
}

TEST_F(PixelAspect, ExportsPlaceClipsByTheirDisplaySize) {
    vetest::TempDir dir;
    for (const Case& c : cases()) {
        HVIRTUALVIDEO vv = fitted(c.path);
        const std::string out = dir.file("out.mp4");
        ASSERT_EQ(rdVESetFrameSize(vv, W, H), VE_RESULT_OK);
        ASSERT_EQ(rdVESetFPS(vv, 25), VE_RESULT_OK);
        ASSERT_EQ(rdVESetOutPath(vv, out.c_str()), VE_RESULT_OK);
        ASSERT_EQ(rdVEEditMedia(vv), VE_RESULT_OK) << c.name;
        rdVEVirtualVideoDestory(vv);
        int width = 0, height = 0;
        const std::vector<uint8_t> picture = vetest::firstPicture(out, width, height);
        ASSERT_EQ(width, W);
        ASSERT_EQ(height, H);
        int across = 0, down = 0;
        brightSpans(picture, width, height, across, down);
        EXPECT_NEAR(across, c.shownWidth, 2) << c.name << ", exported";
        EXPECT_NEAR(down, c.shownHeight, 2) << c.name << ", exported";
    }
}

} // namespace

} // namespace PixelAspectTest_cpp
