// Filmstrips and waveforms: the strip and wave maths, the worker's restart coalescing and
// stopping, and real strips and waves drawn from generated media.
#include "EditorOnMedia.h"
#include "core/FileNameKey.h"
#include "timeline/TimelineStrips.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>

namespace FilmstripTest_cpp {

using namespace tl;
using namespace tltest;

// ------------------------------------------------------------------ maths

TEST(StripMath, FramesOfAPartlyVisibleItem) {
    StripInput in;
    in.itemWidth = 1000;
    in.itemHeight = 30;
    in.originWidth = 160;
    in.originHeight = 120; // frame width 40
    in.clientWidth = 300;
    in.itemLeftInView = -250; // scrolled 250 px into the item
    in.visibleStart = 250;
    in.cutEnd = 10 * S;
    in.duration = 10 * S;
    const auto p = planStrip(in);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->frameWidth, 40);
    EXPECT_EQ(p->frameCount, 25);
    EXPECT_EQ(p->first, 5);                   // 250 / 40 - 1: one frame left of the view
    EXPECT_EQ(p->previewLeft() % 40, 0);      // a multiple of the frame width
    EXPECT_EQ(p->last, (250 + 300) / 40 + 2); // two frames right of the view
    EXPECT_EQ(p->stripWidth, 40 * (p->last - p->first + 1));
    EXPECT_EQ(stripFrameTime(in, *p, 5), 2 * S); // 200 px at 10 ms per px
}

TEST(StripMath, AnItemEndingInTheViewGetsAStripToItsRightEdge) {
    StripInput in;
    in.itemWidth = 130;
    in.itemHeight = 30;
    in.originWidth = 160;
    in.originHeight = 120;
    in.clientWidth = 800;
    in.itemLeftInView = 100;
    in.visibleStart = -100;
    in.cutEnd = S;
    in.duration = S;
    const auto p = planStrip(in);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->first, 0);
    EXPECT_EQ(p->frameCount, 4); // the last frame cut off
    EXPECT_EQ(p->last, 3);
    EXPECT_EQ(p->stripWidth, 130);
}

TEST(StripMath, SlowedClipsWrapByTheCutSpanAndZeroSizesAreRefused) {
    StripInput in;
    in.itemWidth = 400;
    in.itemHeight = 30;
    in.originWidth = 160;
    in.originHeight = 120;
    in.clientWidth = 800;
    in.cutStart = 3 * S;
    in.cutEnd = 5 * S;   // 2 s of source ...
    in.duration = 8 * S; // ... shown over 8 s
    const auto p = planStrip(in);
    ASSERT_TRUE(p);
    for (int j = p->first; j <= p->last; ++j) {
        const int64_t t = stripFrameTime(in, *p, j);
        EXPECT_GE(t, in.cutStart) << j;
        EXPECT_LE(t, in.cutEnd) << j;
    }
    EXPECT_EQ(stripFrameTime(in, *p, 5), 3 * S + (4 * S) % (2 * S)); // 200 px = 4 s, wrapped
    // A huge time still ends at once inside the cut.
    StripInput far = in;
    far.duration = int64_t(1) << 50;
    const auto pf = planStrip(far);
    ASSERT_TRUE(pf);
    const int64_t t = stripFrameTime(far, *pf, pf->last);
    EXPECT_GE(t, far.cutStart);
    EXPECT_LE(t, far.cutEnd);
    // An empty cut gives its start.
    StripInput empty = in;
    empty.cutEnd = empty.cutStart;
    EXPECT_EQ(stripFrameTime(empty, *planStrip(empty), 3), empty.cutStart);
    // Zero sizes never divide.
    for (auto zero : {&StripInput::itemWidth, &StripInput::itemHeight, &StripInput::originWidth,
                      &StripInput::originHeight}) {
        StripInput z = in;
        z.*zero = 0;
        EXPECT_FALSE(planStrip(z));
    }
    // An animation's frame at 0 is the one at 1 s.
    StripInput anim = in;
    anim.cutStart = 0;
    anim.animation = true;
    EXPECT_EQ(stripFrameTime(anim, *planStrip(anim), 0), S);
}

TEST(StripMath, WaveCoversTheViewWithThirtyPixelsOnEachSide) {
    WaveInput in;
    in.itemWidth = 2000;
    in.visibleStart = 500;
    in.clientWidth = 600;
    in.cutStart = S;
    in.cutEnd = 21 * S; // 10 ms per px
    const auto p = planWave(in);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->left, 470);
    EXPECT_EQ(p->width, 630);
    EXPECT_EQ(p->timePerPoint(), 10000);
    EXPECT_EQ(p->startTime, S + 470 * 10000);
    in.visibleStart = -100; // the item starts inside the view
    EXPECT_EQ(planWave(in)->left, 0);
    in.visibleStart = 1990; // only the item's end shows
    EXPECT_EQ(planWave(in)->width, 2000 - 1960);
    in.itemWidth = 0;
    EXPECT_FALSE(planWave(in));
    in.itemWidth = 100;
    in.cutEnd = in.cutStart;
    EXPECT_FALSE(planWave(in));
}

TEST(StripMath, WaveBitmapBucketHeights) {
    const QImage w = BuildWaveBitmap({125.f, 62.5f, 0.f}, 3, 20, 1.0, false);
    ASSERT_EQ(w.size(), QSize(3, 20));
    auto column = [&](int x) {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            n += qAlpha(w.pixel(x, y)) > 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(column(0), 20);
    EXPECT_EQ(column(1), 10);
    EXPECT_EQ(column(2), 0);
    EXPECT_EQ(QColor(w.pixel(0, 19)).rgb() & 0xFFFFFF, 0x4874A9u);
    const QImage muted = BuildWaveBitmap({125.f}, 1, 20, 1.0, true);
    EXPECT_EQ(QColor(muted.pixel(0, 19)).rgb() & 0xFFFFFF, 0x808080u);
    const QImage loud = BuildWaveBitmap({31.25f}, 1, 20, 2.0, false); // a volume above 1 scales up
    int n = 0;
    for (int y = 0; y < 20; ++y)
        n += qAlpha(loud.pixel(0, y)) > 0 ? 1 : 0;
    EXPECT_EQ(n, 10);
    EXPECT_TRUE(BuildWaveBitmap({}, 3, 20, 1, false).isNull());
}

TEST(StripMath, FreezeFrameNamesAndPaths) {
    EXPECT_EQ(FreezeFrameName(3723450000), "01020345"); // 1 h 2 min 3.45 s
    EXPECT_EQ(FreezeFrameName(0), "00000000");
    QTemporaryDir dir;
    const QString p = GetFreezeFramePath("/m/a.mp4", "00000120", dir.path());
    EXPECT_EQ(p, dir.path() + "/FreezeFrame/" + FileNameKey("/m/a.mp4") + "_00000120.jpg");
    EXPECT_TRUE(QDir(dir.path() + "/FreezeFrame").exists());
}

// ------------------------------------------------------------------ the worker

namespace {

// A source whose frames wait until the test lets them through.
class GatedSource : public StripSource {
public:
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        int waiting = 0;
        std::atomic<int> frames{0};
    };
    explicit GatedSource(std::shared_ptr<Gate> g) : m_g(std::move(g)) {}
    bool open(const QString&) override { return true; }
    QImage frame(int64_t, int w, int h, bool) override {
        std::unique_lock lock(m_g->m);
        ++m_g->waiting;
        m_g->cv.notify_all();
        m_g->cv.wait(lock, [this] { return m_g->open; });
        ++m_g->frames;
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(Qt::red);
        return img;
    }
    void close() override {}
    TArrWavePoint levels(const QString&, int64_t, int64_t, int count) override {
        return TArrWavePoint(count, 100.f);
    }

private:
    std::shared_ptr<Gate> m_g;
};

StripJob stripJob(uint64_t serial, const QString& path) {
    StripJob j;
    j.serial = serial;
    j.path = path;
    j.strip.itemWidth = 400;
    j.strip.itemHeight = 30;
    j.strip.originWidth = 160;
    j.strip.originHeight = 120;
    j.strip.clientWidth = 800;
    j.strip.cutEnd = 2 * S;
    j.strip.duration = 2 * S;
    return j;
}

} // namespace

TEST(RefreshThread, RequestsDuringAPassRestartItOnceWithTheNewest) {
    auto gate = std::make_shared<GatedSource::Gate>();
    std::mutex rm;
    QVector<uint64_t> generations;
    TThreadRefreshTimeLine th(std::make_unique<GatedSource>(gate), [&](StripResult r) {
        std::lock_guard l(rm);
        generations << r.generation;
    });
    th.start();
    const QString file = QString::fromStdString(vetest::testMedia().clip);
    th.setJobs({stripJob(1, file)}, 1);
    {
        std::unique_lock lock(gate->m);
        gate->cv.wait(lock, [&] { return gate->waiting > 0; }); // the first pass is in its first frame
    }
    for (uint64_t g = 2; g <= 6; ++g)
        th.setJobs({stripJob(1, file)}, g);
    EXPECT_TRUE(th.Restart());
    {
        std::lock_guard lock(gate->m);
        gate->open = true;
    }
    gate->cv.notify_all();
    ASSERT_TRUE(th.waitIdle(30000));
    EXPECT_EQ(th.passesStarted(), 2); // the first, then one restart with the newest snapshot
    std::lock_guard l(rm);
    EXPECT_EQ(generations, QVector<uint64_t>{6}); // the abandoned pass hands nothing over
}

TEST(RefreshThread, PauseEndsThePassAndStopEndsASleepingThread) {
    auto gate = std::make_shared<GatedSource::Gate>();
    std::atomic<int> delivered{0};
    auto th = std::make_unique<TThreadRefreshTimeLine>(std::make_unique<GatedSource>(gate),
                                                       [&](StripResult) { ++delivered; });
    th->start();
    th->setJobs({stripJob(1, QString::fromStdString(vetest::testMedia().clip))}, 1);
    {
        std::unique_lock lock(gate->m);
        gate->cv.wait(lock, [&] { return gate->waiting > 0; });
    }
    th->Pause();
    {
        std::lock_guard lock(gate->m);
        gate->open = true;
    }
    gate->cv.notify_all();
    ASSERT_TRUE(th->waitIdle(30000));
    EXPECT_EQ(delivered.load(), 0);
    EXPECT_LE(gate->frames.load(), 1); // stopped between frames
    th->Stop();
    EXPECT_TRUE(th->wait(30000)); // asleep on its condition: ends at once
}

// The worker gives way to the preview: it (and the decoder threads its reader starts, which
// inherit the value) runs at a lower priority than the thread that made it.
TEST(RefreshThread, TheWorkerRunsBelowThePreviewsPriority) {
    struct NiceSource : GatedSource {
        using GatedSource::GatedSource;
        bool open(const QString&) override {
            nice.store(getpriority(PRIO_PROCESS, 0)); // the calling thread's own on Linux
            return true;
        }
        std::atomic<int> nice{-100};
    };
    auto gate = std::make_shared<GatedSource::Gate>();
    gate->open = true;
    auto source = std::make_unique<NiceSource>(gate);
    NiceSource* seen = source.get();
    TThreadRefreshTimeLine th(std::move(source), [](StripResult) {});
    th.start();
    th.setJobs({stripJob(1, QString::fromStdString(vetest::testMedia().clip))}, 1);
    ASSERT_TRUE(th.waitIdle(30000));
    const int mine = getpriority(PRIO_PROCESS, 0);
    EXPECT_EQ(seen->nice.load(), std::min(19, mine + 10)) << "this thread's nice value: " << mine;
}

// ------------------------------------------------------------------ real strips and waves

namespace {
class Strips : public EditorOnMedia {};
} // namespace

TEST_F(Strips, AClipShowsItsOwnFramesAndAnAudioItemItsSound) {
    TImageVideo* clip = addClip(2 * S); // 200 px, 30 px frames... at the row's height
    ASSERT_TRUE(clip);
    const int h = clip->Height();
    ASSERT_GT(h, 0);
    tl::MaterialTile wav;
    wav.FnType = Material_TYPE_MUSIC;
    wav.strMaterialPath = QString::fromStdString(media().wav); // 1 s tone, 1 s silence
    wav.FAddVideoInfo.strPath = wav.strMaterialPath;
    wav.FAddVideoInfo.nTotalTime = 2 * S;
    wav.FAddVideoInfo.bAudio = -1;
    wav.FAddVideoInfo.bHasAudioTrack = -1;
    PTimeLineItem music = rows.AutoAddNewTimeLine(Material_TYPE_MUSIC);
    TImageVideo* song = ed.DropMaterialOnRow(wav, music, 0, -1);
    ASSERT_TRUE(song);
    rows.ReposeTimeLineItem();

    TimelineStrips strips;
    strips.DisplayVideoItemImage(list, 0, 800, false);
    ASSERT_EQ(strips.lastJobs().size(), 2);
    ASSERT_TRUE(strips.finishPending(60000));
    // The strip: frames of the pattern clip; its key frames (0 s and 1 s) are what a fast
    // read shows, so the left half is the grey of frame 0 before 1 s and of frame 25 after.
    ASSERT_FALSE(clip->FbmpPreview.isNull());
    EXPECT_EQ(clip->PreviewLeft(), 0);
    EXPECT_EQ(clip->FbmpPreview.width(), clip->Width());
    EXPECT_EQ(clip->FbmpPreview.height(), h);
    const int fw = int(std::lround(160.0 * h / 120));
    const auto greyAt = [&](int x) { return qGray(clip->FbmpPreview.pixel(x, h / 2)); };
    EXPECT_NEAR(greyAt(fw / 4), vetest::PatternClip::leftGrey(0), 12);
    const int j = (clip->Width() - 3) / fw; // the last frame, read at 1 s or later
    ASSERT_GE(int64_t(j) * fw * 10000, S);
    EXPECT_NEAR(greyAt(j * fw + 2), vetest::PatternClip::leftGrey(25), 12);
    // The wave: high for the tone, flat for the silence.
    ASSERT_FALSE(song->FbmpWave.isNull());
    const TArrWavePoint& pts = song->FpWavePoint;
    ASSERT_EQ(pts.size(), song->Width());
    EXPECT_GT(pts[pts.size() / 4], 90.f);
    EXPECT_LT(pts[pts.size() * 3 / 4], 5.f);
    // Out of view: the pictures go.
    strips.DisplayVideoItemImage(list, 5000, 800, false);
    EXPECT_TRUE(clip->FbmpPreview.isNull());
    EXPECT_TRUE(song->FbmpWave.isNull());
}

TEST_F(Strips, OnlyTheNewestSnapshotIsHandedOver) {
    TImageVideo* clip = addClip(2 * S);
    rows.ReposeTimeLineItem();
    TimelineStrips strips;
    strips.DisplayVideoItemImage(list, 0, 800, false);
    rows.timeRatio = 5.0; // zoomed in: the clip is 400 px now
    rows.ReposeTimeLineItem();
    TimelineStrips::ClearVideoItemImage(list);
    strips.DisplayVideoItemImage(list, 0, 800, false);
    ASSERT_TRUE(strips.finishPending(60000));
    EXPECT_EQ(clip->Width(), 400);
    ASSERT_FALSE(clip->FbmpPreview.isNull());
    EXPECT_EQ(clip->FbmpPreview.width(), 400);
}

TEST_F(Strips, AnItemTakenOffMeanwhileGetsNothing) {
    TImageVideo* clip = addClip(2 * S);
    rows.ReposeTimeLineItem();
    TimelineStrips strips;
    strips.DisplayVideoItemImage(list, 0, 800, false);
    ASSERT_TRUE(ed.DeleteItems({clip})); // the undo step keeps it, off the timeline
    ASSERT_TRUE(strips.finishPending(60000));
    EXPECT_TRUE(clip->FbmpPreview.isNull());
}

// A clip cut to start between key frames: its strip's first frame is the frame at the cut, not
// the key frame before it (a fast read); the next frames may stand in by their key frames.
TEST_F(Strips, TheFirstFrameOfAStripIsTheFrameAtTheCut) {
    vetest::TempDir dir;
    const std::string file = dir.file("index.mp4");
    ASSERT_TRUE(vetest::makeIndexClip(file, 25, 1, 6)); // 150 frames, B-frames
    tl::MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.strMaterialPath = t.FAddVideoInfo.strPath = QString::fromStdString(file);
    t.FAddVideoInfo.nTotalTime = 6 * S;
    t.FAddVideoInfo.nWidth = vetest::IndexClip::kWidth;
    t.FAddVideoInfo.nHeight = vetest::IndexClip::kHeight;
    t.FstrDisplayText = "index.mp4";
    rows.timeRatio = 2.0; // 500 px per second: the first frame is whole in the trimmed clip
    TImageVideo* clip = ed.AddMaterialToTimeLine(&t, -1, false, true, nullptr, -1);
    ASSERT_TRUE(clip);
    // The left edge taken to frame 113 (4.52 s): the clip keeps its start, its cut begins there.
    for (const int frame : {113, 125}) {
        const int64_t cut = int64_t(frame) * S / 25;
        const int64_t edge = clip->VideoItemInfo().nStartTimeLine + cut - clip->VideoItemInfo().nStartCutTime;
        ASSERT_TRUE(ed.TrimItem(clip, true, edge));
        ASSERT_EQ(clip->VideoItemInfo().nStartCutTime, cut);
        rows.ReposeTimeLineItem();
        TimelineStrips strips;
        TimelineStrips::ClearVideoItemImage(list);
        strips.DisplayVideoItemImage(list, 0, 800, false);
        ASSERT_TRUE(strips.finishPending(60000));
        ASSERT_FALSE(clip->FbmpPreview.isNull());
        ASSERT_EQ(clip->PreviewLeft(), 0);
        const int h = clip->FbmpPreview.height();
        const int fw = int(std::lround(double(vetest::IndexClip::kWidth) * h / vetest::IndexClip::kHeight));
        const QImage first = clip->FbmpPreview.copy(0, 0, fw, h).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(
            vetest::readFrameIndex(first.constBits(), first.width(), first.height(), first.bytesPerLine()),
            frame);
    }
}

} // namespace FilmstripTest_cpp
