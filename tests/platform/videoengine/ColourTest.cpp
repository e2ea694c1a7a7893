// Colour: exports of fewer than 720 lines are converted and tagged BT.601, of 720 lines and more
// BT.709 (matrix, primaries and transfer), both limited range; a source's own matrix and range (a
// BT.709 or full-range one, tagged or, untagged, guessed from its height) are honoured when it is
// decoded, in snapshots, preview frames and exports, also where the export copies a clip's samples
// straight through.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ColourTest_cpp {

namespace {

// The known colour every source shows, as RGB.
constexpr int kR = 192, kG = 64, kB = 32;
constexpr char kColour[] = "0xC04020";

struct Yuv {
    double y, u, v;
};

// The limited-range YUV of an RGB colour in BT.601 or BT.709.
Yuv expectedYuv(bool bt709) {
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
    const double y = kr * kR + kg * kG + kb * kB;
    return {16 + 219 * y / 255, 128 + 224 * (kB - y) / (2 * (1 - kb)) / 255,
            128 + 224 * (kR - y) / (2 * (1 - kr)) / 255};
}

// Sources of the colour, made once: a PNG, and H.264 clips with the samples and tags named.
struct ColourMedia {
    vetest::TempDir dir;
    std::string png, sd601, hd709, sdTagged709, hdUntagged709, hdUntaggedTurned, sdFullRange;
    bool ok = false;
    // A clip of w × h converted with matrix and range, tagged so when tag is set.
    bool clip(const std::string& path, int w, int h, const char* matrix, const char* range, bool tag) {
        std::vector<std::string> args = {"-f",
                                         "lavfi",
                                         "-i",
                                         std::string("color=c=") + kColour + ":s=" + std::to_string(w) + "x" +
                                             std::to_string(h) + ":r=5:d=0.4",
                                         "-vf",
                                         std::string("format=rgb24,scale=out_color_matrix=") + matrix +
                                             ":out_range=" + range + ",format=yuv420p",
                                         "-c:v",
                                         "libx264",
                                         "-preset",
                                         "ultrafast",
                                         "-qp",
                                         "0"};
        if (tag) {
            const std::string m = matrix;
            const std::string transfer = m == "bt709" ? "bt709" : "smpte170m";
            args.insert(args.end(), {"-colorspace", m == "bt709" ? "bt709" : "smpte170m", "-color_primaries",
                                     m == "bt709" ? "bt709" : "smpte170m", "-color_trc", transfer,
                                     "-color_range", range});
        }
        args.push_back(path);
        return vetest::runFfmpeg(args);
    }
    ColourMedia() {
        png = dir.file("colour.png");
        sd601 = dir.file("sd601.mp4");
        hd709 = dir.file("hd709.mp4");
        sdTagged709 = dir.file("sd-tagged709.mp4");
        hdUntagged709 = dir.file("hd-untagged709.mp4");
        hdUntaggedTurned = dir.file("hd-untagged709-turned.mp4");
        sdFullRange = dir.file("sd-full.mp4");
        ok = vetest::runFfmpeg({"-f", "lavfi", "-i", std::string("color=c=") + kColour + ":s=64x36",
                                "-frames:v", "1", "-update", "1", png}) &&
             clip(sd601, 320, 180, "bt601", "tv", false) && clip(hd709, 1280, 720, "bt709", "tv", true) &&
             clip(sdTagged709, 320, 180, "bt709", "tv", true) &&
             clip(hdUntagged709, 1280, 720, "bt709", "tv", false) &&
             clip(sdFullRange, 320, 180, "bt601", "pc", true) &&
             // A phone's clip: stored 1280 × 720, shown turned by its display matrix.
             vetest::runFfmpeg(
                 {"-i", hdUntagged709, "-c", "copy", "-metadata:s:v:0", "rotate=90", hdUntaggedTurned});
    }
};

const ColourMedia& media() {
    static ColourMedia m;
    return m;
}

// What an exported file says of its colour, and the YUV at the middle of its first picture.
struct Written {
    AVColorSpace space = AVCOL_SPC_UNSPECIFIED;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    Yuv middle{-1, -1, -1};
};

Written readWritten(const std::string& path) {
    Written w;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0)
        return w;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVCodecParameters* par = format->streams[index]->codecpar;
        w.space = par->color_space;
        w.primaries = par->color_primaries;
        w.transfer = par->color_trc;
        w.range = par->color_range;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, par);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool got = avcodec_open2(ctx, codec, nullptr) < 0;
        while (!got && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0)
                got = avcodec_receive_frame(ctx, frame) == 0;
            av_packet_unref(packet);
        }
        if (!got) {
            avcodec_send_packet(ctx, nullptr);
            got = avcodec_receive_frame(ctx, frame) == 0;
        }
        if (got && frame->format == AV_PIX_FMT_YUV420P) {
            const int x = frame->width / 2, y = frame->height / 2;
            w.middle = {double(frame->data[0][y * frame->linesize[0] + x]),
                        double(frame->data[1][(y / 2) * frame->linesize[1] + x / 2]),
                        double(frame->data[2][(y / 2) * frame->linesize[2] + x / 2])};
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
    }
    avformat_close_input(&format);
    return w;
}

// A virtual video that shows the source over the whole frame for 0.4 s.
HVIRTUALVIDEO wholeFrame(const std::string& path) {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, 400000);
    HMEDIA m = rdVESceneAddMedia(scene, path.c_str());
    EXPECT_NE(m, nullptr) << path;
    rdVESetMediaDisplayMode(m, 3);
    rdVESetMediaShowRect(m, SLIDE_RECT{0, 0, 1, 1});
    rdVEAddScene(vv, scene);
    return vv;
}

Written exportAt(const std::string& source, int width, int height, const std::string& out) {
    HVIRTUALVIDEO vv = wholeFrame(source);
    EXPECT_EQ(rdVESetFrameSize(vv, width, height), VE_RESULT_OK);
    EXPECT_EQ(rdVESetFPS(vv, 5), VE_RESULT_OK);
    EXPECT_EQ(rdVESetVideoBitrate(vv, 20000), VE_RESULT_OK);
    EXPECT_EQ(rdVESetOutPath(vv, out.c_str()), VE_RESULT_OK);
    EXPECT_EQ(rdVEEditMedia(vv), VE_RESULT_OK) << out;
    rdVEVirtualVideoDestory(vv);
    return readWritten(out);
}

// The two matrices give this colour luma values 8 apart and blue differences 6 apart.
void expectYuv(const Yuv& got, bool bt709, const std::string& what, double tolerance = 2) {
    const Yuv want = expectedYuv(bt709);
    EXPECT_NEAR(got.y, want.y, tolerance) << what << ": luma";
    EXPECT_NEAR(got.u, want.u, tolerance) << what << ": blue difference";
    EXPECT_NEAR(got.v, want.v, tolerance) << what << ": red difference";
}

// The scaler's fast path comes out up to 10 levels dark on this colour; read in the other matrix
// it is 17 off in red and green, and read in the other range further still.
void expectColour(const uint8_t* bgra, const std::string& what) {
    EXPECT_NEAR(bgra[2], kR, 12) << what << ": red";
    EXPECT_NEAR(bgra[1], kG, 12) << what << ": green";
    EXPECT_NEAR(bgra[0], kB, 12) << what << ": blue";
}

class Colour : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(media().ok); }
};

TEST_F(Colour, ExportsBelow720LinesAreBt601AndFromThereBt709) {
    ASSERT_GT(std::fabs(expectedYuv(true).y - expectedYuv(false).y), 8);
    vetest::TempDir dir;
    struct Case {
        int width, height;
        bool bt709;
    };
    for (const Case& c :
         {Case{640, 360, false}, Case{1280, 718, false}, Case{1280, 720, true}, Case{1920, 1080, true}}) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        const Written w = exportAt(media().png, c.width, c.height, dir.file(what + ".mp4"));
        EXPECT_EQ(w.space, c.bt709 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M) << what;
        EXPECT_EQ(w.primaries, c.bt709 ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M) << what;
        EXPECT_EQ(w.transfer, c.bt709 ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M) << what;
        EXPECT_EQ(w.range, AVCOL_RANGE_MPEG) << what;
        expectYuv(w.middle, c.bt709, what);
    }
}

TEST_F(Colour, SourcesAreDecodedInTheirOwnMatrixAndRange) {
    // Tagged sources by their tags, untagged ones by their height (BT.709 from 720 lines).
    for (const std::string& path :
         {media().sd601, media().hd709, media().sdTagged709, media().hdUntagged709, media().sdFullRange}) {
        HMEDIASNAPSHOT reader = rdVEMediaSnapshotOpen(path.c_str());
        ASSERT_NE(reader, nullptr) << path;
        std::vector<uint8_t> bgra(32 * 18 * 4);
        for (int flag : {0, 1}) {
            ASSERT_EQ(rdVEMediaSnapshotBGRA(reader, flag, 0, 32, 18, bgra.data()), VE_RESULT_OK);
            expectColour(&bgra[(9 * 32 + 16) * 4], path + (flag ? ", accurate snapshot" : ", fast snapshot"));
        }
        rdVEMediaSnapshotClose(reader);
        // A preview frame goes the renderer's way.
        HVIRTUALVIDEO vv = wholeFrame(path);
        {
            ve::Renderer renderer(
                std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
            std::vector<uint8_t> frame(64 * 36 * 4);
            ASSERT_EQ(renderer.render(0, 64, 36, frame.data(), 64 * 4), VE_RESULT_OK);
            expectColour(&frame[(18 * 64 + 32) * 4], path + ", rendered");
        }
        rdVEVirtualVideoDestory(vv);
    }
}

// A large untagged clip shown small, as in the player, keeps its colour on every frame, not only
// on the first one: whole, cropped to fewer than 720 of its lines, or stored turned, it is read
// by the height it is stored at. (Shrunk more than about eight times, the scaler's cached context
// was made anew on each frame with its default BT.601 reading.)
TEST_F(Colour, ALargeClipShownSmallKeepsItsColourOnEveryFrame) {
    struct Case {
        std::string source;
        SLIDE_RECT crop;
        const char* what;
    };
    for (const Case& c : {Case{media().hdUntagged709, {0, 0, 1, 1}, "whole"},
                          Case{media().hdUntagged709, {0.25f, 0.2f, 0.75f, 0.6f}, "cropped to 288 lines"},
                          Case{media().hdUntaggedTurned, {0, 0, 1, 1}, "stored turned"}}) {
        HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
        HSCENE scene = rdVECreateScene(0, 400000);
        HMEDIA m = rdVESceneAddMedia(scene, c.source.c_str());
        ASSERT_NE(m, nullptr) << c.what;
        ASSERT_EQ(rdVESetMediaClip(m, c.crop), VE_RESULT_OK) << c.what;
        rdVEAddScene(vv, scene);
        {
            ve::Renderer renderer(
                std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
            struct Size {
                int w, h;
            };
            for (const Size size : {Size{272, 153}, Size{64, 36}})
                for (const int64_t t : {0, 200000, 0, 200000}) {
                    std::vector<uint8_t> frame(size_t(size.w) * size.h * 4);
                    ASSERT_EQ(renderer.render(t, size.w, size.h, frame.data(), size.w * 4), VE_RESULT_OK);
                    expectColour(&frame[(size_t(size.h / 2) * size.w + size.w / 2) * 4],
                                 std::string(c.what) + " at " + std::to_string(size.w) + "x" +
                                     std::to_string(size.h) + ", " + std::to_string(t) + " us");
                }
        }
        rdVEVirtualVideoDestory(vv);
    }
}

TEST_F(Colour, ExportsKeepTheSourcesColour) {
    vetest::TempDir dir;
    struct Case {
        std::string source;
        int width, height;
        const char* what;
    };
    // At the source's own size the samples of a source in the export's matrix are copied straight
    // through; a full-range source, or one in the other matrix, must be converted instead, read
    // exactly by the export's sources (the scaler's fast path lost up to 3 levels on the way).
    for (const Case& c : {Case{media().hd709, 1280, 720, "BT.709 720p at its own size"},
                          Case{media().hdUntagged709, 1280, 720, "untagged 720p at its own size"},
                          Case{media().sdTagged709, 320, 180, "BT.709 small source at its own size"},
                          Case{media().sdFullRange, 320, 180, "full-range source at its own size"},
                          Case{media().sd601, 1280, 720, "BT.601 source in a 720p export"},
                          Case{media().hd709, 640, 360, "BT.709 source in a small export"}}) {
        const Written w = exportAt(c.source, c.width, c.height, dir.file("out.mp4"));
        expectYuv(w.middle, c.height >= 720, c.what);
    }
}

} // namespace

} // namespace ColourTest_cpp
