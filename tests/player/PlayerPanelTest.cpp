/*
 * Drives a player panel with synthetic mouse events, button clicks and direct handler calls
 * against a real engine, then checks that the timeline item, the engine's media and the frame
 * drawn over the picture agree. One fixture builds the project: the timeline is mirrored into the
 * engine bridge, the panel is attached to both, and the play-head stands at 1 s, inside both
 * clips. Seek time, total time and the selected item are globals shared by panel, timeline and
 * tests, so the fixture resets them before and after a case. A derived fixture adds a fake edit
 * panel, which changes where a gesture's result goes: without it a drag makes an undo step, with
 * it the panel is told instead. Asynchronous engine work is awaited with a time limit, the rest is
 * checked right after the call.
 */
#include "player/PlayerPanel.h"

#include "core/DpiScale.h"
#include "engine/EngineBridge.h"
#include "player/PlayBarFrm.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerUpLayerFrm.h"
#include "player/ShapeEx.h"
#include "player/VolumeFrm.h"
#include "support/EngineHandles.h"
#include "support/EngineState.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/Keyframes.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "tracking/Tracking.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/preview/Player.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace PlayerPanelTest_cpp {

using namespace tl;
using namespace vp;

namespace {

// Times on the timeline are in microseconds, so S is one second and 2 * S the length of a test
// clip.
constexpr int64_t S = 1000000;

// Compares rectangles given as fractions of the player. The default tolerance of 0.004 is about
// 2.5 px of a 640 px width and 1.4 px of a 360 px height, which absorbs the rounding of a frame
// placed on whole pixels. Checks of smaller moves must pass a tighter eps.
bool near(const SLIDE_RECT& a, const SLIDE_RECT& b, float eps = 0.004f) {
    return std::abs(a.Left - b.Left) < eps && std::abs(a.Top - b.Top) < eps &&
           std::abs(a.Right - b.Right) < eps && std::abs(a.Bottom - b.Bottom) < eps;
}

// Follows Qt's convention for mouse events: a move names no button of its own and carries the held
// ones in buttons, while a release names the left button and passes no held ones. The global
// position is worked out when the event is sent, so the same local point lands elsewhere on the
// screen once the widget has moved.
void send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the handler has finished when this returns and its
    // effects can be checked at once.
    QApplication::sendEvent(w, &e);
}

// The player panel in a 640 × 420 panel (a 640 × 360 player above the 60 px bar), the real engine
// behind a timeline with a 2 s main clip and a 2 s picture-in-video clip over the middle half.
class Panel : public ::testing::Test {
protected:
    // The order counts: the globals are reset and the bridge is installed as the timeline's engine
    // before the rows are created, and the panel gets its player and timeline before the window is
    // shown. Clips are added later, in SetUp.
    Panel() {
        // The pixel positions expected in the tests are written for a scale of 1.
        g_fDPI = 1.0;
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
        TimelineEngine::setInstance(&bridge);
        host.resize(640, 420);
        view.resize(800, 300);
        view.CreateTimeLineItem();
        bridge.MirrorTimeline(&view.editor());
        panel = std::make_unique<TPlayerPanel>(&host, bridge);
        // The host widget is the Qt parent and deletes the player, which is why a raw pointer is
        // kept.
        pnPlay = new PlayerWidget(&host);
        panel->SetPlayer(pnPlay, nullptr);
        panel->SetTimeline(&view);
        host.show();
        up = panel->frmPlayerUpLayer();
    }
    // The panel goes first, while the player, the view and the bridge it was given still exist.
    // Then the engine's video is freed and the timeline's items after it. The globals are cleared
    // last, so the next case doesn't find a selected item that is already gone.
    ~Panel() override {
        panel.reset();
        bridge.FreeVirualVideo();
        TimelineEngine::setInstance(nullptr);
        view.editor().FreeActionSteps();
        view.rows().FreeTimeLineItem();
        g_SelectVideoTimeLineItem = nullptr;
        g_nSeekTime = 0;
        g_nTotalTime = 0;
    }
    // The clips are added here rather than in the constructor because ASSERT macros return from
    // the function, which a constructor doesn't allow. A fatal failure here also keeps the test
    // body from running.
    void SetUp() override {
        ASSERT_TRUE(vetest::testMedia().ok);
        ASSERT_TRUE(bridge.CreateVirualVideo(pnPlay, 16.0f / 9.0f));
        main = add(Material_TYPE_VIDEO);
        pip = add(Material_TYPE_PICTUREINVIDEO);
        ASSERT_TRUE(main && pip);
        ASSERT_EQ(pip->TimeLineItem()->nType, Material_TYPE_PICTUREINVIDEO);
        pip->VideoEditInfo()->bKeepAspect_PictureInVideo = 0; // resized freely unless a case says
        pip->SetrcMediaPos(SLIDE_RECT{0.25f, 0.25f, 0.75f, 0.75f});
        // The engine's media is given the same rectangle as the item, so both sides start out
        // equal: 160, 90 to 480, 270 in pixels.
        rdVESetMediaShowRect(static_cast<HMEDIA>(vetest::mediaHandle(pip)), pip->rcMediaPos());
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
        panel->ResizePlay();
        // The 420 px host leaves 360 px above the bar, and 360 * 16 / 9 = 640 fills the width. The
        // tests rely on this when they turn pixels into fractions by dividing by 640 and 360.
        ASSERT_EQ(pnPlay->geometry(), QRect(0, 0, 640, 360));
        // One second is the middle of both 2 s clips, so a press at the centre finds the two of
        // them under the play-head.
        bridge.SeekToTime(true, S);
    }
    // The tile is a plain video for either row; the row argument is what makes the second clip a
    // picture-in-video item, and SetUp checks that through nType. The caller has to test the
    // result for null.
    TImageVideo* add(int row) {
        MaterialTile t;
        t.FnType = Material_TYPE_VIDEO;
        t.FAddVideoInfo.nTotalTime = 2 * S;
        t.FAddVideoInfo.strPath = QString::fromStdString(vetest::testMedia().clip);
        t.FAddVideoInfo.nWidth = vetest::PatternClip::kWidth;
        t.FAddVideoInfo.nHeight = vetest::PatternClip::kHeight;
        t.strMaterialPath = t.FAddVideoInfo.strPath;
        return view.editor().AddMaterialToTimeLine(&t, row, false, false, nullptr, 0);
    }
    // A keyframe of the picture-in-video clip at t (µs from its start): scale and offset.
    void addKeyFrame(int64_t t, int32_t scale, double left, double top) {
        // A scale of 10000 is full size, so 5000 shows the picture at half size. The offsets are
        // fractions of the player: 0.1 to the right is 64 px of 640. Ownership of the keyframe
        // passes to the item.
        auto k = std::make_unique<KEYFRAME_DATA>();
        k->KeyFrameScale = scale;
        k->fKeyFrameLeft = left;
        k->fKeyFrameTop = top;
        k->FrameParam.TDateTime = t;
        pip->GetKeyFrameData(std::move(k), false);
    }
    // Drags the frame from its centre by d.
    void dragFrame(QPoint d) {
        // The frame must already be shown for the item. The press is in the middle, away from the
        // edges and corners that would resize, and the whole distance comes in a single move
        // event.
        TShapeEx* sp = up->spImage();
        const QPoint c(sp->width() / 2, sp->height() / 2);
        send(sp, QEvent::MouseButtonPress, c, Qt::LeftButton);
        send(sp, QEvent::MouseMove, c + d, Qt::LeftButton);
        send(sp, QEvent::MouseButtonRelease, c + d, Qt::NoButton);
    }
    // The rectangle and the angle the engine's media of the picture-in-video clip holds.
    SLIDE_RECT engineRect() const {
        // The media is read under its lock, and a handle that isn't a media gives -1 on all sides.
        // No rectangle the tests expect lies near that, so a lost media fails the comparison
        // instead of passing by chance.
        ve::Locked m(static_cast<const VEHandle_*>(vetest::mediaHandle(pip)), ve::Kind::Media);
        return m ? m.as<ve::Media>().showRect : SLIDE_RECT{-1, -1, -1, -1};
    }
    int engineAngle() const {
        ve::Locked m(static_cast<const VEHandle_*>(vetest::mediaHandle(pip)), ve::Kind::Media);
        return m ? m.as<ve::Media>().angle : -1;
    }
    // A press on the picture that selects what lies under it.
    void clickPicture(QPoint p) { send(pnPlay, QEvent::MouseButtonPress, p, Qt::LeftButton); }

    // Members are destroyed in reverse order, so the host and the bridge, which the panel is
    // constructed with, must stay declared before it.
    QWidget host;
    TTimelineView view;
    eb::EngineBridge bridge;
    std::unique_ptr<TPlayerPanel> panel;
    PlayerWidget* pnPlay = nullptr;
    // Borrowed from the panel, so it dangles once the panel is reset.
    TfrmPlayerUpLayer* up = nullptr;
    // Both items belong to the timeline. An undo may replace the objects, so after one an item has
    // to be looked up again by its serial.
    TImageVideo* main = nullptr;
    TImageVideo* pip = nullptr;
    // The engine shows what the rows say: the same as a composition built afresh from them.
    bool engineFollowsRows() const {
        // Compares the state of the running engine with one built anew from the rows, which
        // catches an edit that reached the item but was passed on to the engine wrongly or not at
        // all.
        return enginestate::Of(bridge.VirtualVideo()) == enginestate::Fresh(bridge);
    }
};

} // namespace

TEST_F(Panel, AClickSelectsTheTopmostItemAndShowsItsFrame) {
    clickPicture(QPoint(320, 180)); // inside the picture-in-video clip
    EXPECT_EQ(g_SelectVideoTimeLineItem, pip);
    EXPECT_TRUE(pip->Selected());
    ASSERT_TRUE(panel->IsOverlayVisible());
    EXPECT_EQ(up->geometry(), pnPlay->geometry());
    // The picture covers 160, 90 with a size of 320 × 180; the frame adds a 4 px border on each
    // side, giving 156, 86 and 328 × 188.
    EXPECT_EQ(up->spImage()->geometry(), QRect(156, 86, 328, 188));
    EXPECT_FALSE(up->imgHand()->isHidden());
    // The press that selected the item also started a drag of its frame; the release ends it
    // before the next press.
    send(up->spImage(), QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);

    // The overlay now covers the player exactly, so a press beside the frame arrives at the
    // overlay and not at the player widget.
    send(up, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton); // outside it: the main clip
    EXPECT_EQ(g_SelectVideoTimeLineItem, main);
    EXPECT_FALSE(pip->Selected());
    EXPECT_EQ(up->spImage()->EditImage(), main);
}

TEST_F(Panel, DraggingTheFrameMovesThePictureInTheEngineWithOneUndoStep) {
    const size_t steps = view.editor().g_ListAction.size();
    clickPicture(QPoint(320, 180)); // the press goes on as a drag of the frame
    TShapeEx* sp = up->spImage();
    ASSERT_TRUE(sp->bMouseDown());
    EXPECT_EQ(sp->MoveType(), HT_CLIENT);
    // The press was made in the player's coordinates, but the frame takes its own: 320 - 156 = 164
    // and 180 - 86 = 94. Moving from any other point would add a jump to the drag.
    const QPoint start = sp->mapFromGlobal(pnPlay->mapToGlobal(QPoint(320, 180)));
    send(sp, QEvent::MouseMove, start + QPoint(40, 20), Qt::LeftButton);
    send(sp, QEvent::MouseButtonRelease, start + QPoint(40, 20), Qt::NoButton);
    // The picture's pixels 160, 90, 480, 270 moved by 40 and 20, then divided by the player's
    // size.
    const SLIDE_RECT want{200 / 640.0f, 110 / 360.0f, 520 / 640.0f, 290 / 360.0f};
    EXPECT_TRUE(near(pip->rcMediaPos(), want));
    EXPECT_TRUE(near(engineRect(), want)); // the engine got the rectangle
    EXPECT_TRUE(engineFollowsRows());
    EXPECT_EQ(view.editor().g_ListAction.size(), steps + 1); // one step for the whole gesture
    ASSERT_TRUE(view.editor().btnRebackClick());
    // The item is found by serial because the undo may have put a new object in place of the one
    // pip points to.
    TImageVideo* back = TImageVideo::FindBySerial(pip->Serial());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(near(back->rcMediaPos(), SLIDE_RECT{0.25f, 0.25f, 0.75f, 0.75f}));
}

TEST_F(Panel, ACornerDragResizesAndKeepsTheSourceRatioWhenAsked) {
    pip->VideoEditInfo()->bKeepAspect_PictureInVideo = -1;
    // Shows the frame without a click, so no drag is under way. As the click's selection is
    // skipped too, the selected item is set by hand. The aspect flag is set beforehand, since the
    // frame's ratio is checked right after it is shown.
    panel->ShowPictureInVideoUpLayer(pip, g_nSeekTime);
    g_SelectVideoTimeLineItem = pip;
    TShapeEx* sp = up->spImage();
    ASSERT_TRUE(panel->IsOverlayVisible());
    // The ratio kept is the source's 4:3, not the 16:9 of the 320 × 180 rectangle the clip is
    // shown in.
    EXPECT_FLOAT_EQ(sp->fRatio(), 160.0f / 120.0f);
    // Four pixels in from the frame's outer corner is the corner of the picture itself, inside the
    // border.
    const QPoint corner(sp->width() - 4, sp->height() - 4);
    send(sp, QEvent::MouseButtonPress, corner, Qt::LeftButton);
    EXPECT_EQ(sp->MoveType(), HT_BOTTOMRIGHT);
    send(sp, QEvent::MouseMove, corner + QPoint(-60, 0), Qt::LeftButton);
    send(sp, QEvent::MouseButtonRelease, corner + QPoint(-60, 0), Qt::NoButton);
    const SLIDE_RECT r = pip->rcMediaPos();
    const double w = (r.Right - r.Left) * 640, h = (r.Bottom - r.Top) * 360;
    EXPECT_NEAR(w / h, 160.0 / 120.0, 0.02);
    // The width follows the cursor, 320 - 60 = 260, and the height is derived from it, 260 * 3 / 4
    // = 195, even though the cursor didn't move vertically.
    EXPECT_NEAR(w, 260, 1.5);
    EXPECT_TRUE(near(engineRect(), r));
    EXPECT_TRUE(engineFollowsRows());
    EXPECT_TRUE(view.editor().CanUndo());
}

TEST_F(Panel, TheHandleTurnsThePictureAndTheToastShowsTheAngle) {
    panel->ShowPictureInVideoUpLayer(pip, g_nSeekTime);
    g_SelectVideoTimeLineItem = pip;
    const QRect hand = up->imgHand()->geometry();
    EXPECT_EQ(hand.topLeft(), QPoint(320 - 10, 180 + 90 + 30 - 10)); // 30 px below the picture
    const size_t steps = view.editor().g_ListAction.size();
    // This point is straight below the picture's centre at 320, 180, which is where the handle
    // rests at angle 0.
    up->imgHandMouseDown(QPoint(320, 300));
    EXPECT_TRUE(up->angleToast()->isVisible());
    EXPECT_EQ(up->angleToast()->text(), QStringLiteral("0°"));
    // From the centre the cursor is now 100 px right and 100 px down, a turn of 45 degrees from
    // straight below. Counter-clockwise from 0 wraps round to 360 - 45 = 315.
    up->imgHandMouseMove(QPoint(420, 280)); // 45 degrees, moving right: counter-clockwise at 0
    EXPECT_EQ(pip->VideoEditInfo()->nAngle, 315);
    EXPECT_EQ(up->spImage()->Angle(), 315);
    EXPECT_EQ(engineAngle(), 315);
    EXPECT_TRUE(engineFollowsRows());
    EXPECT_EQ(up->angleToast()->text(), QStringLiteral("315°"));
    up->imgHandMouseUp();
    EXPECT_FALSE(up->angleToast()->isVisible());
    EXPECT_EQ(view.editor().g_ListAction.size(), steps + 1);
    // The turned frame reads back the picture's own rectangle.
    EXPECT_TRUE(near(up->spImage()->rcPos(), SLIDE_RECT{0.25f, 0.25f, 0.75f, 0.75f}, 0.01f));
}

TEST_F(Panel, ArrowKeysNudgeTheBaseRectangleWithAnUndoStep) {
    panel->ShowPictureInVideoUpLayer(pip, g_nSeekTime);
    g_SelectVideoTimeLineItem = pip;
    const size_t steps = view.editor().g_ListAction.size();
    // The first key moves the picture one pixel right, 160 to 161, the second one pixel down, 90
    // to 91. Each press makes an undo step of its own, unlike a drag, which makes one for the
    // whole gesture.
    panel->MoveSelectVideoItemPos(0x27);
    panel->MoveSelectVideoItemPos(0x28);
    // One pixel is 1/640, about 0.0016, or 1/360, about 0.0028. Both are below the default
    // tolerance, which would accept a picture that hadn't moved, hence 0.0005.
    EXPECT_TRUE(
        near(pip->rcMediaPos(), SLIDE_RECT{161 / 640.0f, 91 / 360.0f, 481 / 640.0f, 271 / 360.0f}, 0.0005f));
    EXPECT_TRUE(near(engineRect(), pip->rcMediaPos(), 0.0005f));
    EXPECT_EQ(view.editor().g_ListAction.size(), steps + 2);
    panel->MoveSelectVideoItemPos(0x41); // not an arrow: nothing
    EXPECT_EQ(view.editor().g_ListAction.size(), steps + 2);
}

TEST_F(Panel, TheOverlayOnlyShowsWhereItApplies) {
    // Each refusal changes one condition of a call that would otherwise show the overlay, so a
    // failing line points at the condition that was missed.
    EXPECT_FALSE(OverlayApplies(pip, S, true, false, false, 0, false));      // playing
    EXPECT_FALSE(OverlayApplies(pip, S, false, true, false, 0, false));      // full screen
    EXPECT_FALSE(OverlayApplies(pip, S, false, false, true, 1, false));      // crop panel
    EXPECT_FALSE(OverlayApplies(pip, 3 * S, false, false, false, 0, false)); // outside the item
    // The item runs from 0 to 2 s and its end counts as inside.
    EXPECT_TRUE(OverlayApplies(pip, 2 * S, false, false, false, 0, false));  // its end still shows
    EXPECT_FALSE(OverlayApplies(pip, S, false, false, false, 0, true));      // a message box is open
    EXPECT_FALSE(OverlayApplies(nullptr, S, false, false, false, 0, false));
    pip->TimeLineItem()->bUse = 0;
    EXPECT_FALSE(OverlayApplies(pip, S, false, false, false, 0, false)); // hidden row
    // The row is shown again with -1, the value used here for a set flag; 0 means off.
    pip->TimeLineItem()->bUse = -1;
}

TEST_F(Panel, PlaybackClosesTheOverlayAndPauseBringsItBack) {
    panel->ShowPictureInVideoUpLayer(pip, g_nSeekTime);
    g_SelectVideoTimeLineItem = pip;
    ASSERT_TRUE(panel->IsOverlayVisible());
    panel->pnPlayOption()->btnPlay->click();
    EXPECT_FALSE(panel->IsOverlayVisible());
    EXPECT_TRUE(panel->pnPlayOption()->btnPlay->isHidden());
    EXPECT_FALSE(panel->pnPlayOption()->btnPause->isHidden());
    EXPECT_TRUE(panel->pnPlayOption()->btnStop->isEnabled());
    bridge.SeekToTime(true, S); // the play-head back inside the clip before the pause reads it
    panel->pnPlayOption()->btnPause->click();
    EXPECT_FALSE(panel->pnPlayOption()->btnPlay->isHidden());
    // Playback runs in real time between the clicks, so where the play-head stops isn't fixed. The
    // expected visibility is worked out from that place instead of being written down as true.
    const bool inside = g_nSeekTime >= pip->VideoItemInfo().nStartTimeLine &&
                        g_nSeekTime <= pip->VideoItemInfo().nEndTimeLine;
    EXPECT_EQ(panel->IsOverlayVisible(), inside); // shown again where the play-head stopped
    panel->pnPlayOption()->btnStop->click();
    EXPECT_FALSE(panel->pnPlayOption()->btnStop->isEnabled());
    EXPECT_EQ(panel->pnPlayOption()->lblCurrentTime->text(), QStringLiteral("00:00:00.00"));
}

TEST_F(Panel, AClickOnTheProgressBarSeeks) {
    TPlayOptionBar* bar = panel->pnPlayOption();
    const QRect track = bar->imgPlaybarBottom->geometry();
    // The press is 10 px above the track and still counts as a press on it. Half the track's width
    // stands for half the total time.
    panel->pnPlayOptionMouseDown(QPoint(track.x() + track.width() / 2, track.y() - 10));
    // The tolerance is the time one pixel of the track covers, since a press can't be more precise
    // than that.
    EXPECT_NEAR(double(g_nSeekTime), g_nTotalTime / 2.0, g_nTotalTime / double(track.width()));
    EXPECT_EQ(bar->imgPlayBarTop->width(), ProgressFill(g_nSeekTime, g_nTotalTime, track.width()));
    const int64_t before = g_nSeekTime;
    panel->pnPlayOptionMouseDown(QPoint(track.x() + 10, track.bottom() + 30)); // far below: no seek
    EXPECT_EQ(g_nSeekTime, before);
}

// The player's slider (the floating thumb on the bar) dragged with the mouse: while it moves, the
// engine is asked for the picture at hand nearest each place (exact pictures of a long group of
// pictures, each decoded from its key frame, came under two a second), and the release asks the
// exact frame where it ends, also when the drag's last picture stood at that very place.
TEST_F(Panel, DraggingTheSliderAsksPicturesAtHandAndTheReleaseTheExactFrame) {
    // The engine's own player counts the two kinds of seek separately, so the test can tell which
    // kind a gesture caused without looking at pictures.
    const std::shared_ptr<ve::Player> player = ve::playerOf(bridge.VirtualVideo(), false);
    ASSERT_TRUE(player);
    TfrmPlayBar* thumb = panel->frmPlayBar();
    ASSERT_TRUE(thumb->isVisible());
    const int64_t nearestBefore = player->nearestSeeksAsked(), exactBefore = player->exactSeeksAsked();
    const int64_t from = g_nSeekTime;
    const QPoint grab(thumb->width() / 2, thumb->height() / 2);
    send(thumb, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    ASSERT_TRUE(panel->transport().IsThumbDragging());
    send(thumb, QEvent::MouseMove, grab + QPoint(60, 0), Qt::LeftButton);
    const int64_t dragged = g_nSeekTime;
    ASSERT_GT(dragged, from);
    // The request isn't made inside the move event, so the event loop has to run until the counter
    // rises. Twenty seconds is an upper limit, not an expected time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->nearestSeeksAsked() > nearestBefore; }, 20000))
        << "the drag asked no picture at hand";
    EXPECT_EQ(player->exactSeeksAsked(), exactBefore) << "an exact seek while dragging";
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(bridge.VirtualVideo()), dragged);
    send(thumb, QEvent::MouseButtonRelease, grab, Qt::NoButton); // the thumb moved under the cursor
    EXPECT_FALSE(panel->transport().IsThumbDragging());
    // The request for the exact frame is made within the release itself, so the counter is read
    // without waiting; one release may add just one.
    EXPECT_EQ(player->exactSeeksAsked(), exactBefore + 1) << "the release asked no exact frame";
    EXPECT_EQ(rdVEGetCurrentPlaybackTime(bridge.VirtualVideo()), dragged);
    // The exact frame comes: the player idle with the play-head's picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->idle() && pnPlay->frameTime() == dragged; }, 20000));
}

TEST_F(Panel, ThePlayerKeepsTheProjectAspect) {
    host.resize(800, 420);
    panel->m_nAspectRatio = 0;
    panel->ResizePlay();
    // The height stays 360, so a 16:9 picture stays 640 wide and the 160 px left over are split
    // into margins of 80.
    EXPECT_EQ(pnPlay->geometry(), QRect(80, 0, 640, 360));
    EXPECT_EQ(panel->AspectLabel(), QStringLiteral("16:9"));
    panel->m_nAspectRatio = 3;
    panel->ResizePlay();
    // Choice 3 is square: 360 × 360, with (800 - 360) / 2 = 220 on each side.
    EXPECT_EQ(pnPlay->geometry(), QRect(220, 0, 360, 360));
    panel->m_nAspectRatio = -1;
    // A custom frame with a zero width has no usable ratio, so the layout falls back to 16:9 and
    // the 640 × 360 picture.
    panel->m_szCustomFrame = QSize(0, 720);
    panel->ResizePlay();
    EXPECT_EQ(panel->AspectLabel(), QStringLiteral("16:9"));
    EXPECT_EQ(panel->m_nAspectRatio, -1); // the project's aspect is not changed by laying out
    EXPECT_EQ(pnPlay->geometry(), QRect(80, 0, 640, 360));
}

TEST_F(Panel, FullScreenAndBack) {
    const QRect before = host.geometry();
    panel->btnFullScreenClick();
    EXPECT_TRUE(panel->IsMaxPlayer());
    EXPECT_FALSE(panel->pnPlayOption()->btnRestoreFullScreen->isHidden());
    EXPECT_TRUE(panel->pnPlayOption()->btnFullScreen->isHidden());
    EXPECT_TRUE(panel->frmPlayBar()->isHidden());
    ASSERT_TRUE(host.windowHandle());
    EXPECT_TRUE(host.windowHandle()->flags() & Qt::WindowStaysOnTopHint) << "full screen stays on top";
    panel->btnFullScreenClick(); // a second switch does nothing
    EXPECT_TRUE(panel->IsMaxPlayer());
    panel->btnRestoreFullScreenClick();
    EXPECT_FALSE(panel->IsMaxPlayer());
    // The geometry is compared after two full-screen clicks: had the second one stored the
    // full-screen geometry as the one to return to, the host would come back at the wrong size.
    EXPECT_EQ(host.geometry(), before);
    EXPECT_FALSE(host.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(panel->pnPlayOption()->btnFullScreen->isHidden());
    EXPECT_FALSE(panel->frmPlayBar()->isHidden());
}

TEST_F(Panel, TheVolumeReachesTheEngineAndSurvivesANewVirtualVideo) {
    TfrmVolume* vol = panel->frmVolume();
    QList<double> applied;
    // The wrapper notes each volume and hands it on to the original function, so the engine still
    // receives it.
    auto real = vol->applyVolume;
    vol->applyVolume = [&](double v) {
        applied.append(v);
        real(v);
    };
    vol->SetPosition(37);
    ASSERT_FALSE(applied.isEmpty());
    // The slider's 0 to 100 becomes a factor from 0 to 1, so 37 arrives as 0.37.
    EXPECT_DOUBLE_EQ(applied.last(), 0.37);
    vol->btnVolumeSlipMouseDown(vol->thumbRect().top() + 10);
    vol->btnVolumeSlipMouseMove(-500); // past the top: the maximum
    vol->btnVolumeSlipMouseUp();
    EXPECT_EQ(vol->Position(), 100);
    // The track is vertical with the loudest end on top, so its lower end is 0.
    vol->imgVolumeBKMouseDown(vol->track().top + vol->track().height); // the bottom end
    EXPECT_EQ(vol->Position(), 0);
    vol->SetPosition(40);
    ASSERT_TRUE(bridge.CreateVirualVideo(pnPlay, 16.0f / 9.0f));
    // Values noted so far are dropped, so the one checked below comes from handing the volume to
    // the new virtual video.
    applied.clear();
    panel->ApplyVolumeToEngine();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_DOUBLE_EQ(applied.last(), 0.4); // the user's volume, not 100
}

TEST_F(Panel, DraggingAKeyframedPictureMovesItsBaseRectangle) {
    // Two equal keyframes around the play-head: the picture shows at half size, 0.1 to the right.
    const int64_t r = g_nSeekTime - pip->VideoItemInfo().nStartTimeLine;
    ASSERT_GT(r, 0);
    ASSERT_LT(r, pip->Duration());
    // With r at 1 s of a 2 s clip, the keyframes stand at 0.5 s and 1.5 s. As they are equal, the
    // picture in between is constant and the expected rectangle doesn't depend on how values are
    // interpolated.
    addKeyFrame(r / 2, 5000, 0.1, 0.0);
    addKeyFrame(r + (pip->Duration() - r) / 2, 5000, 0.1, 0.0);
    panel->ShowPictureInVideoUpLayer(pip, g_nSeekTime);
    g_SelectVideoTimeLineItem = pip;
    ASSERT_TRUE(panel->IsOverlayVisible());
    // Half of the base width 0.5 is 0.25, centred at 0.5 + 0.1 = 0.6, so 0.475 to 0.725.
    // Vertically there is no offset: 0.5 ± 0.125.
    EXPECT_TRUE(near(up->spImage()->rcPos(), SLIDE_RECT{0.475f, 0.375f, 0.725f, 0.625f}));
    const size_t steps = view.editor().g_ListAction.size();
    dragFrame(QPoint(64, 0)); // a tenth of the player to the right
    // The base rectangle moves by the same tenth and keeps its size; the keyframes stay.
    const SLIDE_RECT want{0.35f, 0.25f, 0.85f, 0.75f};
    EXPECT_TRUE(near(pip->rcMediaPos(), want));
    EXPECT_TRUE(near(engineRect(), want));
    EXPECT_TRUE(engineFollowsRows());
    EXPECT_EQ(pip->m_KeyMainDataList[0]->KeyFrameScale, 5000);
    EXPECT_DOUBLE_EQ(pip->m_KeyMainDataList[0]->fKeyFrameLeft, 0.1);
    EXPECT_EQ(view.editor().g_ListAction.size(), steps + 1);
}

TEST_F(Panel, AFailedPlayIsReportedToUsageTrackingAndChangesNothing) {
    QStringList events;
    TrackingSetLogSink([&](const std::string& line) { events.append(QString::fromStdString(line)); });
    DCreateInstance("test", "1", "1.0", "", "", 0, "en", "", 0, "", 0);
    // The engine's virtual video goes away behind the bridge: the engine refuses to play.
    ASSERT_EQ(rdVEVirtualVideoDestory(bridge.VirtualVideo()), 1);
    QSignalSpy failed(&panel->transport(), &PreviewTransport::playFailed);
    // Read before the click, because the failed attempt may change the status, and the message
    // differs between starting and continuing.
    const bool continuing = panel->transport().PlayStatus() == eb::PLAY_STATUS_PAUSE;
    panel->pnPlayOption()->btnPlay->click();
    // Tracking is closed while the sink is still set, so a line written on closing would reach the
    // list too. The sink refers to that local list and is taken away before it goes.
    DDestroyInstance(0);
    TrackingSetLogSink(nullptr);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_NE(panel->transport().PlayStatus(), eb::PLAY_STATUS_PLAYING);
    EXPECT_FALSE(panel->pnPlayOption()->btnPlay->isHidden());
    EXPECT_TRUE(panel->pnPlayOption()->btnPause->isHidden());
    const QString text = PlayFailureText(continuing, bridge.LastPlayResult());
    EXPECT_NE(bridge.LastPlayResult(), 1);
    EXPECT_TRUE(text.startsWith(continuing ? QStringLiteral("rdVEPreviewConintue 失败，返回值:")
                                           : QStringLiteral("rdVEPreview 失败，返回值:")));
    ASSERT_FALSE(events.isEmpty());
    const QString want = QStringLiteral("task ") + QString::fromUtf8(PlayFailedTask) + " " + text;
    // The comparison looks at the end of a line, so whatever the log puts before the task doesn't
    // matter.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const QString& e) { return e.endsWith(want); }))
        << events.join('\n').toStdString();
}

TEST_F(Panel, NothingOnTheControlBarLiesOverThePlayButtons) {
    TPlayOptionBar* bar = panel->pnPlayOption();
    const QWidget* aspect[] = {bar->lblAspectRatioTip, bar->lblAspectRatio, bar->imgAspectRatio,
                               bar->btnSelectAspect};
    bar->lblAspectRatioTip->setText(QStringLiteral("Aspect ratio:"));
    bar->lblAspectRatio->setText(QStringLiteral("16:9"));
    struct Width {
        int width;
        bool tipShown, selectorShown, buttonShown;
    };
    // As the bar narrows, parts give way in a fixed order: first the caption, then the selector,
    // and at last its button. The positions on the right are counted from the bar's edge, so at
    // 960 the full-screen button ends at 940, the volume button at 900 and the selector 20 px
    // before the volume button.
    for (const Width& w :
         {Width{960, true, true, true}, Width{700, true, true, true}, Width{480, false, true, true},
          Width{410, false, false, true}, Width{300, false, false, false}}) {
        SCOPED_TRACE(w.width);
        bar->resize(w.width, 60);
        bar->RepostPalyerBtn(false);
        // The area from the play button to the stop button, which the aspect controls must keep
        // clear of.
        const QRect busy = bar->btnPlay->geometry().united(bar->btnStop->geometry());
        EXPECT_EQ(bar->btnPlay->x() + bar->btnPlay->width() / 2, w.width / 2);
        EXPECT_EQ(bar->btnFullScreen->x() + bar->btnFullScreen->width(), w.width - 20);
        EXPECT_EQ(bar->btnVolume->x() + bar->btnVolume->width(), w.width - 60);
        EXPECT_EQ(bar->btnSelectAspect->x() + bar->btnSelectAspect->width(), bar->btnVolume->x() - 20);
        EXPECT_EQ(bar->imgAspectRatio->x() + bar->imgAspectRatio->width(), bar->btnVolume->x() - 20);
        EXPECT_EQ(bar->lblAspectRatio->x(), bar->imgAspectRatio->x() + 5);
        EXPECT_EQ(!bar->lblAspectRatioTip->isHidden(), w.tipShown);
        EXPECT_EQ(!bar->lblAspectRatio->isHidden(), w.selectorShown);
        EXPECT_EQ(!bar->imgAspectRatio->isHidden(), w.selectorShown);
        EXPECT_EQ(!bar->btnSelectAspect->isHidden(), w.buttonShown);
        for (const QWidget* c : aspect) {
            // A hidden control may keep a position under the buttons, so overlap counts just for
            // those shown.
            if (!c->isHidden()) {
                EXPECT_FALSE(c->geometry().intersects(busy)) << c->objectName().toStdString();
            }
        }
    }
    // With the height it asks for, a bar too narrow for the caption beside the buttons shows the
    // caption and selector on a second row, right-aligned under the full-screen button; a wide
    // bar and full screen ask for one row.
    EXPECT_EQ(bar->WantedHeight(960, false), 60);
    EXPECT_EQ(bar->WantedHeight(440, true), 60);
    for (const int width : {440, 410, 300}) {
        SCOPED_TRACE(width);
        ASSERT_GT(bar->WantedHeight(width, false), 60);
        bar->resize(width, bar->WantedHeight(width, false));
        bar->RepostPalyerBtn(false);
        const QRect busy = bar->btnPlay->geometry().united(bar->btnStop->geometry());
        // The buttons are centred in the first 60 px, not in the taller bar, so they don't jump
        // when the second row appears.
        EXPECT_EQ(bar->btnPlay->y(), (60 - bar->btnPlay->height()) / 2)
            << "the transport row stays where it was";
        EXPECT_EQ(bar->imgAspectRatio->geometry().right(), bar->btnFullScreen->geometry().right());
        EXPECT_GE(bar->imgAspectRatio->y(), busy.bottom());
        for (const QWidget* c : aspect) {
            EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
            EXPECT_TRUE(bar->rect().contains(c->geometry())) << c->objectName().toStdString();
            EXPECT_FALSE(c->geometry().intersects(busy)) << c->objectName().toStdString();
        }
        EXPECT_LE(bar->lblAspectRatioTip->geometry().right(), bar->lblAspectRatio->x());
    }
    bar->resize(960, 60);
    bar->RepostPalyerBtn(true); // full screen offers no aspect selector
    for (const QWidget* c : aspect)
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    bar->RepostPalyerBtn(false);
    QSignalSpy asked(bar, &TPlayOptionBar::aspectMenuRequested);
    bar->btnSelectAspect->click();
    EXPECT_EQ(asked.count(), 1);
}

namespace {
// The edit panel's side as the player sees it: what is open and what the player told it.
class EditPanelHost : public TimelineHost {
public:
    // The defaults describe an open edit panel that isn't on its keyframe tab; a test changes them
    // to put the player in another situation.
    bool editing = true;
    int editType = 0;
    bool keyFrameTab = false;
    QList<bool> closed;        // CloseEdit's bSaveChange, per call
    QList<bool> pictureEdited; // PictureEditedOnPlayer's bDone, per call
    int keyFrameEdited = 0;
    bool IsInEditStatus() override { return editing; }
    int EditType() override { return editType; }
    bool IsKeyFrameTabShown() override { return keyFrameTab; }
    void CloseEdit(bool bSaveChange) override {
        closed.append(bSaveChange);
        // Closing has to be visible to later IsInEditStatus calls, as it would be with a real
        // panel.
        editing = false;
    }
    void OpenEditPanel(TImageVideo*) override { editing = true; }
    void KeyFrameEditedOnPlayer(TImageVideo*) override { ++keyFrameEdited; }
    void PictureEditedOnPlayer(TImageVideo*, bool bDone) override { pictureEdited.append(bDone); }
};

// The edit panel is installed after the project is built, so the set-up runs without it. It must
// be removed in TearDown: editHost belongs to this class and is destroyed before the base
// destructor takes the player panel down, which would otherwise find a pointer to a dead object.
class PanelWithEditing : public Panel {
protected:
    void SetUp() override {
        Panel::SetUp();
        TimelineHost::setInstance(&editHost);
    }
    void TearDown() override { TimelineHost::setInstance(nullptr); }
    EditPanelHost editHost;
};
} // namespace

TEST_F(PanelWithEditing, WithTheEditPanelOpenADragPlacesThePictureForThePanelWithoutAnUndoStep) {
    panel->ShowPictureInVideoUpLayer(pip, g_nSeekTime);
    g_SelectVideoTimeLineItem = pip;
    const size_t steps = view.editor().g_ListAction.size();
    dragFrame(QPoint(40, 20));
    EXPECT_TRUE(near(pip->rcMediaPos(), SLIDE_RECT{200 / 640.0f, 110 / 360.0f, 520 / 640.0f, 290 / 360.0f}));
    ASSERT_FALSE(editHost.pictureEdited.isEmpty());
    EXPECT_TRUE(editHost.pictureEdited.last());          // the end of the gesture: the panel takes the scale
    EXPECT_EQ(view.editor().g_ListAction.size(), steps); // the panel keeps its own undo step
    panel->MoveSelectVideoItemPos(0x27);
    // The same key press makes an undo step when no edit panel is open; here the count must stay
    // as it was.
    EXPECT_EQ(view.editor().g_ListAction.size(), steps);
    EXPECT_EQ(editHost.keyFrameEdited, 0);
}

TEST_F(PanelWithEditing, OnTheKeyFrameTabADragAndATurnEditTheSelectedKeyFrame) {
    const int64_t r = g_nSeekTime - pip->VideoItemInfo().nStartTimeLine;
    addKeyFrame(r / 2, 10000, 0.0, 0.0);
    addKeyFrame(r + (pip->Duration() - r) / 2, 10000, 0.0, 0.0);
    // The drag is expected to change keyframe 0, at 0.5 s, although the play-head stands at 1 s
    // between the two.
    pip->ManageKeyFrameData(0);
    editHost.keyFrameTab = true;
    panel->ShowPictureInVideoUpLayer(pip, g_nSeekTime);
    g_SelectVideoTimeLineItem = pip;
    dragFrame(QPoint(64, 0));
    // The editor writes a new list for each change: the keyframe is looked up afresh each time.
    const KEYFRAME_DATA* k = pip->m_KeyMainDataList[0];
    EXPECT_EQ(k->KeyFrameScale, 10000);
    // 64 px of 640 is an offset of 0.1; the tolerance of 0.003 allows about two pixels of
    // rounding.
    EXPECT_NEAR(k->fKeyFrameLeft, 0.1, 0.003);
    EXPECT_NEAR(k->fKeyFrameTop, 0.0, 0.003);
    EXPECT_TRUE(near(pip->rcMediaPos(), SLIDE_RECT{0.25f, 0.25f, 0.75f, 0.75f})); // the base stays
    EXPECT_GE(editHost.keyFrameEdited, 1);
    const int before = editHost.keyFrameEdited;
    const QPoint h = up->imgHand()->geometry().center();
    up->imgHandMouseDown(h);
    up->imgHandMouseMove(h + QPoint(100, -20));
    up->imgHandMouseUp();
    k = pip->m_KeyMainDataList[0];
    EXPECT_NE(k->FrameParam.angle, 0); // the keyframe turned, not the item
    EXPECT_EQ(pip->VideoEditInfo()->nAngle, 0);
    EXPECT_GT(editHost.keyFrameEdited, before);
}

TEST_F(PanelWithEditing, APressOnNoItemClosesThePanelKeepingItsEditsAndTextEditingNotesThePress) {
    g_SelectVideoTimeLineItem = pip;
    pip->SetSelected(true);
    g_nSeekTime = g_nTotalTime + S; // past every item: nothing lies under the press
    clickPicture(QPoint(100, 100));
    EXPECT_EQ(editHost.closed, QList<bool>{true});
    EXPECT_EQ(g_SelectVideoTimeLineItem, nullptr);
    EXPECT_FALSE(pip->Selected());

    bridge.SeekToTime(true, S);
    // The press before closed the panel and cleared this flag, so it is set again for the second
    // half.
    editHost.editing = true;
    editHost.editType = 4; // text editing
    clickPicture(QPoint(320, 180));
    EXPECT_EQ(g_SelectVideoTimeLineItem, pip);
    // While a text is edited the press still selects the item, but the panel keeps the point in
    // the player's coordinates instead of starting a drag of the frame.
    EXPECT_TRUE(panel->IsPlayMouseDown());
    EXPECT_EQ(panel->PlayMouseDownPoint(), QPoint(320, 180));
    EXPECT_TRUE(up->spImage()->isHidden()); // no frame over a text being edited
    EXPECT_FALSE(up->spImage()->bMouseDown());
}

} // namespace PlayerPanelTest_cpp
