// Saturated colours keep their code values through a project's export: bars of pure red, green,
// blue, yellow, cyan and magenta from a BT.709 limited-range clip, a full-range BT.601 one, a
// 10-bit one and an RGB picture are put on the main track and exported to H.264 as the export
// window does; every bar of the file, read back to RGB with the matrix and range the file is
// tagged with, is within 2 code values of the source read the same way with its own, and the
// player reads each source with its own matrix and range too.
#include "core/DataPaths.h"
#include "export/ExportGlobals.h"
#include "export/ExportPlan.h"
#include "export/FormatParamModel.h"
#include "export/ThreadExport.h"
#include "support/BridgeFixture.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/widget/PlayerWidget.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <QImage>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>

namespace ExportColourTest_cpp {

namespace {

struct Bar {
    const char* name;
    int r, g, b;
};
constexpr Bar kBars[] = {{"red", 255, 0, 0},      {"green", 0, 255, 0},  {"blue", 0, 0, 255},
                         {"yellow", 255, 255, 0}, {"cyan", 0, 255, 255}, {"magenta", 255, 0, 255}};
constexpr int kBarCount = 6;
using Rgb = std::array<double, 3>;

// RGB (0…255, unclipped) of YUV samples scaled to 8 bits, read with a matrix and range.
Rgb toRgb(double y, double u, double v, bool bt709, bool fullRange) {
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
    const double luma = fullRange ? y / 255 : (y - 16) / 219;
    const double cb = (u - 128) / (fullRange ? 255.0 : 224.0), cr = (v - 128) / (fullRange ? 255.0 : 224.0);
    const double r = luma + 2 * (1 - kr) * cr, b = luma + 2 * (1 - kb) * cb;
    const double g = (luma - kr * r - kb * b) / kg;
    return {r * 255, g * 255, b * 255};
}

// A file's first picture: its colour tags and the RGB in the middle of each bar, read with the
// matrix and range it is tagged with.
struct Read {
    AVColorSpace space = AVCOL_SPC_UNSPECIFIED;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    std::vector<Rgb> bars;
};

// The picture at `seconds` (the first at or after it).
Read readBars(const std::string& path, double seconds) {
    Read out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0)
        return out;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        return out;
    }
    const AVStream* stream = format->streams[index];
    const AVCodecParameters* par = stream->codecpar;
    out.space = par->color_space;
    out.primaries = par->color_primaries;
    out.transfer = par->color_trc;
    out.range = par->color_range;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool got = false;
    const auto wanted = [&] {
        const int64_t pts = frame->best_effort_timestamp;
        return pts == AV_NOPTS_VALUE || pts * av_q2d(stream->time_base) >= seconds - 1e-3;
    };
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        while (!got && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0)
                while (!got && avcodec_receive_frame(ctx, frame) == 0)
                    got = wanted();
            av_packet_unref(packet);
        }
        avcodec_send_packet(ctx, nullptr);
        while (!got && avcodec_receive_frame(ctx, frame) == 0)
            got = wanted();
    }
    const AVPixFmtDescriptor* desc = got ? av_pix_fmt_desc_get(AVPixelFormat(frame->format)) : nullptr;
    if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB) && desc->nb_components >= 3) {
        const bool bt709 = frame->colorspace == AVCOL_SPC_BT709;
        const bool full = frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P;
        const int depth = desc->comp[0].depth;
        const auto sample = [&](int plane, int x, int y) {
            const uint8_t* row = frame->data[plane] + size_t(y) * frame->linesize[plane];
            const double v = depth > 8 ? double(reinterpret_cast<const uint16_t*>(row)[x]) : double(row[x]);
            return v / (1 << (depth - 8));
        };
        for (int i = 0; i < kBarCount; ++i) {
            const int x = (2 * i + 1) * frame->width / (2 * kBarCount), y = frame->height / 2;
            const int cx = x >> desc->log2_chroma_w, cy = y >> desc->log2_chroma_h;
            out.bars.push_back(toRgb(sample(0, x, y), sample(1, cx, cy), sample(2, cx, cy), bt709, full));
        }
    } else if (got && frame->format == AV_PIX_FMT_RGB24) {
        for (int i = 0; i < kBarCount; ++i) {
            const int x = (2 * i + 1) * frame->width / (2 * kBarCount), y = frame->height / 2;
            const uint8_t* p = frame->data[0] + size_t(y) * frame->linesize[0] + x * 3;
            out.bars.push_back({double(p[0]), double(p[1]), double(p[2])});
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&format);
    return out;
}

// The kinds of source a project's clips come as.
struct Source {
    const char* what;
    const char* file;
    int width, height;
    const char* matrix; // "" for the RGB picture
    const char* range;
    const char* format;
};
constexpr Source kSources[] = {
    {"BT.709 limited-range 1080p clip", "bars709.mp4", 1920, 1080, "bt709", "tv", "yuv420p"},
    {"BT.601 full-range 360p clip", "bars601full.mp4", 640, 360, "bt601", "pc", "yuv420p"},
    {"BT.601 limited-range 1080p clip", "bars601hd.mp4", 1920, 1080, "bt601", "tv", "yuv420p"},
    {"BT.709 10-bit 1080p clip", "bars709deep.mp4", 1920, 1080, "bt709", "tv", "yuv420p10le"},
    {"RGB picture", "bars.png", 1920, 1080, "", "", "rgb24"},
};

// Six bars side by side, 1 s at 5 frames a second (one picture for the PNG), tagged with their
// matrix and range.
bool makeBars(const Source& s, const std::string& path) {
    std::vector<std::string> args;
    std::string stack;
    for (int i = 0; i < kBarCount; ++i) {
        char colour[16];
        snprintf(colour, sizeof colour, "0x%02X%02X%02X", kBars[i].r, kBars[i].g, kBars[i].b);
        args.insert(args.end(),
                    {"-f", "lavfi", "-i",
                     std::string("color=c=") + colour + ":s=" + std::to_string(s.width / kBarCount) + "x" +
                         std::to_string(s.height) + ":r=5:d=1"});
        stack += "[" + std::to_string(i) + "]";
    }
    stack += "hstack=inputs=" + std::to_string(kBarCount) + ",format=rgb24";
    const std::string matrix = s.matrix;
    if (matrix.empty()) {
        args.insert(args.end(), {"-filter_complex", stack, "-frames:v", "1", "-update", "1", path});
        return vetest::runFfmpeg(args);
    }
    const std::string tag = matrix == "bt709" ? "bt709" : "smpte170m";
    args.insert(args.end(), {"-filter_complex",
                             stack + ",scale=out_color_matrix=" + matrix + ":out_range=" + s.range +
                                 ":flags=accurate_rnd+full_chroma_int,format=" + s.format,
                             "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-colorspace", tag,
                             "-color_primaries", tag, "-color_trc", tag, "-color_range", s.range, path});
    return vetest::runFfmpeg(args);
}

TVideoParam mp4Param(int width, int height) {
    int32_t aspect = 0, rate = 0, vrate = 0;
    QSize custom;
    bool hasCustom = false;
    TVideoParam param;
    ex::FormatParamModel model({aspect, custom, rate, vrate, hasCustom}, param);
    EXPECT_TRUE(model.LoadFormatParam(ProgramDataDir() + "pf/MP4.pf"));
    model.SetDefaultParam();
    model.SaveParamFromeCtrl();
    param.szFrame = {width, height};
    param.fFps = 5;
    param.nVideoRate = 20000; // flat bars: the coding itself changes no code value
    return param;
}

constexpr int kPlayerW = 320, kPlayerH = 180;

class ExportColour : public ::testing::Test, public bridgetest::TimelineOnBridge {
protected:
    ExportColour() {
        g_bCancelExport = false;
        player.resize(kPlayerW, kPlayerH);
        player.show();
        bridge.SetPlayerSize(kPlayerW, kPlayerH);
        EXPECT_TRUE(bridge.CreateVirualVideo(&player, 16.0f / 9.0f));
    }
    // Every kind of source on the main track, a second each, as a user adds them.
    void buildTimeline() {
        int64_t at = 0;
        for (const Source& s : kSources) {
            const std::string path = dir.file(s.file);
            ASSERT_TRUE(makeBars(s, path)) << s.what;
            MaterialTile t = bridgetest::VideoTile(path, S);
            t.FAddVideoInfo.nWidth = s.width;
            t.FAddVideoInfo.nHeight = s.height;
            t.FAddVideoInfo.bHasAudioTrack = 0;
            if (std::string(s.matrix).empty())
                t.FAddVideoInfo.bImage = -1;
            g_nSeekTime = at;
            ASSERT_TRUE(ed.AddMaterialToTimeLine(&t, Material_TYPE_VIDEO, false, false, nullptr, at))
                << s.what;
            at += S;
        }
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    }
    QImage previewAt(int64_t t) {
        for (int64_t at : {t + 200000, t}) {
            QSignalSpy frames(&player, &PlayerWidget::framePresented);
            bridge.SeekToTime(true, at);
            QElapsedTimer waited;
            waited.start();
            while (player.frameTime() != at && waited.elapsed() < 10000)
                frames.wait(200);
        }
        return player.frame().convertToFormat(QImage::Format_RGB888);
    }
    vetest::TempDir dir;
};

void expectNear(const Rgb& got, const Rgb& want, const std::string& what, double tolerance) {
    static const char* const kChannels[] = {"red", "green", "blue"};
    for (int c = 0; c < 3; ++c) // a source read past the range can only show its end
        EXPECT_NEAR(got[c], std::clamp(want[c], 0.0, 255.0), tolerance) << what << ", " << kChannels[c];
}

// The export's colours; the player keeps the scaler's fast path (up to 2.5 levels short on a
// saturated colour), while a source read in the other matrix or range is 15 and more off.
constexpr double kExportTolerance = 2.0, kPlayerTolerance = 3.0;

} // namespace

TEST_F(ExportColour, SaturatedColoursOfEveryKindOfSourceStayWithinTwoCodeValues) {
    buildTimeline();
    struct Export {
        int width, height;
        bool bt709;
    };
    // The tags say what the samples are; a 360p export is BT.601, a 1080p one BT.709.
    for (const Export e : {Export{1920, 1080, true}, Export{640, 360, false}}) {
        const std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
        const QString path = QString::fromStdString(dir.file(size + ".mp4"));
        {
            TThreadExport job(ex::SnapshotProject(g_ListItem, 0, QSize(kPlayerW, kPlayerH)),
                              mp4Param(e.width, e.height), TSize{1920, 1080}, path);
            job.wait();
            ASSERT_EQ(job.result(), 1) << size;
        }
        for (size_t k = 0; k < std::size(kSources); ++k) {
            const Source& s = kSources[k];
            const Read source = readBars(dir.file(s.file), 0);
            const Read written = readBars(path.toStdString(), double(k) + 0.4);
            const std::string what = std::string(s.what) + " in the " + size + " export";
            EXPECT_EQ(written.space, e.bt709 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M) << what;
            EXPECT_EQ(written.primaries, e.bt709 ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M) << what;
            EXPECT_EQ(written.transfer, e.bt709 ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M) << what;
            EXPECT_EQ(written.range, AVCOL_RANGE_MPEG) << what;
            ASSERT_EQ(source.bars.size(), size_t(kBarCount)) << s.what;
            ASSERT_EQ(written.bars.size(), size_t(kBarCount)) << what;
            for (int i = 0; i < kBarCount; ++i)
                expectNear(written.bars[i], source.bars[i], what + ", " + kBars[i].name, kExportTolerance);
        }
    }
    // The player reads every source with its own matrix and range too.
    for (size_t k = 0; k < std::size(kSources); ++k) {
        const Source& s = kSources[k];
        const Read source = readBars(dir.file(s.file), 0);
        const QImage shown = previewAt(int64_t(k) * S + 400000);
        ASSERT_EQ(shown.size(), QSize(kPlayerW, kPlayerH));
        for (int i = 0; i < kBarCount; ++i) {
            const int x = (2 * i + 1) * kPlayerW / (2 * kBarCount);
            const QRgb p = shown.pixel(x, kPlayerH / 2);
            expectNear({double(qRed(p)), double(qGreen(p)), double(qBlue(p))}, source.bars[i],
                       std::string(s.what) + " in the player, " + kBars[i].name, kPlayerTolerance);
        }
    }
}

// A reversed clip plays from a copy written backwards; the copy keeps the colours too.
TEST(ExportColourOfAReversedCopy, SaturatedColoursStayWithinTwoCodeValues) {
    vetest::TempDir dir;
    for (const Source& s : kSources) {
        if (std::string(s.matrix).empty())
            continue; // a picture is not reversed
        const std::string source = dir.file(s.file), copy = dir.file(std::string("reversed-") + s.file);
        ASSERT_TRUE(makeBars(s, source)) << s.what;
        HMEDIAREVERSE job = rdVEMediaReverseCreate();
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(rdVEMediaReverseSetInputFile(job, source.c_str()), VE_RESULT_OK);
        EXPECT_EQ(rdVEMediaReverseSetOutputPath(job, copy.c_str()), VE_RESULT_OK);
        EXPECT_EQ(rdVEMediaReverseEncode(job), VE_RESULT_OK) << s.what;
        EXPECT_EQ(rdVEMediaReverseClose(job), VE_RESULT_OK);
        const Read from = readBars(source, 0), written = readBars(copy, 0);
        ASSERT_EQ(from.bars.size(), size_t(kBarCount)) << s.what;
        ASSERT_EQ(written.bars.size(), size_t(kBarCount)) << s.what;
        for (int i = 0; i < kBarCount; ++i)
            expectNear(written.bars[i], from.bars[i], std::string(s.what) + " reversed, " + kBars[i].name,
                       kExportTolerance);
    }
}

} // namespace ExportColourTest_cpp
