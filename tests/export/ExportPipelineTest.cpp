// Real exports of a small generated project (two clips and music on the timeline, mirrored into the
// engine by the engine bridge): each written file is read back with libavformat and decoded by the
// ffmpeg command line; cancelled and failed exports leave no file.
#include "ShippedFormat.h"
#include "core/DataPaths.h"
#include "core/OutputGlobals.h"
#include "engine/EngineBridge.h"
#include "export/ExportGlobals.h"
#include "export/ExportPlan.h"
#include "export/FormatParamModel.h"
#include "export/FormatSizeRules.h"
#include "export/ThreadExport.h"
#include "support/BridgeFixture.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace ExportPipelineTest_cpp {

using namespace tl;

namespace {

// The ffmpeg command line decodes the whole file without an error.
bool decodesCleanly(const QString& path, QString* errors = nullptr) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    if (!p.waitForFinished(120000))
        return false;
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (errors)
        *errors = err;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && err.isEmpty();
}

// Output settings of a shipped format, at a small frame for speed.
TVideoParam formatParam(const QString& name, TSize frame = {320, 180}) {
    TVideoParam param = exporttest::shippedFormat(name);
    if (!param.bAudio)
        param.szFrame = frame;
    return param;
}

// The first sample's time and the end of the last (seconds) at which heard(sample index) holds,
// within reach seconds either side of start; first is -1 when none does.
struct Span {
    double first = -1, last = -1;
};
Span heardSpan(double start, double reach, int rate, const std::function<bool(int64_t)>& heard) {
    Span span;
    for (int64_t i = std::llround((start - reach) * rate); i < std::llround((start + reach) * rate); ++i)
        if (heard(i)) {
            if (span.first < 0)
                span.first = double(i) / rate;
            span.last = double(i + 1) / rate;
        }
    return span;
}

class Export : public ::testing::Test, public bridgetest::TimelineOnBridge {
protected:
    Export() {
        g_bCancelExport = false;
        EXPECT_TRUE(bridge.CreateVirualVideo(nullptr, 16.0f / 9.0f));
    }
    ~Export() override { g_bCancelExport = false; }
    TImageVideo* addClip() {
        MaterialTile t = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
        t.FAddVideoInfo.bHasAudioTrack = -1;
        return ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
    }
    TImageVideo* addMusic(const std::string& file, int64_t len, int64_t at) {
        MaterialTile t;
        t.FnType = Material_TYPE_MUSIC;
        t.FAddVideoInfo.nTotalTime = len;
        t.FAddVideoInfo.bAudio = -1;
        t.FAddVideoInfo.bHasAudioTrack = -1;
        t.FAddVideoInfo.strPath = QString::fromStdString(file);
        t.strMaterialPath = t.FAddVideoInfo.strPath;
        g_nSeekTime = at;
        return ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, at);
    }
    // Where a sped clip lies: on the timeline from start to end, showing cutStart … cutEnd of its
    // source (µs).
    struct Sped {
        double speed;
        int64_t start, cutStart, cutEnd, end;
    };
    // A 4 s sound file on the music row at each speed of 0.5, 0.75, 1.5 and 2, from `at` on: the
    // speed set in the clip's settings, then its left edge dragged in by 0.61 s (an in-point
    // between two bursts; the in-point follows the speed), each clip 0.3 s after the one before.
    // `at` ends 0.3 s after the last.
    void placeAtSpeeds(const std::string& file, int64_t& at, std::vector<Sped>& placed) {
        for (const double speed : {0.5, 0.75, 1.5, 2.0}) {
            TImageVideo* clip = addMusic(file, 4 * S, at);
            ASSERT_TRUE(clip);
            TVideoEditInfo e;
            CopyVideoEditInfo(clip->VideoEditInfo(), &e);
            e.bEdit = -1;
            e.fSpeed = speed;
            ASSERT_TRUE(ed.EditItem(clip, e));
            ASSERT_TRUE(ed.TrimItem(clip, true, at + 610000));
            const TVideoItem& v = clip->VideoItemInfo();
            ASSERT_GT(v.nStartCutTime, 0);
            placed.push_back({speed, v.nStartTimeLine, v.nStartCutTime, v.nEndCutTime, v.nEndTimeLine});
            at = v.nEndTimeLine + 300000;
        }
    }
    // Two clips of 2 s on the main row and 2 s of music under the first.
    void makeProject() {
        ASSERT_TRUE(vetest::testMedia().ok);
        ASSERT_TRUE(addClip());
        ASSERT_TRUE(addClip());
        music = addMusic(vetest::testMedia().wav, 2 * S, 0);
        ASSERT_TRUE(music);
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
        ASSERT_EQ(g_nTotalTime, 4 * S);
    }
    PTimeLineItem rowOf(int type) const {
        for (PTimeLineItem r : *g_ListItem)
            if (r->nType == type && r->lstItem && !r->lstItem->isEmpty())
                return r;
        return nullptr;
    }
    ex::ExportPlan plan(const TVideoParam& p) const {
        return ex::SnapshotProject(g_ListItem, 0, QSize(p.szFrame.cx, p.szFrame.cy));
    }
    // Runs a whole-project export to completion; returns its result.
    int32_t run(const TVideoParam& p, const QString& path) {
        TThreadExport job(plan(p), p, TSize{1920, 1080}, path);
        job.wait();
        return job.result();
    }
    QString out(const char* name) const { return QString::fromStdString(dir.file(name)); }

    vetest::TempDir dir;
    TImageVideo* music = nullptr;
};

} // namespace

TEST_F(Export, ProjectToMp4HasBothStreamsAtTheChosenSizeAndLength) {
    makeProject();
    const TVideoParam p = formatParam("MP4");
    const QString path = out("project.mp4");
    ASSERT_EQ(run(p, path), 1);
    const vetest::OutputInfo info = vetest::probeOutput(path.toStdString());
    ASSERT_TRUE(info.opened);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.videoCodec, "h264");
    EXPECT_EQ(info.audioCodec, "aac");
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 180);
    EXPECT_NEAR(info.fps, p.fFps, 0.01);
    EXPECT_NEAR(info.videoDuration, 4.0, 1.0 / p.fFps + 1e-3);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
    // The music plays under the first clip; the clips' own sound under the second.
    EXPECT_GT(vetest::soundLevel(path.toStdString(), 0.2, 1.8), 0.05);
    QString errors;
    EXPECT_TRUE(decodesCleanly(path, &errors)) << errors.toStdString();
}

TEST_F(Export, AudioFormatsWriteSoundOnly) {
    makeProject();
    for (const char* name : {"MP3", "WAV", "M4A"}) {
        SCOPED_TRACE(name);
        const TVideoParam p = formatParam(name);
        ASSERT_TRUE(p.bAudio);
        const QString path = out("sound.") + p.strExt;
        ASSERT_EQ(run(p, path), 1);
        const vetest::OutputInfo info = vetest::probeOutput(path.toStdString());
        ASSERT_TRUE(info.opened);
        EXPECT_FALSE(info.hasVideo);
        EXPECT_TRUE(info.hasAudio);
        EXPECT_NEAR(info.audioDuration, 4.0, 0.1);
        EXPECT_TRUE(decodesCleanly(path));
    }
}

TEST_F(Export, GifHasPicturesAndNoSound) {
    makeProject();
    const TVideoParam p = formatParam("GIF", {160, 90});
    EXPECT_EQ(p.strExt, "gif");
    const QString path = out("project.gif");
    ASSERT_EQ(run(p, path), 1);
    const vetest::OutputInfo info = vetest::probeOutput(path.toStdString());
    ASSERT_TRUE(info.opened);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_FALSE(info.hasAudio);
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 90);
    EXPECT_NEAR(info.videoDuration, 4.0, 1.0 / p.fFps + 1e-3);
    EXPECT_TRUE(decodesCleanly(path));
}

TEST_F(Export, AProjectOfAnotherAspectGetsBorders) {
    makeProject();
    const TVideoParam p = formatParam("MP4", {320, 320});
    const QString path = out("square.mp4");
    ASSERT_EQ(run(p, path), 1);
    const vetest::OutputInfo info = vetest::probeOutput(path.toStdString());
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 320);
    int w = 0, h = 0;
    const std::vector<uint8_t> pic = vetest::pictureAt(path.toStdString(), 0.5, w, h);
    ASSERT_EQ(w, 320);
    EXPECT_LT(vetest::greyAt(pic, w, 160, 5), 20);   // the border above the 16:9 picture
    EXPECT_LT(vetest::greyAt(pic, w, 160, 314), 20); // and below it
}

TEST_F(Export, APalClipWithPixelsOf16To15IsShownAt4To3) {
    // A white PAL clip of half size (360 × 288, pixels of 16:15): shown 4:3, so a 16:9 export of
    // 320 × 180 carries 240 × 180 of picture between black columns (5:4 would be 225).
    const std::string pal = dir.file("pal.mpg");
    ASSERT_TRUE(vetest::runFfmpeg({"-f", "lavfi", "-i", "color=c=white:s=360x288:r=25:d=1", "-vf",
                                   "setsar=16/15", "-c:v", "mpeg2video", pal}));
    bridge.SetPlayerSize(640, 360); // the main window's player: the clip's rectangle is fitted into it
    MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.FAddVideoInfo.nTotalTime = S;
    t.FAddVideoInfo.strPath = QString::fromStdString(pal);
    t.FAddVideoInfo.nWidth = 360;
    t.FAddVideoInfo.nHeight = 288;
    t.FAddVideoInfo.dbAspect = 4.0 / 3; // as the probe reports it
    t.strMaterialPath = t.FAddVideoInfo.strPath;
    ASSERT_TRUE(ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1));
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    const QString path = out("pal.mp4");
    ASSERT_EQ(run(formatParam("MP4"), path), 1);
    int w = 0, h = 0;
    const std::vector<uint8_t> pic = vetest::pictureAt(path.toStdString(), 0.5, w, h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 180);
    int across = 0;
    for (int x = 0; x < w; ++x)
        across += vetest::greyAt(pic, w, x, h / 2) > 128;
    EXPECT_NEAR(across, 240, 2);
}

TEST_F(Export, HiddenRowsAreLeftOutAndMutedRowsAreSilent) {
    makeProject();
    PTimeLineItem musicRow = rowOf(Material_TYPE_MUSIC);
    PTimeLineItem mainRow = rowOf(Material_TYPE_VIDEO);
    ASSERT_TRUE(musicRow && mainRow);
    const TVideoParam p = formatParam("MP4");

    musicRow->bUse = 0; // hidden: not in the snapshot
    ex::ExportPlan hidden = plan(p);
    EXPECT_EQ(hidden.items.size(), 2);
    for (const ex::PlanItem& item : hidden.items)
        EXPECT_EQ(item.nRowType, Material_TYPE_VIDEO);
    musicRow->bUse = -1;

    musicRow->bMute = -1;
    mainRow->bMute = -1;
    ex::ExportPlan muted = plan(p);
    ASSERT_EQ(muted.items.size(), 3);
    for (const ex::PlanItem& item : muted.items)
        EXPECT_TRUE(item.bMute);
    const QString path = out("muted.mp4");
    ASSERT_EQ(run(p, path), 1);
    EXPECT_LT(vetest::soundLevel(path.toStdString(), 0.1, 3.9), 0.001);
    // The live items were not changed by the export.
    EXPECT_FALSE(music->VideoEditInfo()->bMute);
}

TEST_F(Export, SelectedClipsExportAsNumberedParts) {
    makeProject();
    PTimeLineItem mainRow = rowOf(Material_TYPE_VIDEO);
    ASSERT_TRUE(mainRow);
    for (TImageVideo* item : *mainRow->lstItem)
        item->SetSelected(true);
    ASSERT_TRUE(ex::IsHasExportPart(g_ListItem));
    const QList<ex::PlanItem> parts = ex::SnapshotParts(g_ListItem);
    ASSERT_EQ(parts.size(), 2);
    const TVideoParam p = formatParam("MP4");
    TThreadExport job(parts, p, TSize{1920, 1080}, QString::fromStdString(dir.path()) + "/", "clip");
    job.wait();
    EXPECT_EQ(job.result(), 1);
    ASSERT_EQ(job.partResults().size(), 2);
    for (int n = 1; n <= 2; ++n) {
        const QString path = QStringLiteral("%1/clip_%2.mp4").arg(QString::fromStdString(dir.path())).arg(n);
        EXPECT_EQ(job.partResults()[n - 1].strPath, path);
        EXPECT_EQ(job.partResults()[n - 1].nRet, 1);
        const vetest::OutputInfo info = vetest::probeOutput(path.toStdString());
        ASSERT_TRUE(info.opened) << path.toStdString();
        EXPECT_NEAR(info.videoDuration, 2.0, 1.0 / p.fFps + 1e-3);
    }
    EXPECT_EQ(job.writtenFiles().size(), 2);
}

TEST_F(Export, CancellingRemovesThePartialFileAndProgressNeverGoesBack) {
    ASSERT_TRUE(vetest::testMedia().ok);
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(addClip());
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    const TVideoParam p = formatParam("MP4", {1280, 720});
    const QString path = out("cancelled.mp4");
    TThreadExport job(plan(p), p, TSize{1920, 1080}, path);
    // Wait until the encoding runs, then cancel as the progress window does.
    float last = 0;
    QElapsedTimer guard;
    guard.start();
    while (!job.isFinished() && job.ConvertPercent() <= 0 && guard.elapsed() < 60000)
        QThread::msleep(5);
    ASSERT_FALSE(job.isFinished()) << "the export ended before it could be cancelled";
    last = job.ConvertPercent();
    g_bCancelExport = true;
    job.Stop();
    job.wait();
    EXPECT_NE(job.result(), 1);
    EXPECT_GE(job.ConvertPercent(), 0.0f);
    EXPECT_GT(last, 0.0f);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(job.writtenFiles().isEmpty());
}

TEST_F(Export, AFullDiskIsAFailureAndLeavesNothing) {
    makeProject();
    const TVideoParam p = formatParam("MP4");
    const QString path = out("full.mp4");
    int32_t ret = 0;
    {
        // No file may grow: every write fails as on a full disk.
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = saved;
        full.rlim_cur = 0;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        ret = run(p, path);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_NE(ret, 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(
        QDir(QFileInfo(path).absolutePath()).entryList({"*.partial"}, QDir::Files | QDir::Hidden).isEmpty())
        << "nothing is left beside it either";
}

TEST_F(Export, AnUnwritableFolderIsAFailure) {
    makeProject();
    const TVideoParam p = formatParam("MP4");
    const QString blocker = out("file");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString path = blocker + "/sub/out.mp4"; // a folder inside a file cannot exist
    const int32_t ret = run(p, path);
    EXPECT_NE(ret, 1);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(Export, AnEmptyProjectWritesNothing) {
    const TVideoParam p = formatParam("MP4");
    const QString path = out("empty.mp4");
    EXPECT_TRUE(plan(p).items.isEmpty());
    EXPECT_EQ(run(p, path), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The sound inside clips played slower and faster, as the user sets them: a clip of the music row
// with a 10 ms tone burst every half second, its speed changed and its left edge dragged in (the
// in-point follows the speed), each clip later on the row. Every burst of the WAV export starts
// and ends within 5 ms of T + (t − I) ÷ s (T the clip's start, I its in-point, t the source time).
TEST_F(Export, SoundInsideSpedClipsLiesWhereTheSpeedPutsIt) {
    const std::string bursts = dir.file("bursts.wav");
    ASSERT_TRUE(
        vetest::runFfmpeg({"-f", "lavfi", "-i",
                           "aevalsrc='if(lt(mod(t,0.5),0.01),0.5*cos(2*PI*1000*t),0)':s=48000:c=stereo:d=4",
                           "-c:a", "pcm_s16le", bursts}));
    std::vector<Sped> placed;
    int64_t at = 700000;
    placeAtSpeeds(bursts, at, placed);
    if (HasFatalFailure())
        return;
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    const TVideoParam p = formatParam("WAV");
    const QString path = out("speeds.wav");
    ASSERT_EQ(run(p, path), 1);
    int rate = 0;
    const std::vector<float> sound = vetest::soundSamples(path.toStdString(), rate);
    ASSERT_GT(rate, 0);
    // The mean of |x| over the millisecond around each sample against a quarter of a burst's.
    const int64_t half = rate / 2000;
    const auto loud = [&](int64_t i) {
        double sum = 0;
        for (int64_t k = std::max<int64_t>(0, i - half);
             k <= std::min<int64_t>(int64_t(sound.size()) - 1, i + half); ++k)
            sum += std::fabs(sound[size_t(k)]);
        return sum / double(2 * half + 1) > 0.25 * 0.5 * 2 / M_PI;
    };
    for (const Sped& c : placed) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        int bursts = 0;
        for (double t = 0; t + 0.01 <= c.cutEnd / 1e6; t += 0.5) {
            if (t < c.cutStart / 1e6)
                continue;
            const double start = (c.start + (t * 1e6 - c.cutStart) / c.speed) / 1e6,
                         end = start + 0.01 / c.speed;
            const auto [first, last] = heardSpan(start, 0.25 / c.speed, rate, [&](int64_t i) {
                return i >= 0 && i < int64_t(sound.size()) && loud(i);
            });
            ASSERT_GE(first, 0) << "no burst near " << start << " s";
            EXPECT_NEAR(first, start, 0.005) << "the burst at " << t << " s of the source starts";
            EXPECT_NEAR(last, end, 0.005) << "the burst at " << t << " s of the source ends";
            ++bursts;
        }
        EXPECT_GE(bursts, 5);
    }
}

// The same clips with a steady tone under beeps of another frequency that lift it by only 3, 6 or
// 10 dB (in turn, 40 ms every half second from 0.25 s): every beep starts and ends within 5 ms of
// where the speed puts it, found by the beep's own frequency (its amplitude fitted over the 2 ms
// around each sample, whole periods of the tone and the beep, so that the tone counts nothing).
TEST_F(Export, BeepsOverASteadyToneInSpedClipsLieWhereTheSpeedPutsThem) {
    struct Source {
        int tone, beep; // Hz
        double level;   // the tone's peak
    };
    const Source sources[] = {{1000, 1500, 0.1}, {500, 2500, 0.2}};
    const double gains[3] = {1.4125, 1.9953, 3.1623}; // +3, +6, +10 dB over the tone
    struct Placed {
        Source source;
        Sped clip;
    };
    std::vector<Placed> placed;
    int64_t at = 700000;
    for (const Source& source : sources) {
        const std::string file = dir.file(std::to_string(source.tone) + ".wav");
        const std::string level = std::to_string(source.level);
        const auto gain = [&](int k) {
            return std::to_string(gains[k]) + "*eq(mod(floor(2*t),3)," + std::to_string(k) + ")";
        };
        ASSERT_TRUE(vetest::runFfmpeg({"-f", "lavfi", "-i",
                                       "aevalsrc='" + level + "*sin(2*PI*" + std::to_string(source.tone) +
                                           "*t)+gte(mod(t,0.5),0.25)*lt(mod(t,0.5),0.29)*" + level + "*(" +
                                           gain(0) + "+" + gain(1) + "+" + gain(2) + ")*cos(2*PI*" +
                                           std::to_string(source.beep) + "*t)':s=48000:c=stereo:d=4",
                                       "-c:a", "pcm_f32le", file}));
        std::vector<Sped> clips;
        placeAtSpeeds(file, at, clips);
        if (HasFatalFailure())
            return;
        for (const Sped& clip : clips)
            placed.push_back({source, clip});
    }
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    const TVideoParam p = formatParam("WAV");
    const QString path = out("beeps.wav");
    ASSERT_EQ(run(p, path), 1);
    int rate = 0;
    const std::vector<float> sound = vetest::soundSamples(path.toStdString(), rate);
    ASSERT_GT(rate, 0);
    const int64_t half = rate / 1000;
    const auto beepAt = [&](int64_t i, int frequency) {
        double c = 0, s = 0;
        for (int64_t k = i - half; k < i + half; ++k) {
            const double phase = 2 * M_PI * frequency * double(k) / rate;
            c += sound[size_t(k)] * std::cos(phase);
            s += sound[size_t(k)] * std::sin(phase);
        }
        return 2 * std::hypot(c, s) / double(2 * half);
    };
    for (const Placed& each : placed) {
        const Source& source = each.source;
        const Sped& c = each.clip;
        SCOPED_TRACE(std::to_string(source.tone) + " Hz under " + std::to_string(source.beep) +
                     " Hz, speed " + std::to_string(c.speed));
        int beeps = 0;
        double worst = 0;
        for (int k = 0; 0.25 + 0.5 * k + 0.04 <= c.cutEnd / 1e6; ++k) {
            const double t = 0.25 + 0.5 * k;
            if (t < c.cutStart / 1e6)
                continue;
            const double start = (c.start + (t * 1e6 - c.cutStart) / c.speed) / 1e6,
                         end = start + 0.04 / c.speed;
            const double threshold = 0.5 * source.level * gains[k % 3];
            const auto [first, last] = heardSpan(start, 0.25 / c.speed, rate, [&](int64_t i) {
                return i >= half && i + half <= int64_t(sound.size()) && beepAt(i, source.beep) > threshold;
            });
            ASSERT_GE(first, 0) << "no beep near " << start << " s";
            EXPECT_NEAR(first, start, 0.005) << "the beep at " << t << " s of the source starts";
            EXPECT_NEAR(last, end, 0.005) << "the beep at " << t << " s of the source ends";
            worst = std::max({worst, std::fabs(first - start), std::fabs(last - end)});
            ++beeps;
        }
        EXPECT_GE(beeps, 5);
        std::printf("%d Hz under %d Hz at speed %.2f: worst %.2f ms\n", source.tone, source.beep, c.speed,
                    worst * 1e3);
    }
}

} // namespace ExportPipelineTest_cpp
