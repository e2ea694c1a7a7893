// The timeline model mirrored into the real engine: clip settings seen in the preview's pixels,
// speed, captions, transitions, freeing, rebuilding.
#include "support/BridgeFixture.h"
#include "support/EngineHandles.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <QFile>
#include <QImage>

namespace EngineModelTest_cpp {

namespace {

bool alive(VEHandle_* h, ve::Kind kind) {
    ve::Locked lk(h, kind);
    return static_cast<bool>(lk);
}

// The left half of the pattern clip is flat grey, growing with the frame; the right half black
// but for a moving white bar. Places in eighths of the picture, whatever its size.
enum Place { kLeftX = 1, kRightX = 15 };
constexpr int kY = 8;
int grey(const QImage& img, int x16, int y16) {
    return qGreen(img.pixel(img.width() * x16 / 16, img.height() * y16 / 16));
}

std::string pathOf(HMEDIA m) {
    ve::Locked lk(m, ve::Kind::Media);
    return lk ? lk.as<ve::Media>().path : std::string();
}

using Model = BridgeWithClip;

} // namespace

TEST_F(Model, FlipAndBrightnessChangeThePreviewPicture) {
    TImageVideo* a = addClip(clip, 2 * S);
    ASSERT_TRUE(a && vetest::mediaHandle(a));
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    const QImage plain = frameAt(S);
    ASSERT_FALSE(plain.isNull());
    const int leftGrey = grey(plain, kLeftX, kY);
    EXPECT_NEAR(leftGrey, vetest::PatternClip::leftGrey(25), 8);
    EXPECT_LT(grey(plain, kRightX, kY), 20);

    a->VideoEditInfo()->bHFlip = -1;
    a->VideoEditInfo()->bEdit = -1;
    bridge.RefreshScene(a, false);
    const QImage flipped = frameAt(S);
    EXPECT_LT(grey(flipped, kLeftX, kY), 20) << "the black half comes to the left";
    EXPECT_NEAR(grey(flipped, kRightX, kY), leftGrey, 8);

    a->VideoEditInfo()->bHFlip = 0;
    a->VideoEditInfo()->nBrightness = 150;
    bridge.RefreshScene(a, false);
    const QImage brighter = frameAt(S);
    EXPECT_GT(grey(brighter, kLeftX, kY), leftGrey + 20);
}

TEST_F(Model, DoubleSpeedHalvesTheSceneAndShowsLaterSourceFrames) {
    TImageVideo* a = addClip(clip, 2 * S);
    ASSERT_TRUE(a);
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    ASSERT_EQ(g_nTotalTime, 2 * S);
    // What clip editing does on a speed change: the item's length follows, then the settings go.
    a->VideoEditInfo()->fSpeed = 2;
    a->VideoEditInfo()->bEdit = -1;
    TVideoItem v = a->VideoItemInfo();
    v.nEndTimeLine = v.nStartTimeLine + S;
    a->RefreshVideoInfo(v);
    bridge.RefreshScene(a, false);
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    EXPECT_EQ(g_nTotalTime, S);
    // At 0.48 s the preview shows source frame 24, not frame 12.
    const QImage img = frameAt(480000);
    EXPECT_NEAR(grey(img, kLeftX, kY), vetest::PatternClip::leftGrey(24), 8);
}

TEST_F(Model, ARemovedItemFreesItsEngineObjects) {
    TImageVideo* a = addClip(clip, 2 * S);
    TImageVideo* b = addClip(clip, 2 * S);
    ASSERT_TRUE(a && b);
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    const HSCENE scene = vetest::sceneHandle(a);
    const HMEDIA media = vetest::mediaHandle(a);
    ASSERT_TRUE(alive(scene, ve::Kind::Scene));
    ASSERT_TRUE(alive(media, ve::Kind::Media));
    bridge.RemoveScene(a, true);
    EXPECT_FALSE(alive(scene, ve::Kind::Scene));
    EXPECT_FALSE(alive(media, ve::Kind::Media));
    EXPECT_EQ(vetest::sceneHandle(a), nullptr);
    EXPECT_EQ(vetest::mediaHandle(a), nullptr);
    EXPECT_TRUE(alive(vetest::sceneHandle(b), ve::Kind::Scene));

    // Music: its audio media goes the same way.
    TImageVideo music;
    music.SetMaterialType(Material_TYPE_MUSIC);
    music.SetstrMaterialPath(QString::fromStdString(clip));
    TVideoItem v;
    v.nEndTimeLine = S;
    v.nEndCutTime = S;
    music.RefreshVideoInfo(v);
    ASSERT_TRUE(bridge.AddScene(&music, Material_TYPE_MUSIC));
    const HAUDIOMEDIA audio = vetest::sceneHandle(&music);
    ASSERT_TRUE(alive(audio, ve::Kind::AudioMedia));
    bridge.RemoveScene(&music, false);
    EXPECT_FALSE(alive(audio, ve::Kind::AudioMedia));
    EXPECT_EQ(vetest::sceneHandle(&music), nullptr);
}

TEST_F(Model, CaptionsOfATextItemAreMadeTimedAndFreed) {
    const QString png = QString::fromStdString(dir.file("text.png"));
    QImage pic(80, 20, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(pic.save(png));
    TImageVideo text;
    text.SetMaterialType(Material_TYPE_TEXT);
    TVideoItem v;
    v.nStartTimeLine = S;
    v.nEndTimeLine = 3 * S;
    text.RefreshVideoInfo(v);
    TTextInfo t;
    t.strSaveImg = png;
    t.rcPos = {0.1f, 0.1f, 0.6f, 0.3f};
    t.TextParam.dbDelayTime = 0.5;
    t.TextParam.dbDuration = 10; // longer than the item: ends with it
    text.ArrTextInfo = {t};
    ASSERT_TRUE(bridge.AddScene(&text, Material_TYPE_TEXT));
    const HCAPTION cap = vetest::captionHandle(&text, 0);
    ASSERT_NE(cap, nullptr);
    {
        ve::Locked lk(cap, ve::Kind::Caption);
        ASSERT_TRUE(static_cast<bool>(lk));
        const ve::Caption& c = lk.as<ve::Caption>();
        EXPECT_TRUE(c.added);
        EXPECT_EQ(c.start, S + 500000);
        EXPECT_EQ(c.end, 3 * S);
        EXPECT_FLOAT_EQ(c.rect.Right, 0.6f);
    }
    // (A moved text's captions follow through the editor's announcement: UndoMirror's "move".)
    bridge.RemoveScene(&text, false);
    EXPECT_EQ(vetest::captionHandle(&text, 0), nullptr);
    EXPECT_FALSE(alive(cap, ve::Kind::Caption));
}

TEST_F(Model, TransitionsAreSetAndRemoved) {
    TImageVideo* a = addClip(clip, 2 * S);
    ASSERT_TRUE(a && addClip(clip, 2 * S));
    const QString grayPng = QString::fromStdString(dir.file("wipe.png"));
    QImage wipe(64, 48, QImage::Format_Grayscale8);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 48; ++y)
            wipe.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
    ASSERT_TRUE(wipe.save(grayPng));
    auto trans = std::make_unique<TImageVideo>();
    trans->SetMaterialType(Material_TYPE_TRANS);
    trans->SetstrMaterialType(QStringLiteral("image"));
    trans->SetstrMaterialPath(grayPng);
    TVideoItem tv;
    tv.nEndTimeLine = 500000;
    trans->RefreshVideoInfo(tv);
    a->SetimgTrans(std::move(trans));
    EXPECT_TRUE(bridge.AddTrans(a));
    auto transitionOf = [](HSCENE s) {
        ve::Locked lk(s, ve::Kind::Scene);
        return lk.as<ve::Scene>().transition;
    };
    ve::Transition t = transitionOf(vetest::sceneHandle(a));
    EXPECT_EQ(t.kind, ve::TransitionKind::GrayImage);
    EXPECT_EQ(t.duration, 500000);
    EXPECT_EQ(t.mode, 3);

    (void)a->RemoveTrans();
    EXPECT_TRUE(bridge.AddTrans(a));
    EXPECT_EQ(transitionOf(vetest::sceneHandle(a)).kind, ve::TransitionKind::None);

    // An unknown transition type is refused and reported.
    auto odd = std::make_unique<TImageVideo>();
    odd->SetMaterialType(Material_TYPE_TRANS);
    odd->SetstrMaterialType(QStringLiteral("other"));
    a->SetimgTrans(std::move(odd));
    EXPECT_FALSE(bridge.AddTrans(a));
}

TEST_F(Model, AReversedPictureInVideoClipOpensTheReversedCopy) {
    const std::string reversed = dir.file("reversed.mp4");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(clip), QString::fromStdString(reversed)));
    TImageVideo pip;
    pip.SetMaterialType(Material_TYPE_VIDEO);
    pip.SetstrMaterialPath(QString::fromStdString(clip));
    TVideoItem v;
    v.strPath = QString::fromStdString(clip);
    v.nEndTimeLine = S;
    v.nEndCutTime = S;
    v.nWidth = 160;
    v.nHeight = 120;
    pip.RefreshVideoInfo(v);
    ASSERT_TRUE(bridge.AddScene(&pip, Material_TYPE_PICTUREINVIDEO));
    EXPECT_EQ(pathOf(vetest::mediaHandle(&pip)), clip);
    // The default picture-in-picture place: fitted into half the player, centred. The engine
    // shows it; the record is the timeline editor's and stays as it was.
    {
        ve::Locked lk(vetest::mediaHandle(&pip), ve::Kind::Media);
        ASSERT_TRUE(lk);
        EXPECT_FLOAT_EQ(lk.as<ve::Media>().showRect.Left, 0.25f);
        EXPECT_FLOAT_EQ(lk.as<ve::Media>().showRect.Right, 0.75f);
    }
    EXPECT_TRUE(IsSlideRectEmpty(pip.rcMediaPos()));
    bridge.RemoveScene(&pip, false);

    pip.VideoEditInfo()->bReversePlay = -1;
    pip.VideoEditInfo()->strReverseFile = QString::fromStdString(reversed);
    ASSERT_TRUE(bridge.AddScene(&pip, Material_TYPE_PICTUREINVIDEO));
    EXPECT_EQ(pathOf(vetest::mediaHandle(&pip)), reversed);

    // Turning reverse play off again re-creates the media on the original.
    pip.FBackVideoEditInfo.bReversePlay = -1;
    pip.VideoEditInfo()->bReversePlay = 0;
    bridge.RefreshScene(&pip, true);
    EXPECT_EQ(pathOf(vetest::mediaHandle(&pip)), clip);
    bridge.RemoveScene(&pip, false);
}

TEST_F(Model, AnEmptyProjectStillShowsItsFirstFramePaused) {
    EXPECT_TRUE(bridge.InitPlayAllMaterial());
    EXPECT_EQ(g_nTotalTime, 0);
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PAUSE);
    EXPECT_EQ(bridge.GetTotalTime(), 0);
}

TEST_F(Model, TheWholeModelIsRebuiltAfterTheVirtualVideoWent) {
    TImageVideo* a = addClip(clip, 2 * S);
    TImageVideo* b = addClip(clip, 2 * S);
    ASSERT_TRUE(a && b);
    b->VideoEditInfo()->bEdit = -1;
    b->VideoEditInfo()->bVFlip = -1;
    bridge.FreeVirualVideo();
    EXPECT_EQ(vetest::sceneHandle(a), nullptr) << "no handle outlives its virtual video";
    EXPECT_EQ(bridge.VirtualVideo(), nullptr);
    ASSERT_TRUE(bridge.LoadAllScenes());
    ASSERT_NE(vetest::sceneHandle(a), nullptr);
    ASSERT_NE(vetest::mediaHandle(b), nullptr);
    EXPECT_EQ(g_nTotalTime, 4 * S);
    EXPECT_EQ(b->VideoItemInfo().nStartTimeLine, 2 * S);
    {
        ve::Locked lk(vetest::mediaHandle(b), ve::Kind::Media);
        EXPECT_EQ(lk.as<ve::Media>().flip, ve::Flip::Vertical);
    }
    {
        ve::Locked lk(vetest::mediaHandle(a), ve::Kind::Media);
        EXPECT_EQ(lk.as<ve::Media>().flip, ve::Flip::None);
    }
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PAUSE);
    // Built once: a second build adds nothing twice.
    const HSCENE before = vetest::sceneHandle(a);
    ASSERT_TRUE(bridge.InitPlayAllMaterial());
    EXPECT_EQ(vetest::sceneHandle(a), before);
    EXPECT_EQ(g_nTotalTime, 4 * S);
}

TEST_F(Model, AWholeBuildGivesEachMainClipItsTransitionAlsoWhenItsFileIsGone) {
    // The build made at once for a project: clips sharing a file each get their own media, every
    // main-track clip its transition with its scene, and a clip whose file went keeps its place
    // with its transition (a black, silent span).
    const std::string gone = dir.file("gone.mp4");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(clip), QString::fromStdString(gone)));
    TImageVideo* a = addClip(clip, 2 * S);
    TImageVideo* b = addClip(gone, 2 * S);
    TImageVideo* c = addClip(clip, 2 * S);
    ASSERT_TRUE(a && b && c);
    const QString grayPng = QString::fromStdString(dir.file("wipe.png"));
    QImage wipe(64, 48, QImage::Format_Grayscale8);
    wipe.fill(128);
    ASSERT_TRUE(wipe.save(grayPng));
    auto transition = [&](int64_t len) {
        auto t = std::make_unique<TImageVideo>();
        t->SetMaterialType(Material_TYPE_TRANS);
        t->SetstrMaterialType(QStringLiteral("image"));
        t->SetstrMaterialPath(grayPng);
        TVideoItem tv;
        tv.nEndTimeLine = len;
        t->RefreshVideoInfo(tv);
        return t;
    };
    a->SetimgTrans(transition(400000));
    b->SetimgTrans(transition(300000));
    bridge.FreeVirualVideo();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
    ASSERT_TRUE(bridge.InitPlayAllMaterial());

    auto sceneOf = [](HSCENE s) {
        ve::Locked lk(s, ve::Kind::Scene);
        EXPECT_TRUE(lk);
        return lk ? lk.as<ve::Scene>().transition : ve::Transition();
    };
    struct Expect {
        TImageVideo* item;
        bool media;
        ve::TransitionKind kind;
        int64_t duration;
    };
    for (const Expect& e : {Expect{a, true, ve::TransitionKind::GrayImage, 400000},
                            Expect{b, false, ve::TransitionKind::GrayImage, 300000},
                            Expect{c, true, ve::TransitionKind::None, 0}}) {
        ASSERT_NE(vetest::sceneHandle(e.item), nullptr);
        EXPECT_EQ(vetest::mediaHandle(e.item) != nullptr, e.media);
        const ve::Transition t = sceneOf(vetest::sceneHandle(e.item));
        EXPECT_EQ(t.kind, e.kind);
        EXPECT_EQ(t.duration, e.duration);
    }
    EXPECT_NE(vetest::mediaHandle(a), vetest::mediaHandle(c));
    EXPECT_EQ(pathOf(vetest::mediaHandle(a)), clip);
    EXPECT_EQ(pathOf(vetest::mediaHandle(c)), clip);
    EXPECT_EQ(g_nTotalTime, 6 * S);
}

TEST_F(Model, ThumbnailsComeFromTheEngine) {
    const QImage img = bridge.GetMediaThumbnail(QString::fromStdString(clip), 0, 80, 60);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(80, 60));
    EXPECT_TRUE(bridge.GetMediaThumbnail(QString::fromStdString(dir.file("none.mp4")), 0, 80, 60).isNull());
}

// The bridge reads the timeline and never writes it: a main row that is not packed keeps its
// times (the engine packs its own copy), and undo after a bridge update gives back exactly the
// state before the edit.
TEST_F(Model, TheBridgeNeverWritesTheTimelineAndUndoRestoresTheStateBeforeTheEdit) {
    TImageVideo* a = addClip(clip, 2 * S);
    TImageVideo* b = addClip(clip, 2 * S);
    ASSERT_TRUE(a && b);
    // A gap before b, as an older file may hold it.
    TVideoItem v = b->VideoItemInfo();
    v.nStartTimeLine = 3 * S;
    v.nEndTimeLine = 5 * S;
    b->RefreshVideoInfo(v);
    struct Times {
        int64_t start, end, cutStart, cutEnd;
        bool operator==(const Times&) const = default;
    };
    auto times = [&] {
        QList<Times> out;
        for (TImageVideo* i : *mainRow()->lstItem) {
            const TVideoItem& t = i->VideoItemInfo();
            out.append({t.nStartTimeLine, t.nEndTimeLine, t.nStartCutTime, t.nEndCutTime});
        }
        return out;
    };
    auto sceneStart = [](TImageVideo* i) {
        ve::Locked lk(vetest::sceneHandle(i), ve::Kind::Scene);
        return lk ? lk.as<ve::Scene>().start : -1;
    };
    const QList<Times> before = times();
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    EXPECT_EQ(times(), before) << "the bridge wrote the timeline";
    EXPECT_EQ(sceneStart(b), 2 * S) << "the engine plays the row packed";

    // An edit (double speed) packs the row inside its own undo step; the bridge follows it.
    TVideoEditInfo e;
    CopyVideoEditInfo(a->VideoEditInfo(), &e);
    e.bEdit = -1;
    e.fSpeed = 2;
    ASSERT_TRUE(ed.EditItem(a, e));
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    EXPECT_EQ(b->VideoItemInfo().nStartTimeLine, S);
    EXPECT_EQ(sceneStart(b), S);
    EXPECT_EQ(g_nTotalTime, 3 * S);

    ASSERT_TRUE(ed.btnRebackClick());
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    EXPECT_EQ(times(), before) << "undo gives back exactly the times before the edit";
    EXPECT_EQ(a->VideoEditInfo()->fSpeed, 1.0);
    ASSERT_TRUE(ed.btnRecoverClick());
    EXPECT_EQ(b->VideoItemInfo().nStartTimeLine, S);
}

} // namespace EngineModelTest_cpp
