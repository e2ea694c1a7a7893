// The export dialog's size estimate against the files the export really writes: a project of
// camera-like footage (motion, fine detail, a little sensor noise, music-like sound) exported
// through the export's own job with several formats and settings; each file's size lies within a
// stated factor of what the dialog showed for it.
#include "ShippedFormat.h"
#include "core/DataPaths.h"
#include "core/OutputGlobals.h"
#include "engine/EngineBridge.h"
#include "export/ExportGlobals.h"
#include "export/ExportPlan.h"
#include "export/ExportRules.h"
#include "export/FormatParamModel.h"
#include "export/ThreadExport.h"
#include "support/BridgeFixture.h"
#include "support/MediaFixtures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <vector>

namespace ExportSizeEstimateTest_cpp {

using namespace tl;

namespace {

// What a project holds; each kind is a way an average-rate encoder can miss its rate.
enum class Footage {
    // A moving test picture with fine detail and grain under a soft zoom, as a camera could give.
    Camera,
    // A still picture for 3 s, then the detailed picture: what the still start saves must not be
    // spent on the rest.
    StillThenDetail,
    // 3 s of heavy grain: the encoder wants far more than the rate everywhere.
    NoisyShort,
    // One detailed picture held for 6 s: a GIF's later frames repeat its first.
    Still,
};

int64_t secondsOf(Footage f) {
    return f == Footage::NoisyShort ? 3 : 6;
}

// The picture filter of each kind, from a test picture at 25 fps in [0:v].
std::string pictureFilter(Footage f) {
    switch (f) {
    case Footage::Camera:
        return "[0:v]noise=alls=6:allf=t,zoompan=z='1+0.002*on':d=1:s=960x540:fps=25[v]";
    case Footage::StillThenDetail:
        return "[0:v]split[a][b];[a]trim=end_frame=1,loop=74:1:0,setpts=N/25/TB[still];"
               "[b]trim=start_frame=75,setpts=PTS-STARTPTS,noise=alls=12:allf=t[detail];"
               "[still][detail]concat=n=2:v=1[v]";
    case Footage::NoisyShort:
        return "[0:v]noise=alls=30:allf=t[v]";
    case Footage::Still:
        return "[0:v]trim=end_frame=1,loop=149:1:0,setpts=N/25/TB,noise=alls=12[v]";
    }
    return {};
}

// One export of the project.
struct Case {
    const char* format;
    int width, height;            // 0: the format's default
    int32_t videoKbps;            // 0: the format's default
    float fps;                    // 0: the format's default
    const char* vcodec = nullptr; // the format's default when null
};

// Every picture encoder the dialog offers, at a rate of its format's list.
const std::vector<Case> kEveryVideoEncoder = {
    {"MP4", 640, 360, 1000, 0},  {"MKV", 640, 360, 1000, 0, "libx265"},
    {"WEBM", 640, 360, 1000, 0}, {"WEBM", 640, 360, 1000, 0, "vp8"},
    {"AVI", 640, 360, 1000, 0},  {"FLV", 640, 360, 1000, 0, "flv1"},
    {"MPEG", 640, 360, 1000, 0}, {"MPEG", 640, 360, 1000, 0, "mpeg1video"},
    {"WMV", 640, 360, 1000, 0}};

class SizeEstimate : public ::testing::Test, public bridgetest::TimelineOnBridge {
protected:
    SizeEstimate() {
        g_bCancelExport = false;
        EXPECT_TRUE(bridge.CreateVirualVideo(nullptr, 16.0f / 9.0f));
    }
    ~SizeEstimate() override { g_bCancelExport = false; }

    // The footage, with sound of a tone over pink noise, as the project's one clip.
    void makeProject(Footage footage) {
        const std::string seconds = std::to_string(secondsOf(footage));
        const std::string clip = dir.file("footage.mp4");
        ASSERT_TRUE(vetest::runFfmpeg(
            {"-f",
             "lavfi",
             "-i",
             "testsrc2=size=960x540"
             ":rate=25:duration=" +
                 seconds,
             "-f",
             "lavfi",
             "-i",
             "anoisesrc=color=pink:amplitude=0.25:sample_rate=44100:duration=" + seconds,
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=330:sample_rate=44100:duration=" + seconds,
             "-filter_complex",
             pictureFilter(footage) + ";[1:a][2:a]amix=inputs=2,aformat=channel_layouts=stereo[a]",
             "-map",
             "[v]",
             "-map",
             "[a]",
             "-c:v",
             "libx264",
             "-crf",
             "16",
             "-preset",
             "veryfast",
             "-c:a",
             "aac",
             "-b:a",
             "192k",
             clip}));
        const int64_t length = secondsOf(footage) * S;
        MaterialTile t = bridgetest::VideoTile(clip, length);
        t.FAddVideoInfo.bHasAudioTrack = -1;
        ASSERT_TRUE(ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1));
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
        ASSERT_EQ(g_nTotalTime, length);
    }

    // Exports the project; the file's size in bytes (0 when the export failed).
    int64_t exportedBytes(const TVideoParam& p, const QString& path) {
        TThreadExport job(ex::SnapshotProject(g_ListItem, 0, QSize(p.szFrame.cx, p.szFrame.cy)), p,
                          TSize{1920, 1080}, path);
        job.wait();
        EXPECT_EQ(job.result(), 1);
        return QFileInfo(path).size();
    }

    void compare(const std::vector<Case>& cases, Footage footage = Footage::Camera);

    vetest::TempDir dir;
};

} // namespace

// Exports the project with each setting and compares the file with the estimate.
void SizeEstimate::compare(const std::vector<Case>& cases, Footage footage) {
    makeProject(footage);
    if (HasFatalFailure())
        return;
    const int64_t seconds = secondsOf(footage);
    int n = 0;
    for (const Case& c : cases) {
        TVideoParam p = exporttest::shippedFormat(QString::fromLatin1(c.format));
        if (c.width)
            p.szFrame = {c.width, c.height};
        if (c.videoKbps)
            p.nVideoRate = c.videoKbps;
        if (c.fps > 0)
            p.fFps = c.fps;
        if (c.vcodec)
            p.strVCode = QString::fromLatin1(c.vcodec);
        SCOPED_TRACE(std::string(c.format) + " " + p.strVCode.toStdString() + " " +
                     std::to_string(p.szFrame.cx) + "x" + std::to_string(p.szFrame.cy) + " " +
                     std::to_string(p.nVideoRate) + " kbit/s " + std::to_string(p.fFps) + " fps");
        const QString path = QString::fromStdString(dir.file("out" + std::to_string(++n) + ".")) + p.strExt;
        const int64_t real = exportedBytes(p, path);
        ASSERT_GT(real, 0);
        const double estimate = double(ex::EstimateOutputBytes(p, seconds * S));
        // FLAC keeps every sample, so its share of PCM follows the sound itself: this quiet one
        // (about -29 dB) packs to a third where music at a usual level takes about 0.6. A still
        // start costs next to nothing, and the rest may not borrow what it saved: such a file
        // may be well below its estimate, never above.
        double lowest = 0.67;
        if (p.strExt.compare(QLatin1String("flac"), Qt::CaseInsensitive) == 0)
            lowest = 0.5;
        else if (footage == Footage::StillThenDetail)
            lowest = 0.4;
        else if (footage == Footage::Still)
            lowest = 0; // a GIF of it costs about its first frame
        // A file with pictures follows its rate within what the encoder's buffer lets it run
        // ahead; a GIF has no rate to follow.
        const bool rated =
            !ex::IsAudioOutputExt(p) && p.strExt.compare(QLatin1String("gif"), Qt::CaseInsensitive) != 0;
        const double highest = rated ? 1.15 : 1.5;
        EXPECT_GE(double(real), estimate * lowest) << "estimated " << estimate << ", written " << real;
        EXPECT_LE(double(real), estimate * highest) << "estimated " << estimate << ", written " << real;
        QFile::remove(path);
    }
}

using SizeEstimateVideo = SizeEstimate;
using SizeEstimateGif = SizeEstimate;
using SizeEstimateSound = SizeEstimate;

// The estimate from the chosen bit rates and the length: the files of a short export lie within
// 0.67 … 1.5 of it, those with pictures within 1.15 (measured 0.82 … 1.07 and 0.95 … 1.02). It had counted
// whole seconds only, a GIF by the video bit rate it never uses (a quarter of its real size) and a WAV file
// at 128 kbit/s (a tenth of it). One suite per kind of output, so that they run side by side.
TEST_F(SizeEstimateVideo, FilesAreNearTheEstimate) {
    compare({{"MP4", 640, 360, 1000, 0},
             {"MP4", 1280, 720, 2500, 30},
             {"MKV", 640, 360, 1500, 0},
             {"WEBM", 640, 360, 1000, 0},
             {"MOV", 640, 360, 2000, 0}});
}

using SizeEstimateStillStart = SizeEstimate;
using SizeEstimateNoisy = SizeEstimate;

// The picture stream is held to its rate over every stretch of a quarter of the length (0.5 … 2 s):
// with each picture encoder the dialog offers, a still start is not spent on the detail after it
// (4.7 times the rate with x264's own average, 1.4 with MPEG-4 and MPEG-2, 2.8 with VP9) and heavy
// grain keeps the rate (2.3 … 5 times without). Measured 0.66 … 0.87 and 0.94 … 1.09.
TEST_F(SizeEstimateStillStart, FilesAreNearTheEstimate) {
    compare(kEveryVideoEncoder, Footage::StillThenDetail);
}

TEST_F(SizeEstimateNoisy, FilesAreNearTheEstimate) {
    compare(kEveryVideoEncoder, Footage::NoisyShort);
}

using SizeEstimateGifGrain = SizeEstimate;
using SizeEstimateGifStill = SizeEstimate;

// A GIF has no rate: its estimate is kGifBytesPerPixel a pixel of every frame. Moving footage lies
// within 0.67 … 1.5 of it (camera-like 0.97 and 1.01, heavy grain 1.33); a picture held still
// costs about its first frame alone (0.02 of the estimate over 6 s), below the estimate, never
// above it.
TEST_F(SizeEstimateGif, FilesAreNearTheEstimate) {
    compare({{"GIF", 320, 180, 0, 0}, {"GIF", 640, 360, 0, 10}});
}

TEST_F(SizeEstimateGifGrain, FilesAreNearTheEstimate) {
    compare({{"GIF", 320, 180, 0, 0}}, Footage::NoisyShort);
}

TEST_F(SizeEstimateGifStill, FilesAreBelowTheEstimate) {
    compare({{"GIF", 320, 180, 0, 0}}, Footage::Still);
}

TEST_F(SizeEstimateSound, FilesAreNearTheEstimate) {
    compare({{"MP3", 0, 0, 0, 0}, {"M4A", 0, 0, 0, 0}, {"WAV", 0, 0, 0, 0}, {"FLAC", 0, 0, 0, 0}});
}

} // namespace ExportSizeEstimateTest_cpp
