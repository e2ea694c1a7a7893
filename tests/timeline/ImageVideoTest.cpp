#include "timeline/ImageVideo.h"
#include "core/DpiScale.h"
#include "support/RecordingEngine.h"
#include "timeline/ThumbnailLoader.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TrackRows.h"
#include "timeline/TrackSwitches.h"
#include "widgets/PictureUtils.h"

#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

namespace ImageVideoTest_cpp {

using namespace tl;

namespace {

class Items : public ::testing::Test {
protected:
    Items() : rows(list) {
        g_fDPI = 1.0;
        g_strImagesDir = skinDir.path() + "/"; // no pictures: badges and marks are left out
        rows.timeRatio = 10.0;                 // 100 px per second
        rows.CreateTimeLineItem();
        main = list->at(1);
    }
    ~Items() override {
        rows.FreeTimeLineItem();
        g_strImagesDir.clear();
    }
    // What the items noted so far, announced as the editor does at the end of a request.
    void announce() { engine.Announce(tl::EditAnnouncement{nullptr, false, false, tl::takeNotedChanges()}); }
    TImageVideo* add(PTimeLineItem row, int64_t dur, int kind = 0) {
        auto* item = new TImageVideo;
        item->SetMaterialType(kind);
        TVideoItem v;
        int64_t start = 0;
        if (row->lstItem && !row->lstItem->isEmpty())
            start = row->lstItem->last()->VideoItemInfo().nEndTimeLine;
        v.nStartTimeLine = start;
        v.nEndTimeLine = start + dur;
        item->RefreshVideoInfo(v);
        item->SetTimeLineItem(row);
        item->SetTimeRatio(&rows.timeRatio);
        if (!row->lstItem)
            row->lstItem = std::make_unique<TOwnedImageVideoList>();
        row->lstItem->append(std::unique_ptr<TImageVideo>(item));
        return item;
    }
    TImageVideo* transitionAfter(TImageVideo* clip, int64_t dur) {
        auto owned = std::make_unique<TImageVideo>();
        TImageVideo* t = owned.get();
        t->SetMaterialType(Material_TYPE_TRANS);
        t->SetTimeRatio(&rows.timeRatio);
        t->SetimgTransParent(clip);
        t->SetBounds(0, 0, 0, 30);
        TVideoItem v;
        v.nEndTimeLine = dur;
        t->RefreshVideoInfo(v);
        clip->SetimgTrans(std::move(owned));
        return t;
    }

    QTemporaryDir skinDir;
    RecordingEngine engine;
    QList<PTimeLineItem>* list = nullptr;
    TimelineRows rows;
    tl::TimelineEditor ed{rows};
    PTimeLineItem main = nullptr;
};

bool near(QRgb a, QColor b, int tol = 3) {
    return std::abs(qRed(a) - b.red()) <= tol && std::abs(qGreen(a) - b.green()) <= tol &&
           std::abs(qBlue(a) - b.blue()) <= tol;
}

} // namespace

TEST_F(Items, NewItemCarriesTheDefaults) {
    TImageVideo item;
    EXPECT_TRUE(item.bUse());
    EXPECT_TRUE(item.FreeSubtitle());
    EXPECT_EQ(item.ID().size(), 17);
    EXPECT_EQ(item.VideoEditInfo()->nScalePercent, 10000);
    EXPECT_EQ(item.VideoEditInfo()->ChromaKeyInfo.clrChromaKey, 65280u);
    EXPECT_EQ(item.m_OnKeyFrameNum, -1);
    EXPECT_EQ(item.FState, msNormal);
}

TEST_F(Items, RecordsAndBackups) {
    TImageVideo item;
    TVideoItem v;
    v.nStartCutTime = 5000;
    v.nEndCutTime = 100;
    item.RefreshVideoInfo(v);
    EXPECT_EQ(item.VideoItemInfo().nEndCutTime, 5010);

    item.VideoEditInfo()->fSpeed = 1;
    item.VideoEditInfo()->arrRcMosaic = {SLIDE_RECT{0, 0, 1, 1}};
    item.BackUpVideoItem();
    item.VideoEditInfo()->fSpeed = 2;
    item.VideoEditInfo()->arrRcMosaic.clear();
    EXPECT_TRUE(item.IsNeedRefreshImage());
    item.RestoreVideoEdit();
    EXPECT_EQ(item.VideoEditInfo()->fSpeed, 1);
    EXPECT_EQ(item.VideoEditInfo()->arrRcMosaic.size(), 1);

    TTextInfo t;
    t.strSaveImg_FullScreen = "full.png";
    SetTextParamText(t.TextParam, "Hi");
    item.ArrTextInfo = {t, t};
    item.SetMaterialType(Material_TYPE_TEXT);
    EXPECT_EQ(item.GetText(), "HiHi");
    item.BackUpTextInfo();
    item.RestoreTextInfo();
    EXPECT_TRUE(item.ArrTextInfo[0].strSaveImg_FullScreen.isEmpty());
    item.FSelectedTextIndex = 7;
    EXPECT_EQ(item.GetSelectTextPos().Right, 0.0f);
}

TEST_F(Items, FrameSizeCorrectedByDisplayAspect) {
    TImageVideo item;
    TVideoItem v;
    v.nWidth = 720;
    v.nHeight = 576;
    item.RefreshVideoInfo(v);
    item.AddVideoInfo.dbAspect = 16.0 / 9;
    EXPECT_EQ(item.OriginVideoWidth(), 720);
    EXPECT_EQ(item.OriginVideoHeight(), 405);
    item.AddVideoInfo.dbAspect = 0.5;
    EXPECT_EQ(item.OriginVideoWidth(), 288);
    EXPECT_EQ(item.OriginVideoHeight(), 576);
    // PAL at 4:3 (pixels of 16:15): 5:4 stored, shown 4:3.
    item.AddVideoInfo.dbAspect = 4.0 / 3;
    EXPECT_EQ(item.OriginVideoWidth(), 720);
    EXPECT_EQ(item.OriginVideoHeight(), 540);
    // The aspect a project file kept with three decimals is the stored size's.
    item.AddVideoInfo.dbAspect = 1.25;
    EXPECT_EQ(item.OriginVideoHeight(), 576);
    v.nWidth = 1920;
    v.nHeight = 1080;
    item.RefreshVideoInfo(v);
    item.AddVideoInfo.dbAspect = 1.778;
    EXPECT_EQ(item.OriginVideoWidth(), 1920);
    EXPECT_EQ(item.OriginVideoHeight(), 1080);
    // HDV: 1440 × 1080 pixels of 4:3, shown 16:9.
    v.nWidth = 1440;
    item.RefreshVideoInfo(v);
    item.AddVideoInfo.dbAspect = 16.0 / 9;
    EXPECT_EQ(item.OriginVideoWidth(), 1440);
    EXPECT_EQ(item.OriginVideoHeight(), 810);
}

TEST_F(Items, WaveHeightFollowsTheVolume) {
    PTimeLineItem music = rows.AutoAddNewTimeLine(4);
    TImageVideo* a = add(music, 1000000, 4);
    a->SetBounds(0, 0, 100, 34); // max height 32
    struct Case {
        double v;
        int h;
    } cases[] = {{0, 0}, {1, 16}, {2.5, 24}, {4, 32}, {9, 32}};
    for (const Case& c : cases) {
        a->VideoEditInfo()->fVolume = c.v;
        EXPECT_EQ(a->GetWaveDrawHeight(), c.h) << c.v;
    }
}

TEST_F(Items, TransitionLayout) {
    TImageVideo* a = add(main, 4000000); // 400 px
    TImageVideo* b = add(main, 2000000); // 200 px
    rows.ReposeTimeLineItem();
    TImageVideo* t = transitionAfter(a, 800000);
    EXPECT_EQ(t->GetMaxTransDuration(), 1000000); // half of the shorter neighbour
    EXPECT_EQ(t->Width(), 80);
    EXPECT_EQ(t->Left(), 400 - 40);
    EXPECT_EQ(t->VideoItemInfo().nStartTimeLine, 4000000 - 400000);
    EXPECT_EQ(t->Height(), std::max(2, a->Height() - 30)) << "the marker follows its clip's height";
    EXPECT_EQ(t->Top(), a->Top() + (a->Height() - t->Height()) / 2);

    // A longer request is clamped and the engine transition re-applied.
    engine.setScene(a, 0x10);
    t->SetstrMaterialType("shader");
    t->SetstrMaterialPath("wipe.glsl");
    t->SetTransDuration(3000000);
    EXPECT_EQ(t->Duration(), 1000000);
    TVideoItem v = t->VideoItemInfo();
    v.nEndTimeLine = v.nStartTimeLine + 3000000;
    t->RefreshVideoInfo(v);
    a->RefreshTransPos();
    EXPECT_EQ(t->Duration(), 1000000);
    announce();
    EXPECT_TRUE(engine.transitions.contains("Shader 16 wipe.glsl 1000000"));

    // Never narrower than 4 px; the last clip alone bounds it (half of 2 s).
    TImageVideo* t2 = transitionAfter(b, 10000);
    EXPECT_EQ(t2->Width(), 4);
    EXPECT_EQ(t2->GetMaxTransDuration(), 1000000);
    TImageVideo loose;
    EXPECT_EQ(loose.GetMaxTransDuration(), 1000000);
}

TEST_F(Items, ScaleItemsStayInsideTheirClip) {
    TImageVideo* clip = add(main, 2000000); // 200 px
    rows.ReposeTimeLineItem();
    engine.setMedia(clip, 0x20);
    auto mk = [&](int64_t start, int64_t dur) {
        auto owned = std::make_unique<TImageVideo>();
        TImageVideo* s = owned.get();
        s->SetMaterialType(Material_TYPE_SCALE);
        s->SetTimeRatio(&rows.timeRatio);
        s->SetimgScaleParent(clip);
        s->SetBounds(0, 0, 0, 30);
        TVideoItem v;
        v.nStartTimeLine = start;
        v.nEndTimeLine = start + dur;
        s->RefreshVideoInfo(v);
        clip->AddScale(std::move(owned));
        return s;
    };
    TImageVideo* longOne = mk(0, 9000000);
    TImageVideo* shortOne = mk(500000, 1000);
    TImageVideo* late = mk(1500000, 1000000);
    announce();
    EXPECT_TRUE(engine.calls.contains("AddZoom 32 0 9000000"));
    clip->RefreshScalePos();
    EXPECT_EQ(longOne->Width(), 198);
    EXPECT_EQ(shortOne->Width(), 2);
    EXPECT_EQ(shortOne->Left(), 50);
    EXPECT_EQ(late->Left() + late->Width(), clip->Left() + clip->Width());
    const std::unique_ptr<TImageVideo> handedBack = clip->DeleteScale(late);
    EXPECT_EQ(handedBack.get(), late);
    EXPECT_FALSE(late->Visible());
    EXPECT_EQ(clip->ListScale.size(), 2);
    EXPECT_EQ(clip->DeleteScale(late), nullptr); // no longer the clip's
    engine.calls.clear();
    announce();
    EXPECT_EQ(engine.calls.filter("DeleteZoom").size(), 1) << "the engine loses the handed-back zoom";
}

TEST_F(Items, PaintedItemShowsFrameBadgeAndTrimShading) {
    TImageVideo* clip = add(main, 3000000);
    rows.ReposeTimeLineItem();
    clip->SetstrDisplayText("clip");
    clip->DrawItem();
    ASSERT_TRUE(clip->HasPicture());
    const QImage normal = clip->Picture();
    EXPECT_TRUE(near(normal.pixel(1, 40), QColor(0x2E, 0x36, 0x4E)));   // plain frame
    EXPECT_TRUE(near(normal.pixel(150, 60), QColor(0x1E, 0x3C, 0x60))); // background
    // Badge: the inset square darkened over the background.
    const QColor badge(int(0x1B * 125 / 255.0 + 0x1E * 130 / 255.0),
                       int(0x1B * 125 / 255.0 + 0x3C * 130 / 255.0),
                       int(0x1B * 125 / 255.0 + 0x60 * 130 / 255.0));
    EXPECT_TRUE(near(normal.pixel(10, 10), badge));

    clip->FState = msSelect;
    clip->FnDrawCutStart = 200;
    clip->FnDrawCutEnd = 260;
    clip->DrawItem();
    const QImage sel = clip->Picture();
    EXPECT_TRUE(near(sel.pixel(1, 40), QColor(0xFF, 0xED, 0xD1))); // selected frame
    const QColor shaded(int(0x0A * 160 / 255.0 + 0x1E * 95 / 255.0),
                        int(0x0A * 160 / 255.0 + 0x3C * 95 / 255.0),
                        int(0x0A * 160 / 255.0 + 0x60 * 95 / 255.0));
    EXPECT_TRUE(near(sel.pixel(230, 60), shaded));
    EXPECT_TRUE(near(sel.pixel(280, 60), QColor(0x1E, 0x3C, 0x60)));
}

TEST_F(Items, ItemOutOfViewDropsItsPicture) {
    TImageVideo* clip = add(main, 3000000);
    rows.ReposeTimeLineItem();
    QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    clip->Paint(p, QRect(0, 0, 400, 400));
    EXPECT_TRUE(clip->HasPicture());
    clip->Paint(p, QRect(1000, 0, 400, 400));
    EXPECT_FALSE(clip->HasPicture());
    clip->Paint(p, QRect(0, 0, 400, 400)); // back in view: drawn again
    EXPECT_TRUE(clip->HasPicture());
}

TEST_F(Items, HidingARowPerType) {
    TImageVideo* clip = add(main, 1000000);
    engine.setScene(clip, 0x30);
    TImageVideo* noEngine = add(main, 1000000);
    PTimeLineItem music = rows.AutoAddNewTimeLine(4);
    engine.setScene(add(music, 1000000, 4), 0x40);
    PTimeLineItem text = rows.AutoAddNewTimeLine(1);
    TImageVideo* title = add(text, 1000000, 1);

    // The switch is one announcement that nothing moved; the bridge shows or hides the scenes.
    EXPECT_EQ(ed.SwitchRowShown(main), "strToastHideLine");
    EXPECT_EQ(engine.calls, (QStringList{"SceneStatus 48 0", "Announce 0 untimed"}));
    EXPECT_FALSE(clip->bUse());
    EXPECT_FALSE(noEngine->bUse());
    engine.calls.clear();
    EXPECT_EQ(ed.SwitchRowShown(main), "strToastShowLine");
    EXPECT_EQ(engine.calls, (QStringList{"SceneStatus 48 1", "Announce 0 untimed"}));

    engine.calls.clear();
    ed.SwitchRowShown(music); // flags and drawing only
    EXPECT_EQ(engine.calls, QStringList{"Announce 4 untimed"});
    EXPECT_FALSE(music->lstItem->at(0)->bUse());
    engine.calls.clear();
    ed.SwitchRowShown(text);
    EXPECT_EQ(engine.calls, (QStringList{"ShowCaptions 0", "Announce 1 untimed"}));

    // Shown again, a text's captions stay dark while a text window over the player stands in.
    engine.textWindowOn = title;
    engine.calls.clear();
    ed.SwitchRowShown(text);
    EXPECT_EQ(engine.calls, (QStringList{"ShowCaptions 0", "Announce 1 untimed"}));
    engine.textWindowOn = nullptr;
    engine.calls.clear();
    ed.TextWindowsChanged(title);
    EXPECT_EQ(engine.calls, (QStringList{"ShowCaptions 1", "Announce 1 untimed"}));
}

TEST_F(Items, MutingARowKeepsTheItemsOwnMute) {
    PTimeLineItem music = rows.AutoAddNewTimeLine(4);
    TImageVideo* song = add(music, 1000000, 4);
    engine.setScene(song, 0x50);
    song->VideoEditInfo()->fVolume = 0.5;
    TImageVideo* userMuted = add(music, 1000000, 4);
    engine.setScene(userMuted, 0x60);
    userMuted->VideoEditInfo()->bMute = -1;

    EXPECT_EQ(ed.SwitchRowMute(music), "strMuteTips");
    EXPECT_EQ(engine.calls,
              (QStringList{"DisplayThumbnails", "AudioVol 80 0", "AudioVol 96 0", "Announce 4 untimed"}));
    engine.calls.clear();
    EXPECT_EQ(ed.SwitchRowMute(music), "strCancelMuteTips");
    EXPECT_EQ(engine.calls,
              (QStringList{"DisplayThumbnails", "AudioVol 80 0.5", "AudioVol 96 0", "Announce 4 untimed"}));
    EXPECT_TRUE(userMuted->VideoEditInfo()->bMute);

    // A main-row clip whose sound was split off stays silent after unmuting.
    TImageVideo* clip = add(main, 1000000);
    engine.setScene(clip, 0x70);
    engine.setMedia(clip, 0x71);
    clip->VideoEditInfo()->bSplitAudio = -1;
    engine.calls.clear();
    ed.SwitchRowMute(main);
    ed.SwitchRowMute(main);
    EXPECT_EQ(engine.calls, (QStringList{"DisplayThumbnails", "MediaVol 113 0", "Announce 0 untimed",
                                         "DisplayThumbnails", "MediaVol 113 0", "Announce 0 untimed"}));
}

TEST_F(Items, LockingARow) {
    TImageVideo* clip = add(main, 1000000);
    g_SelectVideoTimeLineItem = clip;
    EXPECT_EQ(ToggleRowLock(main), "strToastLockLine");
    EXPECT_TRUE(main->bHasLockOverlay);
    EXPECT_EQ(main->strLockHint, "strCancelLock");
    EXPECT_EQ(g_SelectVideoTimeLineItem, nullptr);
    EXPECT_TRUE(engine.calls.contains("UnSelectAll"));
    EXPECT_TRUE(engine.calls.contains("CloseUpLayer"));
    EXPECT_EQ(ToggleRowLock(main), "strToastUnlockLine");
    EXPECT_FALSE(main->bHasLockOverlay);

    // With an edit panel open the selection stays.
    engine.editStatus = true;
    g_SelectVideoTimeLineItem = clip;
    ToggleRowLock(main);
    EXPECT_EQ(g_SelectVideoTimeLineItem, clip);
    g_SelectVideoTimeLineItem = nullptr;
}

TEST(AspectMenu, ItemSizeByLanguage) {
    struct Case {
        const char* lang;
        double dpi;
        int w, h;
    } cases[] = {
        {"en", 1.0, 158, 34}, {"EN", 1.5, 237, 51}, {"zh-CN", 1.0, 136, 34}, {"en-US", 1.25, 170, 42}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        popAddTimeLine_PictureInVideoMeasureItem(w, h, c.lang, c.dpi);
        EXPECT_EQ(w, c.w) << c.lang;
        EXPECT_EQ(h, c.h) << c.lang;
    }
}

// ------------------------------------------------------------------ pictures arrive after painting

namespace {
class CountingEngine : public RecordingEngine {
public:
    std::atomic<int> thumbnails{0}, onGuiThread{0};
    QImage GetMediaThumbnail(const QString&, int64_t, int w, int h) override {
        ++thumbnails;
        onGuiThread += QThread::currentThread() == qApp->thread();
        QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::red);
        return img;
    }
};

// A 2 s clip of a 64 x 48 picture laid on the row, 200 px wide.
std::unique_ptr<TImageVideo> twoSecondClip(TTimeLineItem& row, double& ratio) {
    auto clip = std::make_unique<TImageVideo>();
    TVideoItem cv;
    cv.nWidth = 64;
    cv.nHeight = 48;
    cv.nEndTimeLine = 2000000;
    clip->RefreshVideoInfo(cv);
    clip->SetTimeLineItem(&row);
    clip->SetTimeRatio(&ratio);
    clip->SetBounds(0, 0, 200, 59);
    return clip;
}
} // namespace

TEST(ItemPictures, PaintingAsksTheLoaderAndNeverTheEngine) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/still.png";
    QImage still(40, 30, QImage::Format_RGB32);
    still.fill(Qt::green);
    ASSERT_TRUE(still.save(file));
    CountingEngine engine;
    double ratio = 10.0;
    TTimeLineItem row;
    row.nType = Material_TYPE_VIDEO;
    row.nHeight = 60;
    auto picture = std::make_unique<TImageVideo>();
    TVideoItem v;
    v.bImage = -1;
    v.strPath = file;
    v.nEndTimeLine = 3000000;
    picture->RefreshVideoInfo(v);
    picture->SetTimeLineItem(&row);
    picture->SetTimeRatio(&ratio);
    picture->SetBounds(0, 0, 300, 59);

    QImage canvas(400, 80, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    picture->Paint(p, QRect(0, 0, 400, 80));
    EXPECT_EQ(tl::ThumbnailLoader::instance().pending(), 1); // asked, not yet delivered
    EXPECT_EQ(engine.thumbnails.load(), 0);
    const QRgb before = picture->Picture().pixel(10, 30);
    EXPECT_NE(before, qRgb(0, 255, 0)); // not there yet

    int arrived = 0;
    QObject scope; // the connection ends with the case (arrived is a local)
    QObject::connect(&tl::ThumbnailLoader::instance(), &tl::ThumbnailLoader::arrived, &scope,
                     [&] { ++arrived; });
    tl::ThumbnailLoader::instance().flush();
    EXPECT_GE(arrived, 1);
    ASSERT_FALSE(picture->FbmpIcon.isNull());
    picture->Paint(p, QRect(0, 0, 400, 80)); // marked for redrawing: the picture now shows
    EXPECT_EQ(picture->Picture().pixel(10, 30), qRgb(0, 255, 0));
    picture->Paint(p, QRect(0, 0, 400, 80));
    EXPECT_EQ(tl::ThumbnailLoader::instance().pending(), 0); // asked once only

    // A clip's first frame comes from the engine, on a later turn, not while painting.
    auto clip = twoSecondClip(row, ratio);
    clip->ReGetPreviewImg(false);
    clip->Paint(p, QRect(0, 0, 400, 80));
    EXPECT_EQ(engine.thumbnails.load(), 0);
    tl::ThumbnailLoader::instance().flush();
    EXPECT_EQ(engine.thumbnails.load(), 1);
    EXPECT_EQ(engine.onGuiThread.load(), 0) << "the snapshot is taken on a worker";
    EXPECT_FALSE(clip->FbmpFirstFrame.isNull());

    // An item freed before its picture arrives is simply skipped.
    clip->ReGetPreviewImg(true);
    clip.reset();
    tl::ThumbnailLoader::instance().flush();
    EXPECT_EQ(tl::ThumbnailLoader::instance().pending(), 0);
    p.end();
}

// A clip's first frame opens and probes its file: on a slow disk that takes as long as the disk
// does, and the window goes on answering meanwhile. The engine here holds every snapshot until
// the test lets it go; the window's event loop turns while it is held, and the picture arrives
// on the window's thread afterwards.
TEST(ItemPictures, AClipsFirstFrameIsTakenOffTheWindowsThread) {
    class SlowDisk : public RecordingEngine {
    public:
        QSemaphore entered, gate;
        std::atomic<int> onGuiThread{0};
        QImage GetMediaThumbnail(const QString&, int64_t, int w, int h) override {
            onGuiThread += QThread::currentThread() == qApp->thread();
            entered.release();
            // Bounded, so that a snapshot taken on the window's thread fails the test instead
            // of hanging it.
            gate.tryAcquire(1, 60000);
            QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::blue);
            return img;
        }
    } engine;
    double ratio = 10.0;
    TTimeLineItem row;
    row.nType = Material_TYPE_VIDEO;
    row.nHeight = 60;
    auto clip = twoSecondClip(row, ratio);
    int arrived = 0;
    QObject scope;
    QObject::connect(&tl::ThumbnailLoader::instance(), &tl::ThumbnailLoader::arrived, &scope,
                     [&] { ++arrived; });
    clip->ReGetPreviewImg(false);
    QImage canvas(400, 80, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&canvas);
        clip->Paint(p, QRect(0, 0, 400, 80));
    }
    // The snapshot starts and is held; the window's loop turns all the while (a timer fires).
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.entered.available() > 0; }, 60000));
    bool timerFired = false;
    QTimer::singleShot(0, &scope, [&] { timerFired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return timerFired; }, 60000)) << "the window answers";
    EXPECT_EQ(arrived, 0);
    EXPECT_TRUE(clip->FbmpFirstFrame.isNull());
    engine.gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived > 0; }, 60000));
    EXPECT_FALSE(clip->FbmpFirstFrame.isNull()) << "handed to the item on the window's thread";
    EXPECT_EQ(engine.onGuiThread.load(), 0);
    tl::ThumbnailLoader::instance().flush();
    EXPECT_EQ(tl::ThumbnailLoader::instance().pending(), 0);
}

// Items with one icon file hold one picture between them: a large subtitle import makes a hundred
// thousand items with the same icon. A file changed since it was read is read again.
TEST(ItemIcons, ItemsOfOneIconShareItsPixelsAndAChangedFileIsReadAgain) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("icon.png"));
    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(file));

    TImageVideo a, b, low;
    for (TImageVideo* item : {&a, &b})
        item->SetBounds(0, 0, 100, 24);
    low.SetBounds(0, 0, 100, 14);
    for (TImageVideo* item : {&a, &b, &low})
        item->SetIconImage(file);
    ASSERT_FALSE(a.FbmpIcon.isNull());
    EXPECT_EQ(a.FbmpIcon.size(), QSize(40, 20)); // fits the item's height less 4 px unscaled
    EXPECT_EQ(a.FbmpIcon.constBits(), b.FbmpIcon.constBits());
    EXPECT_EQ(low.FbmpIcon.size(), QSize(20, 10)); // a lower item: a picture of its own size
    EXPECT_EQ(a.strIconFile(), file);

    // Written anew, with another size of file: the next item reads it again; the first keeps its own.
    QImage blue(60, 20, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(file, "PNG", 0));
    TImageVideo c;
    c.SetBounds(0, 0, 100, 24);
    c.SetIconImage(file);
    EXPECT_EQ(c.FbmpIcon.size(), QSize(60, 20));
    EXPECT_EQ(QColor(c.FbmpIcon.pixel(5, 5)), QColor(Qt::blue));
    EXPECT_EQ(QColor(a.FbmpIcon.pixel(5, 5)), QColor(Qt::red));

    TImageVideo missing;
    missing.SetBounds(0, 0, 100, 24);
    missing.SetIconImage(dir.filePath(QStringLiteral("gone.png")));
    EXPECT_TRUE(missing.FbmpIcon.isNull());
}

} // namespace ImageVideoTest_cpp
