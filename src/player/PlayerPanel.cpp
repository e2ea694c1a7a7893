/*
 * Ties the player picture, its control bar, the editing overlay and full screen to the preview
 * engines and the timeline. Button, thumb and menu actions go to the transport, which reports
 * progress and status back through signals and callbacks that redraw the bar. Clicks on the
 * picture arrive through an event filter, are turned into a selection by the hit test and may go
 * on as a drag of the overlay's frame. The selection, play-head time and project length are
 * globals shared with the timeline. SetPlayer and SetTimeline supply the picture widgets and the
 * timeline view after construction, so code using them allows for null.
 */
#include "player/PlayerPanel.h"

#include "core/DpiScale.h"
#include "core/FrameSnap.h"
#include "core/Log.h"
#include "core/TimeText.h"
#include "engine/InContextPreview.h"
#include "engine/SinglePreview.h"
#include "player/PlayBarFrm.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerHitTest.h"
#include "player/PlayerUpLayerFrm.h"
#include "player/ShapeEx.h"
#include "player/VolumeFrm.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace vp {

using eb::PLAY_STATUS_PAUSE;
using eb::PLAY_STATUS_PLAYING;
using eb::PLAY_STATUS_STOP;

namespace {
// Scales a layout length by the DPI factor: 60 becomes 90 at a factor of 1.5.
int s(int n) {
    return static_cast<int>(RoundHalfToEven(n * g_fDPI));
}
// Times here are in microseconds while the formatter takes milliseconds. The integer division
// drops the rest, so 1999 shows as 1 ms.
QString timeText(int64_t us) {
    return FormatTimeMsHMSCenti(us / 1000);
}
} // namespace

// Decides whether the frame may lie over the picture for S at nSeekTime. It takes its state as
// arguments, so the caller must pass current values. The null test on S has to come first because
// the later steps read from it.
bool OverlayApplies(const TImageVideo* S, int64_t nSeekTime, bool bPlaying, bool bMaxPlayer, bool bEditing,
                    int nEditType, bool bMessageBox) {
    if (bPlaying || bMaxPlayer || !S)
        return false;
    if (S->MaterialType() == Material_TYPE_TRANS || S->MaterialType() == Material_TYPE_SCALE)
        return false;
    const PTimeLineItem row = S->TimeLineItem();
    if (!row || !row->bUse)
        return false;
    if (row->nType != Material_TYPE_VIDEO && row->nType != Material_TYPE_PICTUREINVIDEO &&
        row->nType != Material_TYPE_ANIMATION)
        return false;
    // Only edit types 1 and 2 rule the frame out; type 4, which ShowPictureInVideoUpLayer treats
    // as text editing, passes.
    if (bEditing && (nEditType == 1 || nEditType == 2))
        return false;
    const TVideoItem& v = S->VideoItemInfo();
    // Both ends belong to the span: for an item from 2000000 to 5000000 the frame is still allowed
    // at exactly 5000000.
    if (nSeekTime < v.nStartTimeLine || nSeekTime > v.nEndTimeLine)
        return false;
    // The item must also have media in the current composition; a missing composition counts as
    // no.
    return !bMessageBox && tl::composition() && tl::composition()->HasMedia(S);
}

// The widgets are made first, because the callbacks and the RepostPalyerBtn call further down use
// them. The lambdas capture this, so whatever holds them depends on the panel being alive; the
// destructor clears the set handed to the bridge.
TPlayerPanel::TPlayerPanel(QWidget* pnPlayCtrl, eb::EngineBridge& bridge, QObject* parent)
    : QObject(parent), m_pnPlayCtrl(pnPlayCtrl), m_bridge(bridge), m_transport(bridge) {
    m_bar = new TPlayOptionBar(pnPlayCtrl);
    m_bar->resize(pnPlayCtrl->width(), s(60));
    m_frmPlayBar = new TfrmPlayBar(m_bar);
    m_upLayer = new TfrmPlayerUpLayer(pnPlayCtrl);
    m_frmVolume = new TfrmVolume(pnPlayCtrl->window());
    // Both preview engines follow the one slider.
    m_frmVolume->applyVolume = [this](double v) { m_bridge.SetPreviewVolume(v); };
    // Two seconds between checks of whether the pointer has left the full-screen bar.
    m_timerMaxPlayer.setInterval(2000);
    connect(&m_timerMaxPlayer, &QTimer::timeout, this, &TPlayerPanel::TimerMaxPlayerTimer);
    m_bar->lblCurrentTime->setText(timeText(0));
    m_bar->lblTotalTime->setText(timeText(0));

    // Transport ↔ panel.
    m_transport.closeOverlay = [this] { ClosePictureInVideoUpLayer(); };
    m_transport.showOverlayIfInItem = [this] { IsShowSelectedVideoUpLayer(); };
    m_transport.isOverlayVisible = [this] { return IsOverlayVisible(); };
    m_transport.showPlayBar = [this](bool show) { show ? ShowPlayBar() : ClosePlayBar(); };
    connect(&m_transport, &PreviewTransport::progressChanged, this,
            [this](qint64 t) { SetbtnPlaySlipPos(t); });
    connect(&m_transport, &PreviewTransport::playStatusChanged, this, &TPlayerPanel::showPlayState);
    // The total time shown follows every change of the project's length (a subtitle inserted past
    // the end, an import), not only the next move of the play head.
    connect(&m_bridge, &eb::EngineBridge::totalTimeChanged, this, [this] { SetbtnPlaySlipPos(g_nSeekTime); });

    // The timeline's calls into the player.
    m_bridge.player.showOverlay = [this](TImageVideo* item, int64_t t) {
        ShowPictureInVideoUpLayer(item, t);
    };
    m_bridge.player.closeOverlay = [this] { ClosePictureInVideoUpLayer(); };
    m_bridge.player.refreshOverlay = [this] { RefreshPictureInVideoUpLayer(); };
    m_bridge.player.overlayVisible = [this] { return IsOverlayVisible(); };
    m_bridge.player.playerMaximised = [this] { return m_bMaxPlayer; };
    m_bridge.player.setPlaySlipPos = [this](int64_t t) { SetbtnPlaySlipPos(t); };
    m_bridge.player.timerSeekMain = [this] { m_transport.TimerSeekMainTimer(); };
    m_bridge.player.seekWhileDragging = [this] { m_transport.SeekWhileDragging(); };
    // Follows a changed selection only while a frame is already showing, so a selection made on
    // the timeline does not open one by itself.
    m_bridge.player.followSelection = [this] {
        if (!IsOverlayVisible())
            return;
        if (g_SelectVideoTimeLineItem)
            IsShowSelectedVideoUpLayer();
        else
            ClosePictureInVideoUpLayer();
    };

    // Buttons.
    connect(m_bar->btnPlay, &QAbstractButton::clicked, &m_transport, &PreviewTransport::btnPlayClick);
    connect(m_bar->btnPause, &QAbstractButton::clicked, &m_transport, &PreviewTransport::btnPauseClick);
    connect(m_bar->btnStop, &QAbstractButton::clicked, &m_transport, &PreviewTransport::btnStopClick);
    connect(m_bar->btnFullScreen, &QAbstractButton::clicked, this, &TPlayerPanel::btnFullScreenClick);
    connect(m_bar->btnRestoreFullScreen, &QAbstractButton::clicked, this,
            &TPlayerPanel::btnRestoreFullScreenClick);
    connect(m_bar->btnVolume, &QAbstractButton::clicked, this, &TPlayerPanel::btnVolumeClick);
    connect(m_bar, &TPlayOptionBar::barPressed, this, &TPlayerPanel::pnPlayOptionMouseDown);
    connect(m_bar->imgPlaybarBottom, &BarPart::pressed, this, &TPlayerPanel::imgPlaybarBottomMouseDown);
    connect(m_bar->imgPlayBarTop, &BarPart::pressed, this, &TPlayerPanel::imgPlaybarBottomMouseDown);

    // The thumb drag: on the floating play head, and in full screen on the bar's own thumb.
    for (TfrmPlayBar* thumb : {m_frmPlayBar, m_bar->btnPlaySlip}) {
        connect(thumb, &TfrmPlayBar::thumbPressed, this, [this](QPoint p) {
            // The grip point inside the thumb is stored only when the transport accepts the drag;
            // the moves below subtract it so the thumb keeps its place under the pointer.
            if (m_transport.BeginThumbDrag())
                m_MouseDownX = p.x();
        });
        connect(thumb, &TfrmPlayBar::thumbMoved, this, [this, thumb](QPoint p) {
            if (!m_transport.IsThumbDragging())
                return;
            const int left = DragThumbLeft(p.x(), m_MouseDownX, thumb->x(), trackLeft(), m_bar->trackWidth(),
                                           thumb->width());
            // A thumb that would not move causes no seek, which also covers pushing on against the
            // end of the track.
            if (left == thumb->x())
                return;
            // The fill ends at the thumb's centre, measured from the start of the track. With the
            // thumb at 110, 20 wide, and the track at 20, the fill is 110 + 10 - 20 = 100.
            const int fill = left + thumb->width() / 2 - trackLeft();
            m_transport.ThumbDragTo(fill, m_bar->trackWidth());
        });
        connect(thumb, &TfrmPlayBar::thumbReleased, this, [this](QPoint) { m_transport.EndThumbDrag(); });
    }

    // The overlay hands presses on its empty parts to the picture.
    connect(m_upLayer, &TfrmPlayerUpLayer::pressedThrough, this,
            [this](QPoint p, Qt::MouseButton b) { pnPlay1MouseDown(p, b, QCursor::pos()); });
    connect(m_upLayer, &TfrmPlayerUpLayer::releasedThrough, this, [this](QPoint) { pnPlay1MouseUp(); });
    connect(m_upLayer, &TfrmPlayerUpLayer::doubleClickedThrough, this, [this](QPoint) { pnPlay1DblClick(); });
    connect(m_upLayer, &TfrmPlayerUpLayer::itemEdited, this, [this](TImageVideo* item) {
        // An edit made on the frame shows in three places: the item's own drawing, the timeline
        // view and the still picture. The project is marked changed last.
        item->ReDraw();
        if (m_view)
            m_view->viewport()->update();
        redrawStillPicture();
        TimelineHost::instance()->SetProjectChanged();
    });
    createViewMenu();
    RepostPalyerBtn();
    // In full screen the control bar comes back when the pointer reaches the bottom of the panel.
    m_pnPlayCtrl->installEventFilter(this);
    // Without tracking, Qt reports pointer moves only while a button is held, and the hidden
    // full-screen bar could not be called back by just moving the mouse.
    m_pnPlayCtrl->setMouseTracking(true);
    // Back from minimised, the paused picture and the overlay are drawn again.
    m_pnPlayCtrl->window()->installEventFilter(this);
}

void TPlayerPanel::ApplicationEvents1Restore() {
    m_transport.RefreshPlayerWhenPause();
    RefreshPictureInVideoUpLayer();
}

TPlayerPanel::~TPlayerPanel() {
    // The bridge's callbacks capture this, so they are emptied before the panel goes; a later call
    // from the timeline would otherwise reach a destroyed object.
    m_bridge.player = {};
    // The volume window was created on the top-level window, not on the control panel, so it is
    // deleted here explicitly.
    delete m_frmVolume;
}

// May be called again with other widgets: the filter leaves the old picture before the new one
// gets it. Null is accepted for either, and the layout then skips that widget.
void TPlayerPanel::SetPlayer(QWidget* pnPlay, QWidget* pnPlaySingle) {
    if (m_pnPlay)
        m_pnPlay->removeEventFilter(this);
    m_pnPlay = pnPlay;
    m_pnPlaySingle = pnPlaySingle;
    if (m_pnPlay) {
        m_pnPlay->installEventFilter(this);
        m_pnPlay->setMouseTracking(true);
    }
    ResizePlay();
}

// A null view detaches the overlay's editor. The play-head callback reads m_view when it runs, not
// when it is set, so it follows a later change of view.
void TPlayerPanel::SetTimeline(TTimelineView* view) {
    m_view = view;
    m_upLayer->editor = view ? &view->editor() : nullptr;
    m_transport.setTimelinePlayHead = [this](int64_t t) {
        if (m_view)
            m_view->SetBtnSlipPos(t, true, true);
    };
    if (view)
        view->editor().onItemRestored = [this](TImageVideo* item) {
            // Undo and redo put a picture's place and angle back (the engine took them with the
            // rest of the record): the frame over the selected picture follows.
            if (item == g_SelectVideoTimeLineItem && IsOverlayVisible())
                ShowPictureInVideoUpLayer(item, g_nSeekTime);
        };
}

void TPlayerPanel::redrawStillPicture() {
    // A paused engine redraws on request; a stopped one only draws the frame it is sought to.
    if (!m_bridge.HasVirtualVideo() || m_transport.PlayStatus() == PLAY_STATUS_PLAYING)
        return;
    if (m_transport.PlayStatus() == PLAY_STATUS_PAUSE)
        m_transport.RefreshPlayerWhenPause();
    else
        m_bridge.PreviewSeek(g_nSeekTime);
}

// ------------------------------------------------------------------ sizing

int TPlayerPanel::trackLeft() const {
    return m_bar->imgPlaybarBottom->x();
}

// Fits the picture into the room left for the chosen aspect and moves what depends on it. In full
// screen the bar lies over the picture, so its height is not taken off: a 1080 high window gives
// 1078. Otherwise a 500 high panel with a 60 high bar gives 440. The bar is raised last to stay on
// top of the picture and the overlay.
void TPlayerPanel::ResizePlay() {
    QWidget* main = m_pnPlayCtrl->window();
    // A narrow bar takes a second row for the aspect selector; the picture gets what is left.
    const int barH = m_bMaxPlayer ? m_bar->height() : m_bar->WantedHeight(m_pnPlayCtrl->width(), false);
    const int W = m_bMaxPlayer ? main->width() : m_pnPlayCtrl->width();
    const int H = m_bMaxPlayer ? main->height() - 2 : m_pnPlayCtrl->height() - barH;
    const PlayerSize ps = PlayerSizeForAspect(m_nAspectRatio, m_szCustomFrame, W, H, m_strOriginalCaption);
    m_strAspectLabel = ps.label;
    m_bar->lblAspectRatio->setText(ps.label);
    const QPoint at = PlayerPosition(m_pnPlayCtrl->width(), H, QSize(ps.width, ps.height), m_bMaxPlayer);
    const QRect player(at, QSize(ps.width, ps.height));
    if (!m_bMaxPlayer) {
        // The bar gets its wanted height before RepostPalyerBtn compares the two, because that
        // method calls back here when they differ. If the new aspect label changed the wanted
        // height, one more pass runs with the label already in place, and then the heights agree.
        m_bar->setGeometry(0, m_pnPlayCtrl->height() - barH, m_pnPlayCtrl->width(), barH);
        RepostPalyerBtn();
    }
    if (m_pnPlay)
        m_pnPlay->setGeometry(player);
    if (m_pnPlaySingle)
        m_pnPlaySingle->setGeometry(player);
    // The overlay shares the picture's coordinates, so it takes the same rectangle, and the frame
    // is placed anew for the new size.
    if (IsOverlayVisible()) {
        m_upLayer->setGeometry(player);
        m_upLayer->raise();
        if (TImageVideo* S = g_SelectVideoTimeLineItem)
            ShowPictureInVideoUpLayer(S, g_nSeekTime);
    }
    // The track may have a new width, so the fill and the thumb are worked out again from the same
    // time.
    SetbtnPlaySlipPos(g_nSeekTime);
    m_bar->raise();
}

void TPlayerPanel::RepostPalyerBtn() {
    // The captions' widths (a language or aspect change) may ask for a second row, or no more:
    // the panel is laid out again for the bar's new height, which lays the bar out.
    if (!m_bMaxPlayer && m_bar->height() != m_bar->WantedHeight(m_pnPlayCtrl->width(), false)) {
        ResizePlay();
        return;
    }
    m_bar->RepostPalyerBtn(m_bMaxPlayer);
    SetbtnPlaySlipPos(g_nSeekTime);
}

// ------------------------------------------------------------------ progress bar and play head

void TPlayerPanel::SetMaterialPreviews(eb::SinglePreview* single, eb::InContextPreview* inContext) {
    // Connects the two material previews to the bar; either may be null. While the single player
    // drives, it owns the bar and the play buttons, and the project's values come back once it
    // turns inactive.
    m_single = single;
    m_inContext = inContext;
    if (single) {
        connect(single, &eb::SinglePreview::progressChanged, this,
                [this](qint64 pos, qint64 total) { ShowSingleProgress(pos, total); });
        connect(single, &eb::SinglePreview::statusChanged, this, [this](int st) {
            // A status from the single player counts only while it is in charge; otherwise it
            // would overwrite the buttons set from the main engine.
            if (m_bridge.SinglePlayerDrives())
                showPlayState(st);
        });
        connect(single, &eb::SinglePreview::activeChanged, this, [this](bool active) {
            if (!active) {
                showPlayState(m_bridge.PlayStatus());
                SetbtnPlaySlipPos(g_nSeekTime);
            }
        });
    }
    if (inContext)
        connect(inContext, &eb::InContextPreview::rangeChanged, this, [this](qint64, qint64) {
            // The bar's zero point and length depend on the tried range, so they are computed
            // again even though the play head itself has not moved.
            showPlayState(m_bridge.PlayStatus());
            SetbtnPlaySlipPos(g_nSeekTime);
        });
}

// Counterpart of SetbtnPlaySlipPos for the single player. The two test the same condition in
// opposite ways, so only one of them writes the bar at a time.
void TPlayerPanel::ShowSingleProgress(int64_t nPosition, int64_t nTotal) {
    if (!m_bridge.SinglePlayerDrives())
        return;
    const int fill = eb::SingleProgressFill(nPosition, nTotal, m_bar->trackWidth());
    m_bar->SetFill(fill);
    // A total of zero or less is answered with 0 before clamping, since std::clamp needs its lower
    // bound not to exceed the upper one.
    m_bar->lblCurrentTime->setText(timeText(nTotal > 0 ? std::clamp<int64_t>(nPosition, 0, nTotal) : 0));
    m_bar->lblTotalTime->setText(timeText(std::max<int64_t>(nTotal, 0)));
    m_bar->lblCurrentTime->adjustSize();
    m_bar->lblTotalTime->adjustSize();
    m_frmPlayBar->SetFloatPlaySlipPos(ThumbLeft(trackLeft(), fill, m_frmPlayBar->width()),
                                      m_bar->imgPlaybarBottom->y(), m_bar->imgPlaybarBottom->height());
}

// Swaps the main picture for the single player's or back. The frame belongs to the main picture,
// so it closes first when the single player comes up; ResizePlay then places whichever widget is
// showing.
void TPlayerPanel::ShowSinglePlayer(bool bSingle) {
    if (bSingle)
        ClosePictureInVideoUpLayer();
    if (m_pnPlay)
        m_pnPlay->setVisible(!bSingle);
    if (m_pnPlaySingle) {
        m_pnPlaySingle->setVisible(bSingle);
        if (bSingle)
            m_pnPlaySingle->raise();
    }
    ResizePlay();
}

// Only shows a time on the bar: fill, both labels and the floating thumb. It does not seek, so
// progress signals can call it without starting another seek.
void TPlayerPanel::SetbtnPlaySlipPos(int64_t nTime) {
    if (m_bridge.SinglePlayerDrives())
        return; // the bar shows the single player's material (ShowSingleProgress)
    int64_t nPos = nTime, nTotal = g_nTotalTime;
    if (m_inContext && m_inContext->IsActive()) {
        // The tried stretch: shown from its own start.
        nPos = nTime - m_inContext->StartTime();
        nTotal = m_inContext->EndTime() - m_inContext->StartTime();
    }
    const int fill = ProgressFill(nPos, nTotal, m_bar->trackWidth());
    m_bar->SetFill(fill);
    // A play head outside the shown range is held at its ends, so the label never runs below zero
    // or past the total.
    m_bar->lblCurrentTime->setText(timeText(nTotal > 0 ? std::clamp<int64_t>(nPos, 0, nTotal) : 0));
    m_bar->lblTotalTime->setText(timeText(std::max<int64_t>(nTotal, 0)));
    m_bar->lblCurrentTime->adjustSize();
    m_bar->lblTotalTime->adjustSize();
    m_frmPlayBar->SetFloatPlaySlipPos(ThumbLeft(trackLeft(), fill, m_frmPlayBar->width()),
                                      m_bar->imgPlaybarBottom->y(), m_bar->imgPlaybarBottom->height());
}

void TPlayerPanel::ShowPlayBar() {
    // isHidden tells whether the thumb itself was hidden, whereas isVisible would also be false
    // when just a parent is not on screen.
    if (!m_bMaxPlayer && m_frmPlayBar->isHidden()) {
        m_frmPlayBar->show();
        m_frmPlayBar->raise();
    }
}

void TPlayerPanel::ClosePlayBar() {
    // The floating play head stays on the bar while playing (it follows the progress); only full
    // screen, which shows the bar's own thumb, takes it away.
    if (m_bMaxPlayer)
        m_frmPlayBar->hide();
}

void TPlayerPanel::pnPlayOptionMouseDown(QPoint pos) {
    const QRect track = m_bar->imgPlaybarBottom->geometry();
    // A press on the bar beside the track part still seeks if PressOnTrack accepts it. The x is
    // made relative to the track, as the seek expects: 130 on the bar with the track at 20 becomes
    // 110.
    if (PressOnTrack(pos, track))
        imgPlaybarBottomMouseDown(pos.x() - track.x());
}

void TPlayerPanel::imgPlaybarBottomMouseDown(int x) {
    // For the project, a seek needs a built video and a length above zero. The single player has
    // its own material, so these conditions do not apply to it.
    if (!m_bridge.SinglePlayerDrives() && (!m_bridge.VirtualVideo() || g_nTotalTime <= 0))
        return;
    m_transport.SeekByTrack(x, m_bar->trackWidth());
}

// ------------------------------------------------------------------ full screen

void TPlayerPanel::btnFullScreenClick() {
    // The switch flag keeps both full-screen handlers from starting while one is at work, since
    // the geometry changes below can set off further events. Each early return leaves the flag as
    // it was.
    if (m_bMaxPlayer || m_bIsSwitchMaxPlayer)
        return;
    // m_bMaxPlayer is set before any geometry changes so that ResizePlay and RepostPalyerBtn
    // already take their full-screen branches.
    m_bMaxPlayer = m_bIsSwitchMaxPlayer = true;
    bool resume = false;
    if (m_transport.PlayStatus() == PLAY_STATUS_PLAYING) {
        // Playback pauses during the switch and starts again at the end, once the new layout
        // stands.
        m_transport.btnPauseClick();
        resume = true;
    } else {
        ClosePictureInVideoUpLayer();
    }
    m_frmPlayBar->hide();
    QWidget* main = m_pnPlayCtrl->window();
    // These three rectangles are what leaving full screen restores, so they have to be read before
    // anything is moved.
    m_rcOldPlay = m_pnPlayCtrl->geometry();
    m_rcOldPlayOption = m_bar->geometry();
    m_OldFormRect = main->geometry();
    // The monitor the window is on.
    QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const QRect target = screen ? screen->geometry() : QRect(0, 0, 1280, 720);
    m_pnPlayCtrl->raise();
    main->setGeometry(target);
    m_pnPlayCtrl->setGeometry(0, 0, main->width(), main->height());
    m_pnPlayCtrl->setStyleSheet(QStringLiteral("#pnPlayCtrl{background:black;}"));
    ResizePlay();
    // One row in full screen: the aspect selector is not offered there.
    const int barH = m_bar->WantedHeight(m_pnPlayCtrl->width(), true);
    // ResizePlay leaves the bar's geometry alone in full screen, so the bar is placed here along
    // the bottom edge.
    m_bar->setGeometry(0, m_pnPlayCtrl->height() - barH, m_pnPlayCtrl->width(), barH);
    m_bar->show();
    m_bar->raise();
    RepostPalyerBtn();
    m_bar->btnPlaySlip->show();
    // The full-screen window stays above docks and panels. Set on the native window: changing the
    // widget's flags would hide and re-create it.
    if (QWindow* handle = main->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, true);
    main->raise();
    main->activateWindow();
    m_bar->btnFullScreen->hide();
    m_bar->btnRestoreFullScreen->show();
    RepostPalyerBtn(); // the aspect selector is not offered in full screen
    popView_RestoreFullScreen->setEnabled(true);
    m_timerMaxPlayer.start();
    m_bridge.SetPreviewFullScreen(true);
    if (resume) {
        m_transport.btnPlayClick();
    } else {
        m_transport.RefreshPlayerWhenPause();
        ClosePictureInVideoUpLayer();
    }
    m_bIsSwitchMaxPlayer = false;
}

void TPlayerPanel::btnRestoreFullScreenClick() {
    if (m_bIsSwitchMaxPlayer || !m_bMaxPlayer)
        return;
    // Undoes btnFullScreenClick with the same pause and resume around the switch.
    m_bIsSwitchMaxPlayer = true;
    bool resume = false;
    if (m_transport.PlayStatus() == PLAY_STATUS_PLAYING) {
        m_transport.btnPauseClick();
        resume = true;
    }
    // The timer's handler does not check for full screen itself, so it must stop here or it could
    // hide the bar in the normal layout.
    m_timerMaxPlayer.stop();
    m_bMaxPlayer = false; // the main window's layout places the panels again on the resize below
    QWidget* main = m_pnPlayCtrl->window();
    if (QWindow* handle = main->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, false);
    main->setGeometry(m_OldFormRect);
    m_pnPlayCtrl->setStyleSheet(QStringLiteral("#pnPlayCtrl{background:#24201A;}"));
    m_pnPlayCtrl->setGeometry(m_rcOldPlay);
    m_bar->setGeometry(m_rcOldPlayOption);
    // The timer may have hidden the bar while in full screen.
    m_bar->show();
    m_bar->btnPlaySlip->hide();
    RepostPalyerBtn();
    ResizePlay();
    // Works only because m_bMaxPlayer is already false; in full screen the call does nothing.
    ShowPlayBar();
    m_bar->btnFullScreen->show();
    m_bar->btnRestoreFullScreen->hide();
    popView_RestoreFullScreen->setEnabled(false);
    m_bridge.SetPreviewFullScreen(false);
    if (resume)
        m_transport.btnPlayClick();
    else
        m_transport.RefreshPlayerWhenPause();
    m_bIsSwitchMaxPlayer = false;
}

// While the pointer is on or below the bar's top edge, the timer keeps running and checks again.
// Once it is above, the bar hides and the timer stops until pnPlay1MouseMove starts it again. Only
// the height is compared, not the horizontal position.
void TPlayerPanel::TimerMaxPlayerTimer() {
    const QPoint c = m_bar->mapFromGlobal(QCursor::pos());
    if (c.y() < 0) {
        m_timerMaxPlayer.stop();
        m_bar->hide();
        m_transport.RefreshPlayerWhenPause();
    }
}

void TPlayerPanel::pnPlay1MouseMove(QPoint global) {
    if (!m_bMaxPlayer)
        return;
    // Moves come from both the panel and the picture, so the position arrives in global
    // coordinates and is mapped to the panel here. With a 1080 high panel and a 60 high bar, the
    // bar returns below y 1020.
    const QPoint c = m_pnPlayCtrl->mapFromGlobal(global);
    if (c.y() > m_pnPlayCtrl->height() - m_bar->height()) {
        m_bar->show();
        m_bar->raise();
        m_timerMaxPlayer.start();
    }
}

// ------------------------------------------------------------------ overlay

bool TPlayerPanel::IsOverlayVisible() const {
    return m_upLayer->isVisible();
}

// Places the frame for item if the rules in OverlayApplies allow it. A refusal returns without
// closing a frame that is already up, so callers that want it gone must close it themselves.
void TPlayerPanel::ShowPictureInVideoUpLayer(TImageVideo* item, int64_t nSeekTime) {
    if (!m_pnPlay || !item)
        return;
    TimelineHost* host = TimelineHost::instance();
    if (!OverlayApplies(item, nSeekTime, m_transport.PlayStatus() == PLAY_STATUS_PLAYING, m_bMaxPlayer,
                        host->IsInEditStatus(), host->EditType(), host->IsMessageBoxOpen()))
        return;
    // The overlay covers exactly the picture, which lets player pixels serve as overlay
    // coordinates in continueDragOnFrame.
    m_upLayer->setGeometry(m_pnPlay->geometry());
    const bool textEditing = host->IsInEditStatus() && host->EditType() == 4;
    if (m_upLayer->ShowFor(item, nSeekTime, textEditing))
        m_upLayer->raise();
    m_bar->raise();
}

// Redraws the frame only when the play head is within the selected item. Outside it the overlay is
// left as it is, unlike IsShowSelectedVideoUpLayer, which closes it.
void TPlayerPanel::RefreshPictureInVideoUpLayer() {
    TImageVideo* S = g_SelectVideoTimeLineItem;
    if (!S || m_transport.PlayStatus() == PLAY_STATUS_PLAYING)
        return;
    if (S->VideoItemInfo().nStartTimeLine <= g_nSeekTime && g_nSeekTime <= S->VideoItemInfo().nEndTimeLine)
        ShowPictureInVideoUpLayer(S, g_nSeekTime);
}

void TPlayerPanel::IsShowSelectedVideoUpLayer() {
    TImageVideo* S = g_SelectVideoTimeLineItem;
    if (!S || !S->bUse())
        return;
    if (S->VideoItemInfo().nStartTimeLine <= g_nSeekTime && g_nSeekTime <= S->VideoItemInfo().nEndTimeLine &&
        !m_bMaxPlayer) {
        // An item without keyframes keeps its place over time, so a frame already on it needs no
        // work. With keyframes the place may differ at each time, and the frame is set again.
        if (IsOverlayVisible() && S->KeyFrameItemNum() <= 0 && m_upLayer->spImage()->EditImage() == S)
            return;
        ShowPictureInVideoUpLayer(S, g_nSeekTime);
    } else {
        ClosePictureInVideoUpLayer();
    }
}

void TPlayerPanel::ClosePictureInVideoUpLayer() {
    m_upLayer->ClosePictureInVideoUpLayer();
}

void TPlayerPanel::MoveSelectVideoItemPos(int nMovekey) {
    if (g_SelectVideoTimeLineItem && IsOverlayVisible())
        m_upLayer->MoveSpPosByHotKey(nMovekey);
}

// ------------------------------------------------------------------ clicks on the picture

void TPlayerPanel::selectFromPlayer(TImageVideo* hit, bool bUpdateToolBar) {
    // Makes hit the one selected item, or clears the selection when it is null. The former item is
    // unmarked before the global is replaced, because the global is what leads to it. The timeline
    // is repainted at the end so that it shows the final state.
    TimelineHost* host = TimelineHost::instance();
    if (m_view)
        m_view->editor().UnSelectedVideoTimeLineItem(nullptr);
    if (g_SelectVideoTimeLineItem)
        g_SelectVideoTimeLineItem->SetSelected(false);
    g_SelectVideoTimeLineItem = hit;
    if (hit) {
        hit->SetSelected(true);
        hit->ReDraw();
    }
    host->RefreshSorterView();
    if (bUpdateToolBar)
        host->SetOptionBtnStatus();
    if (m_view)
        m_view->viewport()->update();
}

void TPlayerPanel::continueDragOnFrame(QPoint ptInPlayer, QPoint global) {
    // A press that selected the item under it goes on as a drag of its frame.
    TShapeEx* sp = m_upLayer->spImage();
    if (!IsOverlayVisible() || sp->isHidden())
        return;
    // ptInPlayer can be read as an overlay position because both widgets have the same rectangle.
    // A point outside the frame starts no drag.
    const QPoint local = sp->mapFrom(m_upLayer, ptInPlayer);
    if (!sp->rect().contains(local))
        return;
    emit sp->shapeMouseDown();
    // The press went to another widget, and Qt would keep sending the following moves there.
    // Grabbing the mouse directs them to the frame, but only if it accepted the drag.
    if (sp->BeginDrag(local, global))
        sp->grabMouse();
}

// Handles a press as one of three cases: nothing hit, a new item or text hit, or the current
// selection hit again. It does nothing in full screen, while recording or without a picture
// widget.
void TPlayerPanel::pnPlay1MouseDown(QPoint pt, Qt::MouseButton button, QPoint global) {
    TimelineHost* host = TimelineHost::instance();
    if (m_bMaxPlayer || host->IsRecording() || !m_pnPlay)
        return;
    m_bIsPlayMouseDown = true;
    TImageVideo* S = g_SelectVideoTimeLineItem;
    // Read before the hit test, which overwrites the item's selected text index. Reading it
    // afterwards would make old and new always equal, and a click on another text of the same item
    // would go unnoticed. The -1 stands for no text item selected.
    const int oldText = S && S->MaterialType() == Material_TYPE_TEXT ? S->FSelectedTextIndex : -1;
    TImageVideo* hit = GetImageVideoByPlayerPt(g_ListItem, pt, m_pnPlay->size(), g_nSeekTime);
    if (!hit) {
        // A press on no item: the edit panel closes keeping its edits and nothing stays selected.
        host->CloseEdit(true);
        selectFromPlayer(nullptr, true);
        ClosePictureInVideoUpLayer();
    } else if (hit != S ||
               (hit->MaterialType() == Material_TYPE_TEXT && hit->FSelectedTextIndex != oldText)) {
        if (hit == S) {
            // Another text of the selected text item: chosen afresh, as a new item.
            host->CloseEdit(true);
            selectFromPlayer(nullptr, false);
            ClosePictureInVideoUpLayer();
        }
        selectFromPlayer(hit, true);
        // An edit panel that is still open is not opened a second time.
        if (!host->IsInEditStatus())
            host->OpenEditPanel(hit);
        ShowPictureInVideoUpLayer(hit, g_nSeekTime);
        if (m_bIsPlayMouseDown && IsOverlayVisible())
            m_upLayer->raise();
        // Other buttons select the item but do not start a drag.
        if (button == Qt::LeftButton)
            continueDragOnFrame(pt, global);
    } else {
        // The item was already selected: its edit panel opens if none is active, while a press
        // during an active edit that is playing stops the material instead.
        if (!host->IsInEditStatus())
            host->OpenEditPanel(hit);
        else if (m_transport.PlayStatus() == PLAY_STATUS_PLAYING)
            m_transport.StopMaterial(false, false);
        // A frame already on the item is kept, so the drag below goes on from its present place.
        if (!IsOverlayVisible())
            ShowPictureInVideoUpLayer(hit, g_nSeekTime);
        if (button == Qt::LeftButton)
            continueDragOnFrame(pt, global);
    }
    if (host->IsInEditStatus() && host->EditType() == 4) {
        // Text editing: the text window reads where the press went down.
        m_bIsPlayMouseDown = true;
        m_ptMouseDown = pt;
    }
}

void TPlayerPanel::pnPlay1MouseUp() {
    // Ends the press and cancels the frame's drag whether or not one was running.
    m_bIsPlayMouseDown = false;
    m_upLayer->CancelDragspImage();
}

void TPlayerPanel::pnPlay1DblClick() {
    if (TimelineHost::instance()->IsRecording())
        return;
    // Qt delivers a normal press before the double click, so pnPlay1MouseDown has already chosen
    // the item and may have opened its panel. This branch therefore acts only when no edit is
    // active.
    if (g_SelectVideoTimeLineItem && !m_bMaxPlayer && !TimelineHost::instance()->IsInEditStatus()) {
        m_upLayer->CancelDragspImage();
        TimelineHost::instance()->OpenEditPanel(g_SelectVideoTimeLineItem);
    } else if (m_bMaxPlayer) {
        btnRestoreFullScreenClick();
    }
}

// Watches the window, the control panel and the picture. It only looks on: the result comes from
// the base class, so the watched widgets still receive their events.
bool TPlayerPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pnPlayCtrl->window() && event->type() == QEvent::WindowStateChange) {
        const auto* e = static_cast<QWindowStateChangeEvent*>(event);
        // Both the old and the new state are compared, so only a real return from minimised
        // counts, not a change such as maximising.
        if ((e->oldState() & Qt::WindowMinimized) &&
            !(m_pnPlayCtrl->window()->windowState() & Qt::WindowMinimized))
            ApplicationEvents1Restore();
    }
    if (watched == m_pnPlayCtrl && event->type() == QEvent::MouseMove)
        pnPlay1MouseMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    if (watched == m_pnPlay) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // position() is relative to the picture, which is what the hit test expects, while the
            // drag of the frame also needs the global position.
            pnPlay1MouseDown(e->position().toPoint(), e->button(), e->globalPosition().toPoint());
            break;
        }
        case QEvent::MouseButtonRelease:
            pnPlay1MouseUp();
            break;
        case QEvent::MouseButtonDblClick:
            pnPlay1DblClick();
            break;
        case QEvent::MouseMove:
            pnPlay1MouseMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------------ volume

void TPlayerPanel::ApplyVolumeToEngine() {
    // Sends the slider's present position to the engines without moving it. The position is
    // divided by 100, so 50 becomes 0.5.
    if (m_frmVolume->applyVolume)
        m_frmVolume->applyVolume(m_frmVolume->Position() / 100.0);
}

void TPlayerPanel::btnVolumeClick() {
    m_frmVolume->btnVolumeClick(m_bar->btnVolume);
}

// ------------------------------------------------------------------ play state and View menu

void TPlayerPanel::showPlayState(int nStatus) {
    // Play and Pause take each other's place. Stop is switched on by playing and off by stopping;
    // a pause leaves it as it was, so a paused preview can still be stopped.
    const bool playing = nStatus == PLAY_STATUS_PLAYING;
    m_bar->btnPlay->setVisible(!playing);
    m_bar->btnPause->setVisible(playing);
    if (playing)
        m_bar->btnStop->setEnabled(true);
    else if (nStatus == PLAY_STATUS_STOP)
        m_bar->btnStop->setEnabled(false);
}

void TPlayerPanel::createViewMenu() {
    m_popView = new QMenu(m_pnPlayCtrl->window());
    m_popView->setObjectName(QStringLiteral("popView"));
    // Builds one menu entry and returns it, so popViewPopup can enable or disable it later. The
    // panel is the context of the connection, so Qt drops the handler when the panel is destroyed.
    auto add = [this](const char* name, const QString& text, auto fn) {
        QAction* a = m_popView->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    popView_Play = add("popView_Play", tr("Play/Pause"), [this] { m_transport.TogglePlay(); });
    popView_StopPlay = add("popView_StopPlay", tr("Stop"), [this] { m_transport.btnStopClick(); });
    m_popView->addSeparator();
    popView_FullScreen = add("popView_FullScreen", tr("Full screen"), [this] { btnFullScreenClick(); });
    popView_RestoreFullScreen = add("popView_RestoreFullScreen", tr("Exit full screen"), [this] {
        // Leaving full screen from the menu is refused while recording or editing, a check the
        // bar's own button does not make.
        if (m_bMaxPlayer && !TimelineHost::instance()->IsRecording() &&
            !TimelineHost::instance()->IsInEditStatus())
            btnRestoreFullScreenClick();
    });
    popView_RestoreFullScreen->setEnabled(false);
    m_popView->addSeparator();
    // The first argument is the direction, 1 for back and 0 for forward; the second is the step,
    // where 1000000 microseconds is one second.
    popView_BackFrame = add("popView_BackFrame", tr("Previous frame"),
                            [this] { m_transport.SetFastForward(1, kOneFrameStep); });
    popView_NextFrame =
        add("popView_NextFrame", tr("Next frame"), [this] { m_transport.SetFastForward(0, kOneFrameStep); });
    popView_BackSecond =
        add("popView_BackSecond", tr("Back one second"), [this] { m_transport.SetFastForward(1, 1000000); });
    popView_NextSecond = add("popView_NextSecond", tr("Forward one second"),
                             [this] { m_transport.SetFastForward(0, 1000000); });
    popView_PreEditPos =
        add("popView_PreEditPos", tr("Previous edit point"), [this] { m_transport.SearchPreEditPos(); });
    popView_NextEditPos =
        add("popView_NextEditPos", tr("Next edit point"), [this] { m_transport.SearchNextEditPos(); });
    m_popView->addSeparator();
    popView_SelectedHome = add("popView_SelectedHome", tr("Selected item start"), [this] {
        // The selection is read when the entry is triggered, not when the menu is built, and
        // nothing happens if there is none by then.
        if (TImageVideo* S = g_SelectVideoTimeLineItem)
            m_transport.JumpTo(S->VideoItemInfo().nStartTimeLine);
    });
    popView_SelectedEnd = add("popView_SelectedEnd", tr("Selected item end"), [this] {
        if (TImageVideo* S = g_SelectVideoTimeLineItem)
            m_transport.JumpTo(S->VideoItemInfo().nEndTimeLine);
    });
    popView_TimeLineHome =
        add("popView_TimeLineHome", tr("Timeline start"), [this] { m_transport.JumpTo(0); });
    popView_TimeLineEnd =
        add("popView_TimeLineEnd", tr("Timeline end"), [this] { m_transport.JumpTo(g_nTotalTime); });
    connect(m_popView, &QMenu::aboutToShow, this, &TPlayerPanel::popViewPopup);
}

void TPlayerPanel::popViewPopup() {
    // Entry states are worked out each time the menu is about to show, from the project length,
    // the selection and the play status.
    const bool has = g_nTotalTime > 0;
    for (QAction* a : {popView_Play, popView_BackFrame, popView_NextFrame, popView_BackSecond,
                       popView_NextSecond, popView_PreEditPos, popView_NextEditPos})
        a->setEnabled(has);
    // Available only while playing. When paused it is off, although the bar's Stop button keeps
    // its state then.
    popView_StopPlay->setEnabled(m_transport.PlayStatus() == PLAY_STATUS_PLAYING);
    popView_SelectedHome->setEnabled(g_SelectVideoTimeLineItem != nullptr);
    popView_SelectedEnd->setEnabled(g_SelectVideoTimeLineItem != nullptr);
    popView_TimeLineHome->setEnabled(has);
    popView_TimeLineEnd->setEnabled(has);
    popView_RestoreFullScreen->setEnabled(m_bMaxPlayer);
}

} // namespace vp
