// The aspect modes and the switch of an open project to another one: frame sizes, the
// refit of pictures and captions, the rebuild worker against a host that records what it
// is asked (and on which thread), and a cancel that gives back the model as it was.
#include "project/AspectChange.h"
#include "core/FoundationGlobals.h"
#include "project/AspectChangeFrm.h"
#include "project/AspectPopup.h"
#include "project/ProjectAspect.h"
#include "project/ProjectTimelineBinding.h"
#include "project/ProjectWriter.h"
#include "support/QtTestApp.h"
#include "support/RecordingEngine.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TrackRows.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace AspectChangeTest_cpp {

using namespace pj;

namespace {

constexpr double kEps = 1e-4;

SLIDE_RECT R(double l, double t, double r, double b) {
    return SLIDE_RECT{float(l), float(t), float(r), float(b)};
}

void expectRect(const SLIDE_RECT& got, const SLIDE_RECT& want, const std::string& what) {
    EXPECT_NEAR(got.Left, want.Left, kEps) << what;
    EXPECT_NEAR(got.Top, want.Top, kEps) << what;
    EXPECT_NEAR(got.Right, want.Right, kEps) << what;
    EXPECT_NEAR(got.Bottom, want.Bottom, kEps) << what;
}

} // namespace

TEST(AspectModes, DefaultFrameSizes) {
    struct Case {
        int32_t code;
        QSize custom, frame;
    } cases[] = {
        {kAspect169, {}, {1920, 1080}},
        {kAspect916, {}, {1080, 1920}},
        {kAspect43, {}, {1440, 1080}},
        {kAspect11, {}, {1080, 1080}},
        {kAspect34, {}, {1080, 1440}},
        {kAspect67, {}, {1080, 1260}},
        {kAspectOriginal, {0, 0}, {1920, 1080}},
        {kAspectOriginal, {1280, 0}, {1920, 1080}},
        {kAspectOriginal, {720, 1280}, {720, 1280}},
        {7, {640, 480}, {1920, 1080}},
        {-2, {}, {1920, 1080}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDefaultFrameSize(c.code, c.custom), c.frame) << c.code;
    EXPECT_NEAR(AspectShape(kAspect916, {}), 1080.0 / 1920.0, 1e-9);
    EXPECT_NEAR(AspectShape(kAspectOriginal, {-5, 10}), 16.0 / 9.0, 1e-9); // no shape from a bad frame
    EXPECT_EQ(AspectItemName(kAspect43), "popProjectAspect_43");
    EXPECT_EQ(AspectIconFile(kAspectOriginal), "IconAspect/ico_orginal.png");
}

// The rate a project is made at: the original mode's own rate from its file, else 25; a rate left
// from an original-mode project never counts for another mode.
TEST(AspectModes, TheProjectsFrameRate) {
    EXPECT_FLOAT_EQ(ProjectFrameRate(kAspectOriginal, 30), 30.0f);
    EXPECT_FLOAT_EQ(ProjectFrameRate(kAspectOriginal, 0), 25.0f);
    EXPECT_FLOAT_EQ(ProjectFrameRate(kAspectOriginal, -4), 25.0f);
    EXPECT_FLOAT_EQ(ProjectFrameRate(kAspect169, 50), 25.0f);
    EXPECT_FLOAT_EQ(ProjectFrameRate(kAspect43, 0), 25.0f);
}

TEST(AspectModes, OnlyARealChangeRunsTheSwitch) {
    struct Case {
        int32_t cur;
        QSize curCustom;
        int32_t chosen;
        QSize chosenCustom;
        bool change;
    } cases[] = {
        {kAspect169, {}, kAspect169, {}, false},
        {kAspect169, {}, kAspect916, {}, true},
        {kAspectOriginal, {1280, 720}, kAspectOriginal, {1280, 720}, false},
        {kAspectOriginal, {1280, 720}, kAspectOriginal, {720, 1280}, true}, // the first clip was replaced
        {kAspect169, {}, kAspectOriginal, {1920, 1080}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAspectChange(c.cur, c.curCustom, c.chosen, c.chosenCustom), c.change)
            << c.cur << c.chosen;
}

TEST(AspectRefit, PictureRectangles) {
    const QSize wide(1600, 900), tall(506, 900), square(900, 900);
    // A 1920 × 1080 clip filling the 16:9 player: on 9:16 it fills the width, keeps its shape
    // (506 × 285 px) and its centre.
    const double h285 = 285.0 / 900.0;
    struct Case {
        const char* what;
        SLIDE_RECT in;
        QSize from, to;
        SLIDE_RECT out;
    } cases[] = {
        {"16:9 full frame to 9:16", R(0, 0, 1, 1), wide, tall, R(0, 0.5 - h285 / 2, 1, 0.5 + h285 / 2)},
        {"unset rectangle counts as the frame", R(0, 0, 0, 0), wide, tall,
         R(0, 0.5 - h285 / 2, 1, 0.5 + h285 / 2)},
        {"same player keeps the rectangle", R(0.1, 0.2, 0.5, 0.6), wide, wide, R(0.1, 0.2, 0.5, 0.6)},
        // Upright picture (360 × 720 px on 16:9): sized by its height on the square player.
        {"upright by height", R(0.3875, 0.1, 0.6125, 0.9), wide, square,
         R(0.5 - (std::round(0.5 * 720) / 900) / 2, 0.1, 0.5 + (std::round(0.5 * 720) / 900) / 2, 0.9)},
        // A quarter of the 16:9 player, centred at (0.25, 0.25), on the 9:16 player.
        {"quarter keeps its centre", R(0, 0, 0.5, 0.5), wide, tall,
         R(0.25 - 253.0 / 506 / 2, 0.25 - 142.0 / 900 / 2, 0.25 + 253.0 / 506 / 2, 0.25 + 142.0 / 900 / 2)},
    };
    for (const Case& c : cases)
        expectRect(RefitMediaRect(c.in, c.from, c.to), c.out, c.what);
}

TEST(AspectRefit, TooTallByMoreThanFivePixelsIsRefittedByHeight) {
    // Old player 100 × 100 with a 100 × 50 px picture (c = 2). New player 400 × h: by width the
    // picture is 400 × 200 px; from h = 194 down it passes the height by more than 5 px.
    const SLIDE_RECT full = R(0, 0.25, 1, 0.75);
    for (int newH : {195, 196, 200}) {
        const SLIDE_RECT r = RefitMediaRect(full, QSize(100, 100), QSize(400, newH));
        EXPECT_NEAR((r.Right - r.Left) * 400, 400, 1e-3) << newH; // kept the width-based size
    }
    const SLIDE_RECT r = RefitMediaRect(full, QSize(100, 100), QSize(400, 194));
    EXPECT_NEAR((r.Bottom - r.Top) * 194, std::round(0.5 * 194), 1e-3); // by height: half the player
    EXPECT_NEAR((r.Right - r.Left) * 400, std::round(2 * 0.5 * 194), 1e-3);
}

TEST(AspectRefit, DegenerateInputNeverDivides) {
    const SLIDE_RECT flat = R(0.2, 0.5, 0.8, 0.5);       // no height
    const SLIDE_RECT thin = R(0.5, 0.1, 0.5, 0.9);       // no width
    const SLIDE_RECT tiny = R(0.1, 0.1, 0.1001, 0.1001); // under half a pixel
    for (const SLIDE_RECT& rc : {flat, thin, tiny}) {
        expectRect(RefitMediaRect(rc, QSize(1600, 900), QSize(506, 900)), rc, "degenerate rectangle");
        expectRect(RelayoutTextRect(rc, QSize(1600, 900), QSize(506, 900)), rc, "degenerate text");
    }
    const SLIDE_RECT ok = R(0.1, 0.1, 0.5, 0.5);
    for (QSize bad : {QSize(0, 900), QSize(1600, 0), QSize(-1, 5)}) {
        expectRect(RefitMediaRect(ok, bad, QSize(506, 900)), ok, "no old player");
        expectRect(RefitMediaRect(ok, QSize(1600, 900), bad), ok, "no new player");
        expectRect(RelayoutTextRect(ok, bad, QSize(506, 900)), ok, "text, no old player");
        expectRect(FitTextRectToPicture(ok, QSize(10, 10), bad), ok, "text, no new player");
        expectRect(FitTextRectToPicture(ok, bad, QSize(506, 900)), ok, "text, no picture");
    }
}

TEST(AspectRefit, CaptionRelayout) {
    struct Case {
        const char* what;
        SLIDE_RECT in;
        QSize from, to;
        SLIDE_RECT out;
    } cases[] = {
        // 400 × 90 px on 1600 × 900; on 506 × 900 the height follows the width (90 × 506 / 1600
        // px), the width keeps the shape (its fraction of the player stays).
        {"16:9 to 9:16",
         R(0.2, 0.4, 0.45, 0.5),
         {1600, 900},
         {506, 900},
         R(0.2, 0.4, 0.45, 0.4 + 90.0 * 506 / 1600 / 900)},
        {"same player", R(0.2, 0.4, 0.45, 0.5), {1600, 900}, {1600, 900}, R(0.2, 0.4, 0.45, 0.5)},
        {"9:16 to 16:9",
         R(0.1, 0.1, 0.9, 0.2),
         {506, 900},
         {1600, 900},
         R(0.1, 0.1, 0.9, 0.1 + 90.0 * 1600 / 506 / 900)},
    };
    for (const Case& c : cases)
        expectRect(RelayoutTextRect(c.in, c.from, c.to), c.out, c.what);
    expectRect(FitTextRectToPicture(R(0.2, 0.3, 0.9, 0.9), QSize(253, 90), QSize(506, 900)),
               R(0.2, 0.3, 0.7, 0.4), "sized to the picture");
    // A picture drawn for the box (the box in whole pixels) leaves the box as it is.
    const SLIDE_RECT box = R(0.2, 0.3, 0.2 + 100.4 / 506, 0.3 + 50.6 / 900);
    const SLIDE_RECT kept = FitTextRectToPicture(box, QSize(100, 51), QSize(506, 900));
    EXPECT_EQ(kept.Right, box.Right);
    EXPECT_EQ(kept.Bottom, box.Bottom);
}

// Changes of shape and back, over and over, give every box back where it was: as the project
// file keeps it (5 decimals), and so the same pictures.
TEST(AspectRefit, CaptionsComeBackAfterChangesOfShapeAndBack) {
    const QSize wide(1600, 900), tall(506, 900), square(900, 900), classic(1200, 900), odd(771, 900);
    const SLIDE_RECT boxes[] = {R(0.1, 0.82, 0.9, 0.96), R(0.3, 0.05, 0.9, 0.2),
                                R(0.123457, 0.4, 0.55555, 0.61), R(0, 0, 1, 1)};
    const QSize trips[][2] = {{wide, tall}, {wide, square}, {tall, classic}, {wide, odd}, {square, tall}};
    auto five = [](double v) { return std::llround(v * 1e5); };
    for (const SLIDE_RECT& start : boxes)
        for (const auto& trip : trips) {
            SLIDE_RECT rc = start;
            for (int n = 0; n < 20; ++n) {
                const SLIDE_RECT there = FitTextRectToPicture(
                    RelayoutTextRect(rc, trip[0], trip[1]),
                    QSize(int(std::lround((rc.Right - rc.Left) * trip[1].width())),
                          int(std::lround((RelayoutTextRect(rc, trip[0], trip[1]).Bottom - rc.Top) *
                                          trip[1].height()))),
                    trip[1]);
                rc = FitTextRectToPicture(RelayoutTextRect(there, trip[1], trip[0]), QSize(), trip[0]);
            }
            EXPECT_EQ(rc.Left, start.Left);
            EXPECT_EQ(rc.Top, start.Top);
            EXPECT_NEAR(rc.Right, start.Right, 1e-6);
            EXPECT_NEAR(rc.Bottom, start.Bottom, 1e-6);
            EXPECT_EQ(five(rc.Right), five(start.Right)) << "as the project file keeps it";
            EXPECT_EQ(five(rc.Bottom), five(start.Bottom)) << "as the project file keeps it";
        }
}

// ------------------------------------------------------------------ the worker

namespace {

// The main window's side, recording every call with its thread; the player takes the shape of
// the mode at a height of 900 px.
class RecordingHost : public AspectChangeHost {
public:
    QSize PlayerSize() override {
        note("PlayerSize");
        const double shape = AspectShape(aspect, custom);
        return QSize(int(std::lround(900 * shape)), 900);
    }
    int32_t CurrentAspect() override { return aspect; }
    QSize CurrentCustomFrame() override { return custom; }
    // The bridge forgets what it made for the items with its virtual video.
    void DestroyEngineTimeline() override {
        note("Destroy");
        if (engine)
            engine->handles.clear();
    }
    void CreateNewVirualVideo(int32_t nAspect, QSize szCustomFrame) override {
        note(QStringLiteral("Create %1").arg(AspectShortName(nAspect)));
        aspect = nAspect;
        custom = szCustomFrame;
    }
    void BuildItem(TImageVideo* item, int nRowType) override {
        note(QStringLiteral("Build %1/%2").arg(nRowType).arg(item->FnType));
        built.append(item->Serial());
        EXPECT_FALSE(engine && engine->scene(item)); // the old handles were dropped first
        if (onBuild)
            onBuild();
    }
    void FinishChange() override { note("Finish"); }
    tl::TimelineEditor* Editor() override { return editor; }
    // New text pictures go to a folder of the test's own.
    QString TextPictureFolder() override {
        static QTemporaryDir dir;
        return dir.isValid() ? dir.path() + u'/' : QString();
    }

    void note(const QString& call) {
        calls.append(call);
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offGui.append(call);
    }

    int32_t aspect = kAspect169;
    QSize custom;
    QStringList calls, offGui;
    QList<uint64_t> built;
    RecordingEngine* engine = nullptr; // the engine port whose handles the timeline is rebuilt from
    std::function<void()> onBuild;
    tl::TimelineEditor* editor = nullptr; // places the items for the new shape
};

class DoneSink : public QObject {
public:
    bool event(QEvent* e) override {
        if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_CHANGEASPECTDONE) {
            ++done;
            return true;
        }
        return QObject::event(e);
    }
    int done = 0;
};

ProjectItem item(int kind, SLIDE_RECT rc, int64_t start) {
    ProjectItem it;
    it.materialType = kind;
    it.mediaPos = rc;
    it.media.strPath = it.materialPath = QStringLiteral("/media/%1.mp4").arg(start);
    it.video.nStartTimeLine = start;
    it.video.nEndTimeLine = start + 1000000;
    it.video.nEndCutTime = 1000000;
    return it;
}

class AspectWorker : public ::testing::Test {
protected:
    AspectWorker() : rows(list) {
        EnsureTestApp();
        ProjectTrack text{kTypeText, true, false, false, {}};
        ProjectItem t = item(kTypeText, R(0, 0, 0, 0), 0);
        ProjectText a, b;
        a.rcPos = R(0.2, 0.4, 0.45, 0.5);
        b.rcPos = R(0.1, 0.7, 0.3, 0.8);
        t.texts << a << b;
        text.items << t;
        ProjectTrack pip{kTypePictureInVideo, true, false, false, {}};
        pip.items << item(kTypeVideo, R(0, 0, 0.5, 0.5), 0);
        ProjectTrack main{kTypeVideo, true, false, false, {}};
        main.items << item(kTypeVideo, R(0, 0, 1, 1), 0) << item(kTypeVideo, R(0.1, 0.1, 0.9, 0.9), 1000000)
                   << item(kTypeVideo, R(0.3875, 0.1, 0.6125, 0.9), 2000000);
        ProjectTrack music{kTypeMusic, true, false, false, {}};
        music.items << item(kTypeMusic, R(0, 0, 0, 0), 0);
        doc.tracks << text << pip << main << music;
        BuildTimeline(doc, editor);
        host.engine = &engine;
        host.editor = &editor;
    }
    ~AspectWorker() override { rows.FreeTimeLineItem(); }

    QByteArray modelBytes() const {
        return WriteProjectBytes(SnapshotTimeline(list, ProjectSettings()), PathFolders(), false,
                                 ProjectForm::Full);
    }
    QList<TImageVideo*> items() const {
        QList<TImageVideo*> out;
        for (TTimeLineItem* row : *list)
            if (row->lstItem)
                for (TImageVideo* each : *row->lstItem)
                    out << each;
        return out;
    }
    // Runs the worker to its end, the GUI thread serving its hand-overs meanwhile.
    void run(TThreadChangeProjectAspect& worker, DoneSink& sink) {
        worker.start();
        QElapsedTimer t;
        t.start();
        while (sink.done == 0 && t.elapsed() < 60000)
            QTest::qWait(5);
        worker.wait();
        QCoreApplication::processEvents(); // whatever the ended worker posted
    }

    RecordingEngine engine;
    QList<PTimeLineItem>* list = nullptr;
    TimelineRows rows;
    tl::TimelineEditor editor{rows};
    ProjectDocument doc;
    RecordingHost host;
};

} // namespace

TEST_F(AspectWorker, RebuildsEveryItemRefittedOnTheGuiThread) {
    const QList<TImageVideo*> all = items();
    ASSERT_EQ(all.size(), 6);
    QMap<uint64_t, SLIDE_RECT> before;
    QMap<uint64_t, QList<SLIDE_RECT>> textsBefore;
    for (TImageVideo* v : all) {
        engine.setScene(v, 0x1); // handles of the old engine timeline
        before[v->Serial()] = v->rcMediaPos();
        for (const TTextInfo& t : v->ArrTextInfo)
            textsBefore[v->Serial()].append(t.rcPos);
    }
    DoneSink sink;
    TThreadChangeProjectAspect worker(kAspect916, QSize(), &host, list, &sink);
    run(worker, sink);

    EXPECT_EQ(sink.done, 1);
    EXPECT_TRUE(host.offGui.isEmpty()) << host.offGui.join(", ").toStdString();
    EXPECT_EQ(host.aspect, kAspect916);
    ASSERT_GE(host.calls.size(), 4);
    EXPECT_EQ(host.calls.indexOf("Destroy"), 1);
    EXPECT_EQ(host.calls.filter("Create").join(","), "Create 9:16");
    EXPECT_EQ(host.calls.last(), "Finish");
    EXPECT_EQ(host.built.size(), 6);
    EXPECT_EQ(worker.FszOldPlayer, QSize(1600, 900));
    // Every item's scene comes from the engine bridge, with its settings refreshed.
    EXPECT_EQ(engine.calls.filter(QRegularExpression("^AddScene ")).size(), 6)
        << engine.calls.join(", ").toStdString();
    EXPECT_EQ(engine.calls.count("RefreshScene 1"), 6);

    const QSize oldP(1600, 900), newP(506, 900);
    for (TImageVideo* v : all) {
        const std::string what = std::to_string(v->TimeLineType()) + "/" + std::to_string(v->FnType);
        if (v->FnType == kTypeVideo)
            expectRect(v->rcMediaPos(), RefitMediaRect(before[v->Serial()], oldP, newP), what);
        else
            expectRect(v->rcMediaPos(), before[v->Serial()], what);
        for (int i = 0; i < v->ArrTextInfo.size(); ++i)
            expectRect(v->ArrTextInfo[i].rcPos, RelayoutTextRect(textsBefore[v->Serial()][i], oldP, newP),
                       what);
        EXPECT_EQ(engine.scene(v), 0u);
    }
}

// The texts are painted again for the new player and output frame, each for its relaid caption
// rectangle, which keeps its place.
TEST_F(AspectWorker, TextPicturesArePaintedAgainForTheNewShape) {
    TImageVideo* textItem = nullptr;
    for (TImageVideo* v : items())
        if (v->FnType == kTypeText)
            textItem = v;
    ASSERT_NE(textItem, nullptr);
    ASSERT_EQ(textItem->ArrTextInfo.size(), 2);
    QTemporaryDir old;
    ASSERT_TRUE(old.isValid());
    QList<SLIDE_RECT> before;
    for (int i = 0; i < 2; ++i) {
        TTextInfo& t = textItem->ArrTextInfo[i];
        SetTextParamText(t.TextParam, i == 0 ? QStringLiteral("Hello aspect") : QStringLiteral("Second"));
        t.TextParam.clrText = 0xFFFFFF;
        t.TextParam.dbTranspancy = 1; // opaque
        t.strSaveImg = old.filePath(QStringLiteral("old%1.png").arg(i));
        ASSERT_TRUE(QImage(400, 90, QImage::Format_ARGB32).save(t.strSaveImg));
        before.append(t.rcPos);
    }

    DoneSink sink;
    TThreadChangeProjectAspect worker(kAspect916, QSize(), &host, list, &sink);
    run(worker, sink);
    ASSERT_EQ(sink.done, 1);
    ASSERT_EQ(host.aspect, kAspect916);

    const QSize oldP(1600, 900), newP(506, 900);
    const QSize frame = GetDefaultFrameSize(kAspect916, QSize());
    for (int i = 0; i < 2; ++i) {
        const TTextInfo& t = textItem->ArrTextInfo[i];
        const std::string what = "text " + std::to_string(i);
        // The box relaid for the new player; its picture is drawn for it (the box in whole
        // pixels), and the box stays as relaid.
        const SLIDE_RECT box = RelayoutTextRect(before[i], oldP, newP);

        EXPECT_NE(t.strSaveImg, old.filePath(QStringLiteral("old%1.png").arg(i))) << what;
        EXPECT_TRUE(QFileInfo::exists(old.filePath(QStringLiteral("old%1.png").arg(i)))) << what;
        const QImage picture(t.strSaveImg);
        ASSERT_FALSE(picture.isNull()) << what;
        EXPECT_NEAR(picture.width(), (box.Right - box.Left) * newP.width(), 1.0) << what;
        EXPECT_NEAR(picture.height(), (box.Bottom - box.Top) * newP.height(), 1.0) << what;
        bool painted = false;
        for (int y = 0; y < picture.height() && !painted; ++y)
            for (int x = 0; x < picture.width() && !painted; ++x)
                painted = qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_TRUE(painted) << what;
        expectRect(t.rcPos, box, what);
        // The full-size picture covers the same rectangle of the new output frame.
        const QSize full = QImageReader(t.strSaveImg_FullScreen).size();
        EXPECT_NEAR(full.width(), (t.rcPos.Right - t.rcPos.Left) * frame.width(), 1.0) << what;
        EXPECT_NEAR(full.height(), (t.rcPos.Bottom - t.rcPos.Top) * frame.height(), 1.0) << what;
    }
}

// A cancel after the text item was rebuilt gives its texts back their old pictures.
TEST_F(AspectWorker, CancelKeepsTheOldTextPictures) {
    TImageVideo* textItem = nullptr;
    for (TImageVideo* v : items())
        if (v->FnType == kTypeText)
            textItem = v;
    ASSERT_NE(textItem, nullptr);
    QTemporaryDir old;
    ASSERT_TRUE(old.isValid());
    TTextInfo& t = textItem->ArrTextInfo[0];
    SetTextParamText(t.TextParam, QStringLiteral("Kept"));
    t.strSaveImg = old.filePath(QStringLiteral("old.png"));
    ASSERT_TRUE(QImage(400, 90, QImage::Format_ARGB32).save(t.strSaveImg));
    const SLIDE_RECT rect = t.rcPos;
    QString rendered;
    DoneSink sink;
    TThreadChangeProjectAspect worker(kAspect916, QSize(), &host, list, &sink);
    host.onBuild = [&] {
        if (rendered.isEmpty()) {
            rendered = textItem->ArrTextInfo[0].strSaveImg;
            worker.CancelChange();
        }
    };
    run(worker, sink);
    ASSERT_EQ(sink.done, 1);
    EXPECT_NE(rendered, old.filePath(QStringLiteral("old.png"))); // it was painted anew first
    EXPECT_TRUE(QFileInfo::exists(rendered));
    EXPECT_EQ(host.aspect, kAspect169);
    EXPECT_EQ(textItem->ArrTextInfo[0].strSaveImg, old.filePath(QStringLiteral("old.png")));
    EXPECT_TRUE(QFileInfo::exists(textItem->ArrTextInfo[0].strSaveImg));
    expectRect(textItem->ArrTextInfo[0].rcPos, rect, "restored");
}

TEST_F(AspectWorker, CancelRestoresTheModeAndEveryRectangle) {
    for (int cancelAfter : {0, 2, 5}) {
        const QByteArray before = modelBytes();
        host = RecordingHost();
        host.editor = &editor;
        engine.calls.clear();
        int builds = 0;
        DoneSink sink;
        TThreadChangeProjectAspect worker(kAspect11, QSize(), &host, list, &sink);
        host.onBuild = [&] {
            if (++builds == cancelAfter)
                worker.CancelChange();
        };
        if (cancelAfter == 0)
            worker.CancelChange();
        run(worker, sink);
        EXPECT_EQ(sink.done, 1);
        EXPECT_TRUE(host.offGui.isEmpty());
        EXPECT_EQ(host.aspect, kAspect169) << cancelAfter;
        EXPECT_EQ(host.calls.filter("Create").join(","), "Create 1:1,Create 16:9") << cancelAfter;
        EXPECT_EQ(host.calls.count("Destroy"), 2);
        EXPECT_EQ(host.calls.last(), "Finish");
        EXPECT_EQ(host.built.size(), cancelAfter + 6) << cancelAfter; // every item rebuilt in the old shape
        EXPECT_EQ(engine.calls.count("RefreshScene 1"), cancelAfter + 6) << cancelAfter;
        EXPECT_EQ(modelBytes(), before) << cancelAfter;
    }
}

TEST_F(AspectWorker, TheWindowRunsTheChangeAndClosesWhenItIsDone) {
    TfrmChangeProjectAspect form(nullptr, &host, list);
    form.m_nNewAspectRatio = kAspect43;
    form.show();
    QElapsedTimer t;
    t.start();
    while (form.isVisible() && t.elapsed() < 60000)
        QTest::qWait(10);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(host.aspect, kAspect43);
    EXPECT_EQ(host.calls.last(), "Finish");
    EXPECT_EQ(form.m_ThreadChangeProjectAspect, nullptr);
}

// One item's engine objects through the bridge: the scene, a main-track clip's transition,
// its settings, and silence on a muted row.
TEST_F(AspectWorker, EachItemGetsItsSceneThroughTheBridge) {
    PTimeLineItem mainRow = nullptr, pipRow = nullptr;
    for (PTimeLineItem row : *list) {
        if (row->nType == kTypeVideo && row->lstItem)
            mainRow = row;
        if (row->nType == kTypePictureInVideo && row->lstItem)
            pipRow = row;
    }
    ASSERT_TRUE(mainRow && pipRow);
    TImageVideo* withTrans = mainRow->lstItem->at(1);
    auto trans = std::make_unique<TImageVideo>();
    trans->FnType = kTypeTrans;
    trans->SetimgTransParent(withTrans);
    trans->SetTimeLineItem(mainRow);
    withTrans->SetimgTrans(std::move(trans));
    TImageVideo* offline = mainRow->lstItem->at(2);
    offline->m_bOffline = true;
    TImageVideo* pip = pipRow->lstItem->at(0);
    engine.setMedia(pip, 0x77);
    engine.setScene(pip, 0x78);

    struct Case {
        TImageVideo* item;
        int rowType;
        bool mute;
        QStringList calls;
    };
    const Case cases[] = {
        {mainRow->lstItem->at(0), kTypeVideo, false, {"AddScene 0", "RefreshScene 1"}},
        {withTrans, kTypeVideo, false, {"AddScene 0", "AddTrans", "RefreshScene 1"}},
        {offline, kTypeVideo, false, {}},
        {pip, kTypePictureInVideo, false, {"AddScene 6", "RefreshScene 1"}},
        // The settings step silences the item of a muted row with the rest of its record.
        {pip, kTypePictureInVideo, true, {"AddScene 6", "RefreshScene 1"}},
    };
    for (const Case& c : cases) {
        c.item->TimeLineItem()->bMute = c.mute ? -1 : 0;
        engine.calls.clear();
        AddItemToEngine(engine, c.item, c.rowType);
        EXPECT_EQ(engine.calls, c.calls) << c.calls.join(", ").toStdString();
    }
    // A scene the engine refuses gets nothing more.
    engine.nextSceneResult = 0;
    engine.calls.clear();
    AddItemToEngine(engine, withTrans, kTypeVideo);
    EXPECT_EQ(engine.calls, QStringList{"AddScene 0"});
}

TEST(AspectPopupMenu, CheckMarksAndTheOriginalItem) {
    EnsureTestApp();
    TAspectPopup popup;
    ASSERT_EQ(popup.actions().size(), 7);
    popup.Prepare(kAspect34, false);
    EXPECT_TRUE(popup.ItemOf(kAspect34)->isChecked());
    EXPECT_FALSE(popup.ItemOf(kAspect169)->isChecked());
    EXPECT_FALSE(popup.ItemOf(kAspectOriginal)->isVisible());
    popup.Prepare(kAspectOriginal, true);
    EXPECT_TRUE(popup.ItemOf(kAspectOriginal)->isVisible());
    EXPECT_TRUE(popup.ItemOf(kAspectOriginal)->isChecked());
    EXPECT_FALSE(popup.ItemOf(kAspect34)->isChecked());
    popup.Prepare(42, true); // an unknown mode: nothing checked
    for (QAction* a : popup.actions())
        EXPECT_FALSE(a->isChecked());
    int32_t chosen = -100;
    QObject::connect(&popup, &TAspectPopup::aspectChosen, [&](int32_t c) { chosen = c; });
    popup.ItemOf(kAspect916)->trigger();
    EXPECT_EQ(chosen, kAspect916);
    EXPECT_FALSE(TAspectPopup::AspectIcon(kAspect916, 16).isNull());
    // An optional look at the pop-up: VANTELO_SHOT_HOLD_MS keeps it on screen for a screenshot.
    if (const int hold = qEnvironmentVariableIntValue("VANTELO_SHOT_HOLD_MS"); hold > 0) {
        g_strLangFile = qEnvironmentVariable("VANTELO_SHOT_DATA") + "/Lang/English.ini";
        TAspectPopup popup;
        popup.Prepare(kAspect169, true);
        popup.popup(QPoint(200, 200));
        QTest::qWait(hold);
        popup.close();
    }
}

} // namespace AspectChangeTest_cpp
