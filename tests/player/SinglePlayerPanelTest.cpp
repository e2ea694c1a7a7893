// The player panel while the single-material player is the active one: its buttons drive that
// player, its bar shows the material's time, and bar presses seek in material time at that
// player's own speed.
#include "player/PlayerPanel.h"

#include "core/DpiScale.h"
#include "core/TimeText.h"
#include "engine/EngineBridge.h"
#include "engine/InContextPreview.h"
#include "engine/SinglePreview.h"
#include "player/PlayBarFrm.h"
#include "player/PlayOptionBar.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineView.h"
#include "videoengine/preview/Player.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QTest>
#include <gtest/gtest.h>

namespace SinglePlayerPanelTest_cpp {

using namespace tl;
using namespace vp;

namespace {

constexpr int64_t S = 1000000;

// A 4 s timeline (two clips) under the panel, and the single player beside it.
class SinglePanel : public ::testing::Test {
protected:
    SinglePanel() : single(bridge) {
        g_fDPI = 1.0;
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
        TimelineEngine::setInstance(&bridge);
        host.resize(640, 420);
        view.resize(800, 300);
        view.CreateTimeLineItem();
        bridge.MirrorTimeline(&view.editor());
        inContext = std::make_unique<eb::InContextPreview>(bridge, view.editor());
        single.SetInContext(inContext.get());
        panel = std::make_unique<TPlayerPanel>(&host, bridge);
        pnPlay = new PlayerWidget(&host);
        pnSingle = new PlayerWidget(&host);
        panel->SetPlayer(pnPlay, pnSingle);
        panel->SetTimeline(&view);
        panel->SetMaterialPreviews(&single, inContext.get());
        single.hooks.showSinglePlayer = [this](bool b) { panel->ShowSinglePlayer(b); };
        host.show();
    }
    ~SinglePanel() override {
        single.CloseSingleMaterialPreview();
        panel.reset();
        inContext.reset();
        bridge.FreeVirualVideo();
        TimelineEngine::setInstance(nullptr);
        view.editor().FreeActionSteps();
        view.rows().FreeTimeLineItem();
        g_nSeekTime = 0;
        g_nTotalTime = 0;
    }
    void SetUp() override {
        ASSERT_TRUE(vetest::testMedia().ok);
        ASSERT_TRUE(bridge.CreateVirualVideo(pnPlay, 16.0f / 9.0f));
        for (TImageVideo*& c : clips)
            ASSERT_TRUE(c = view.editor().AddMaterialToTimeLine(&clip, -1, false, false, nullptr, -1));
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
        ASSERT_EQ(g_nTotalTime, 4 * S);
        panel->ResizePlay();
        single.SetPlayer(pnSingle, pnSingle->width(), pnSingle->height());
    }
    static MaterialTile makeClip() {
        MaterialTile t;
        t.FnType = Material_TYPE_VIDEO;
        t.FAddVideoInfo.nTotalTime = 2 * S;
        t.FAddVideoInfo.strPath = QString::fromStdString(vetest::testMedia().clip);
        t.FAddVideoInfo.nWidth = vetest::PatternClip::kWidth;
        t.FAddVideoInfo.nHeight = vetest::PatternClip::kHeight;
        t.strMaterialPath = t.FAddVideoInfo.strPath;
        return t;
    }
    // A 1 s animation tried in place at 3 s: the in-context preview runs over 3–4 s.
    bool tryAnimationAtThreeSeconds() {
        g_nSeekTime = 3 * S;
        MaterialTile anim = clip;
        anim.FnType = Material_TYPE_ANIMATION;
        anim.FAddVideoInfo.nTotalTime = S;
        return !single.InitPlaySingleMaterial(&anim, nullptr, true, false) && inContext->IsActive();
    }
    QString shownTotal() const { return panel->pnPlayOption()->lblTotalTime->text(); }
    QString shownNow() const { return panel->pnPlayOption()->lblCurrentTime->text(); }
    // The floating thumb pressed where it stands and dragged right by dx pixels.
    void pressThumb() { emit panel->frmPlayBar()->thumbPressed(QPoint(0, 0)); }
    void dragThumbBy(int dx) { emit panel->frmPlayBar()->thumbMoved(QPoint(dx, 0)); }
    void releaseThumb(int dx) { emit panel->frmPlayBar()->thumbReleased(QPoint(dx, 0)); }
    // One pixel of the track in material time (the drag's rounding).
    double pixel(int64_t total) const { return double(total) / panel->pnPlayOption()->trackWidth() + 1; }

    const MaterialTile clip = makeClip();
    TImageVideo* clips[2] = {}; // 0–2 s and 2–4 s
    QWidget host;
    TTimelineView view;
    eb::EngineBridge bridge;
    eb::SinglePreview single;
    std::unique_ptr<eb::InContextPreview> inContext;
    std::unique_ptr<TPlayerPanel> panel;
    PlayerWidget* pnPlay = nullptr;
    PlayerWidget* pnSingle = nullptr;
};

// An edit panel open for the selected item, as the player sees it.
class EditPanelHost : public TimelineHost {
public:
    int editType = 1;
    QList<int64_t> keyFrameTimes; // SetKeyFrameBtnState, per call
    bool IsInEditStatus() override { return true; }
    int EditType() override { return editType; }
    void SetKeyFrameBtnState(int64_t nTime) override { keyFrameTimes.append(nTime); }
};

} // namespace

TEST_F(SinglePanel, TheButtonsAndTheBarServeTheSinglePlayerWhileItIsActive) {
    EXPECT_EQ(shownTotal(), FormatTimeMsHMSCenti(4000));
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    EXPECT_TRUE(pnSingle->isVisible());
    EXPECT_FALSE(pnPlay->isVisible());
    EXPECT_EQ(shownTotal(), FormatTimeMsHMSCenti(2000)); // the material, not the project

    TPlayOptionBar* bar = panel->pnPlayOption();
    bar->btnPlay->click();
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PLAYING);
    EXPECT_NE(bridge.PlayStatus(), eb::PLAY_STATUS_PLAYING); // the timeline stays still
    EXPECT_TRUE(bar->btnPause->isVisibleTo(bar));
    bar->btnPause->click();
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE);

    // A press at a quarter of the bar: a quarter of the material.
    const int64_t playHead = g_nSeekTime;
    panel->imgPlaybarBottomMouseDown(bar->trackWidth() / 4);
    EXPECT_NEAR(double(single.Position()), 0.5 * S, 0.01 * S);
    EXPECT_EQ(g_nSeekTime, playHead); // the timeline's play-head does not move

    // Back to the timeline: the bar shows the project again.
    bridge.SwithcMainPlay(true);
    EXPECT_TRUE(pnPlay->isVisible());
    EXPECT_FALSE(pnSingle->isVisible());
    EXPECT_EQ(shownTotal(), FormatTimeMsHMSCenti(4000));
}

TEST_F(SinglePanel, BarSeeksWhilePlayingUseTheSinglePlayersOwnSpeed) {
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    single.SetSpeed(2.0); // the timeline's own speed stays 1.0
    panel->pnPlayOption()->btnPlay->click();
    ASSERT_EQ(single.Status(), eb::PLAY_STATUS_PLAYING);
    ASSERT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), S); // 2 s at 2.0
    panel->imgPlaybarBottomMouseDown(panel->pnPlayOption()->trackWidth() / 2);
    EXPECT_NEAR(double(single.Position()), 1.0 * S, 0.01 * S); // material time
    panel->pnPlayOption()->btnPause->click();
    // Read back at 2.0: the middle of the material, not of the engine's half-length run.
    EXPECT_GE(single.Position(), S - 100000);
    EXPECT_LE(single.Position(), 2 * S);
}

TEST_F(SinglePanel, StopReturnsAnInContextPreviewToTheStartOfItsRange) {
    ASSERT_TRUE(tryAnimationAtThreeSeconds());
    EXPECT_TRUE(pnPlay->isVisible());
    EXPECT_EQ(shownTotal(), FormatTimeMsHMSCenti(1000)); // the range's length
    panel->pnPlayOption()->btnStop->click();
    EXPECT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PAUSE);
    EXPECT_EQ(g_nSeekTime, 3 * S);
    EXPECT_EQ(shownNow(), FormatTimeMsHMSCenti(0));
    ASSERT_TRUE(inContext->RemoveInContextPreviewItem());
}

TEST_F(SinglePanel, ThumbDragMovesTheSinglePlayerInItsMaterialTime) {
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    ASSERT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE);
    ASSERT_EQ(single.Position(), 0);
    g_nSeekTime = S; // the timeline's play-head stands elsewhere
    const int half = panel->pnPlayOption()->trackWidth() / 2;

    const std::shared_ptr<ve::Player> player = ve::playerOf(single.VirtualVideo(), false);
    ASSERT_TRUE(player);
    const int64_t nearestBefore = player->nearestSeeksAsked(), exactBefore = player->exactSeeksAsked();
    pressThumb();
    ASSERT_TRUE(panel->transport().IsThumbDragging());
    dragThumbBy(half);
    // Half the bar is half the material (2 s), not half the project (4 s).
    EXPECT_NEAR(double(single.Position()), 1.0 * S, 2 * pixel(2 * S));
    EXPECT_EQ(shownNow(), FormatTimeMsHMSCenti(single.Position() / 1000));
    EXPECT_EQ(shownTotal(), FormatTimeMsHMSCenti(2000));
    EXPECT_EQ(g_nSeekTime, S); // the timeline's play-head does not move
    // While dragging, the drag's timer asks the single engine for the picture at hand nearest the
    // place; the release asks the exact frame there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->nearestSeeksAsked() > nearestBefore; }, 20000));
    EXPECT_EQ(player->exactSeeksAsked(), exactBefore) << "an exact seek while dragging";
    releaseThumb(half);
    EXPECT_FALSE(panel->transport().IsThumbDragging());
    EXPECT_EQ(player->exactSeeksAsked(), exactBefore + 1) << "the release asked no exact frame";

    // The release brings the last position to the single engine (paused: timed at 1.0); the
    // timeline's engine stays where it was.
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(single.VirtualVideo()), single.Position());
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE);
    EXPECT_NE(bridge.PlayStatus(), eb::PLAY_STATUS_PLAYING);
    EXPECT_EQ(g_nSeekTime, S);
}

TEST_F(SinglePanel, ThumbDragPausesAPlayingSinglePlayerAndResumesItAtItsOwnSpeed) {
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    single.SetSpeed(2.0);
    panel->pnPlayOption()->btnPlay->click();
    ASSERT_EQ(single.Status(), eb::PLAY_STATUS_PLAYING);

    pressThumb();
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE); // held still while dragged
    const int64_t from = single.Position();
    const int quarter = panel->pnPlayOption()->trackWidth() * 3 / 4;
    dragThumbBy(quarter);
    EXPECT_NEAR(double(single.Position()), std::min(double(from) + 1.5 * S, 2.0 * S), 2 * pixel(2 * S));
    const int64_t dragged = single.Position();
    releaseThumb(quarter);

    // Playing again, timed at 2.0: the engine runs the material in half the time, from the
    // dragged position's engine time.
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PLAYING);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), S);
    EXPECT_NE(bridge.PlayStatus(), eb::PLAY_STATUS_PLAYING);
    panel->pnPlayOption()->btnPause->click();
    EXPECT_GE(single.Position(), dragged - 100000);
    EXPECT_LE(single.Position(), 2 * S);
}

TEST_F(SinglePanel, AStoppedSinglePlayerHasNoThumbToDrag) {
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    single.StopSingleMaterialPreview(false);
    ASSERT_EQ(single.Status(), eb::PLAY_STATUS_STOP);
    g_nSeekTime = S;
    pressThumb();
    EXPECT_FALSE(panel->transport().IsThumbDragging());
    dragThumbBy(panel->pnPlayOption()->trackWidth() / 2);
    releaseThumb(panel->pnPlayOption()->trackWidth() / 2);
    EXPECT_EQ(single.Position(), 0);
    EXPECT_EQ(g_nSeekTime, S); // nor does the timeline's play-head move instead
}

TEST_F(SinglePanel, ReturningToTheTimelinesPlayerClearsTheLibrarysChoice) {
    int cleared = 0;
    single.hooks.clearLibrarySelection = [&] { ++cleared; };
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    EXPECT_EQ(cleared, 0); // setting up a preview keeps the clicked tile chosen

    bridge.SwithcMainPlay(false); // e.g. a click on the timeline
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(bridge.PlayType(), 0);
    // Also when the timeline's player already was the active one.
    bridge.SwithcMainPlay(false);
    EXPECT_EQ(cleared, 2);

    // A preview closed from the library itself, or a missing file, hands the player back
    // without touching the library's selection.
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    single.ReturnToTimelinePlayer(true);
    EXPECT_EQ(bridge.PlayType(), 0);
    MaterialTile missing = clip;
    missing.FAddVideoInfo.strPath = QStringLiteral("/nonexistent/clip.mp4");
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    EXPECT_FALSE(single.InitPlaySingleMaterial(&missing, nullptr, true, false));
    EXPECT_EQ(bridge.PlayType(), 0);
    EXPECT_EQ(cleared, 2);
}

TEST_F(SinglePanel, DuringAnInContextPreviewTheThumbAndTheBarSpanTheTriedStretch) {
    ASSERT_TRUE(tryAnimationAtThreeSeconds());
    ASSERT_EQ(inContext->StartTime(), 3 * S);
    ASSERT_EQ(inContext->EndTime(), 4 * S);
    panel->pnPlayOption()->btnPause->click();
    ASSERT_EQ(bridge.PlayStatus(), eb::PLAY_STATUS_PAUSE);
    const int width = panel->pnPlayOption()->trackWidth();
    ASSERT_EQ(shownNow(), FormatTimeMsHMSCenti(0)); // the thumb stands at the stretch's start

    pressThumb();
    ASSERT_TRUE(panel->transport().IsThumbDragging());
    dragThumbBy(width / 2);
    // Half the bar is half the stretch (3.5 s), not half the project (2 s).
    EXPECT_NEAR(double(g_nSeekTime), 3.5 * S, 2 * pixel(S));
    EXPECT_EQ(shownNow(), FormatTimeMsHMSCenti((g_nSeekTime - 3 * S) / 1000));
    releaseThumb(width / 2);
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(bridge.VirtualVideo()), g_nSeekTime);

    panel->imgPlaybarBottomMouseDown(width / 4);
    EXPECT_NEAR(double(g_nSeekTime), 3.25 * S, pixel(S));
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(bridge.VirtualVideo()), g_nSeekTime);
    panel->imgPlaybarBottomMouseDown(width + 50); // past the bar: the stretch's end
    EXPECT_EQ(g_nSeekTime, 4 * S);
    ASSERT_TRUE(inContext->RemoveInContextPreviewItem());
}

TEST_F(SinglePanel, AnOpenEditPanelFollowsTheSinglePlayersThumbAndItsRelease) {
    EditPanelHost editHost;
    TimelineHost::setInstance(&editHost);
    struct Restore {
        ~Restore() { TimelineHost::setInstance(nullptr); }
    } restore;
    int cropRedraws = 0;
    single.hooks.refreshCropSnapshot = [&] { ++cropRedraws; };
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    g_SelectVideoTimeLineItem = clips[1]; // the clip at 2–4 s is being edited
    const int half = panel->pnPlayOption()->trackWidth() / 2;

    struct Case {
        int editType;
        bool redraws; // the crop and the scale panels show a snapshot of the player's frame
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.editType);
        editHost.editType = c.editType;
        editHost.keyFrameTimes.clear();
        cropRedraws = 0;
        single.SeekFromBar(0);
        pressThumb();
        dragThumbBy(half);
        EXPECT_EQ(cropRedraws > 0, c.redraws);
        // The timeline's play-head stands at the same place in the edited clip.
        EXPECT_EQ(g_nSeekTime, 2 * S + single.Position());
        releaseThumb(half);
        EXPECT_EQ(editHost.keyFrameTimes, QList<int64_t>{single.Position()});
    }
    g_SelectVideoTimeLineItem = nullptr;
}

} // namespace SinglePlayerPanelTest_cpp
