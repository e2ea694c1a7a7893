#include "player/PreviewTransport.h"

#include "engine/InContextPreview.h"
#include "engine/SinglePreview.h"

#include "core/DpiScale.h"
#include "core/FrameSnap.h"
#include "core/Log.h"
#include "player/PlayerGeometry.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineRow.h"
#include "tracking/Tracking.h"

#include <algorithm>

namespace vp {

using eb::PLAY_STATUS_PAUSE;
using eb::PLAY_STATUS_PLAYING;
using eb::PLAY_STATUS_STOP;

PreviewTransport::PreviewTransport(eb::EngineBridge& bridge, QObject* parent)
    : QObject(parent), m_bridge(bridge) {
    m_timerSeekMain.setInterval(200);
    // While the thumb is dragged the preview follows every 40 ms with the pictures it has at hand,
    // as under a dragged timeline play head; the release seeks exactly (EndThumbDrag).
    m_timerSeek.setInterval(40);
    connect(&m_timerSeekMain, &QTimer::timeout, this, &PreviewTransport::TimerSeekMainTimer);
    connect(&m_timerSeek, &QTimer::timeout, this, &PreviewTransport::TimerSeekTimer);
    // The bridge's play timer and its seeks move the play-head; the preview plays at normal
    // speed, so the engine's time is the timeline's.
    connect(&m_bridge, &eb::EngineBridge::playHeadMoved, this, [this](qint64 t) {
        if (m_bridge.PlayStatus() == PLAY_STATUS_PLAYING)
            t = std::min<int64_t>(t, g_nTotalTime);
        emit progressChanged(t);
    });
    connect(&m_bridge, &eb::EngineBridge::playStatusChanged, this, &PreviewTransport::playStatusChanged);
}

bool PreviewTransport::editingText() const {
    TimelineHost* host = TimelineHost::instance();
    return host->IsInEditStatus() && host->EditType() == 4;
}

// ------------------------------------------------------------------ play, pause, stop

void PreviewTransport::PlayMaterial() {
    HVIRTUALVIDEO vv = m_bridge.VirtualVideo();
    if (!vv || g_nTotalTime <= 0 || m_bridge.PlayStatus() == PLAY_STATUS_PLAYING)
        return;
    if (beforePlay)
        beforePlay();
    if (closeOverlay)
        closeOverlay();
    if (showPlayBar)
        showPlayBar(false);
    const bool continuing = m_bridge.PlayStatus() == PLAY_STATUS_PAUSE;
    m_bridge.PlayMaterial();
    if (m_bridge.PlayStatus() != PLAY_STATUS_PLAYING) {
        const QString text = PlayFailureText(continuing, m_bridge.LastPlayResult());
        WriteLog(text);
        DTrackTask(DGetInstance(0), PlayFailedTask, text.toUtf8().constData());
        emit playFailed();
    }
}

void PreviewTransport::PauseMaterial(bool bShowVideoUpLayer, bool bResetSpeed) {
    HVIRTUALVIDEO vv = m_bridge.VirtualVideo();
    if (!vv || m_bridge.PlayStatus() != PLAY_STATUS_PLAYING)
        return;
    m_bridge.PauseMaterial(bShowVideoUpLayer, bResetSpeed); // g_nSeekTime = the engine's time
    g_nSeekTime = std::clamp<int64_t>(g_nSeekTime, 0, std::max<int64_t>(g_nTotalTime, 0));
    TimelineHost::instance()->SetKeyFrameBtnState(g_nSeekTime);
    emit progressChanged(g_nSeekTime);
    if (bShowVideoUpLayer) {
        if (showPlayBar)
            showPlayBar(true);
        if (showOverlayIfInItem)
            showOverlayIfInItem();
        if (isOverlayVisible && isOverlayVisible())
            m_bridge.RefreshPreview();
    }
}

void PreviewTransport::StopMaterial(bool bSeekFirstFrame, bool bShowUpPlayer) {
    if (!m_bridge.VirtualVideo())
        return;
    if (bSeekFirstFrame) {
        m_bridge.StopMaterial(); // state 0, play-head at 0
        emit progressChanged(0);
    } else {
        PauseMaterial(true, true);
    }
    TimelineHost* host = TimelineHost::instance();
    if (host->IsInEditStatus() && host->EditType() >= 0 && host->EditType() <= 4) {
        // The edit panel keeps a picture: the engine runs and pauses at once.
        const int64_t t = g_nSeekTime;
        m_bridge.PauseMaterial(true, true);
        m_bridge.SeekToTime(true, bSeekFirstFrame ? 0 : t);
        if (setTimelinePlayHead)
            setTimelinePlayHead(g_nSeekTime);
        emit progressChanged(g_nSeekTime);
    }
    if (bShowUpPlayer && showOverlayIfInItem)
        showOverlayIfInItem();
}

void PreviewTransport::btnPlayClick() {
    WriteLog(QStringLiteral("[TfrmMain.btnPlayClick]---play----"));
    if (m_bridge.SinglePlayerDrives())
        m_bridge.SinglePreviewObject()->PlaySingleMaterial();
    else
        PlayMaterial();
    m_timerSeekMain.stop();
}

void PreviewTransport::btnPauseClick() {
    if (m_bridge.SinglePlayerDrives())
        m_bridge.SinglePreviewObject()->PauseSingleMaterialPreview();
    else
        PauseMaterial(true, true);
}

void PreviewTransport::btnStopClick() {
    eb::InContextPreview* inContext = m_bridge.InContextObject();
    if (m_bridge.SinglePlayerDrives())
        m_bridge.SinglePreviewObject()->StopSingleMaterialPreview(true);
    else if (inContext && inContext->IsActive())
        inContext->StopInRange(); // back to the start of the tried stretch
    else
        StopMaterial(true, true);
}

void PreviewTransport::TogglePlay() {
    const bool playing = m_bridge.SinglePlayerDrives() ? m_bridge.IsSinglePreviewPlaying()
                                                       : m_bridge.PlayStatus() == PLAY_STATUS_PLAYING;
    if (playing)
        btnPauseClick();
    else
        btnPlayClick();
}

// ------------------------------------------------------------------ seeking

void PreviewTransport::afterSeek(int64_t t) {
    if (setTimelinePlayHead)
        setTimelinePlayHead(t);
    emit progressChanged(t);
}

void PreviewTransport::SeekToTime(int64_t nTime, bool bSeekToSlip) {
    if (!m_bridge.VirtualVideo())
        return;
    WriteLog(QStringLiteral("nTime == %1").arg(nTime));
    m_bridge.SeekToTime(bSeekToSlip, nTime); // kept inside the project
    WriteLog(QStringLiteral("g_nSeekTime == %1").arg(g_nSeekTime));
    afterSeek(g_nSeekTime);
}

int64_t PreviewTransport::ItemSeekTime(const TImageVideo* img) {
    if (!img)
        return 0;
    int64_t t = img->VideoItemInfo().nStartTimeLine;
    if (img->MaterialType() == Material_TYPE_TRANS && img->imgTransParent())
        t = img->imgTransParent()->VideoItemInfo().nEndTimeLine - img->Duration() / 2;
    else if (img->MaterialType() == Material_TYPE_SCALE && img->imgScaleParent())
        t = img->VideoItemInfo().nStartTimeLine + img->imgScaleParent()->VideoItemInfo().nStartTimeLine;
    return t;
}

void PreviewTransport::SeekToItem(TImageVideo* img, bool bSeekToSlip) {
    if (!img)
        return;
    const int64_t t =
        SnapToProjectFrame(std::clamp<int64_t>(ItemSeekTime(img), 0, std::max<int64_t>(g_nTotalTime, 0)),
                           std::max<int64_t>(g_nTotalTime, 0));
    g_nSeekTime = t;
    if (setTimelinePlayHead)
        setTimelinePlayHead(t);
    if (bSeekToSlip && m_bridge.VirtualVideo()) {
        // The player shows the picture of the play-head's time, the item's first.
        m_bridge.PreviewSeek(t);
        emit progressChanged(t);
    }
}

void PreviewTransport::SetFastForward(int nType, int64_t nSeekTime) {
    if (m_bSetFastForward || !m_bridge.VirtualVideo() || g_nTotalTime <= 0)
        return;
    m_bSetFastForward = true;
    if (m_bridge.PlayStatus() == PLAY_STATUS_PLAYING)
        PauseMaterial(true, true);
    // From the play-head (after a pause it is the engine's position).
    int64_t lo = 0, hi = 0;
    bool clampToItem = false;
    TimelineHost* host = TimelineHost::instance();
    if (TImageVideo* s = g_SelectVideoTimeLineItem; s && host->IsInEditStatus()) {
        lo = s->VideoItemInfo().nStartTimeLine;
        hi = s->VideoItemInfo().nEndTimeLine;
        if (s->MaterialType() == Material_TYPE_SCALE && s->imgScaleParent()) {
            const int64_t base = s->imgScaleParent()->VideoItemInfo().nStartTimeLine;
            lo += base, hi += base;
        }
        clampToItem = true;
    }
    // A step is whole frames of the project's grid (at least one), the same number either way.
    const int64_t t =
        SnapToProjectFrame(StepTime(g_nSeekTime, nType, ProjectFramesLength(nSeekTime), g_nTotalTime,
                                    clampToItem ? &lo : nullptr, clampToItem ? &hi : nullptr),
                           g_nTotalTime);
    m_bridge.SeekToTime(true, t);
    host->SetbtnSplitStatus(t);
    afterSeek(g_nSeekTime);
    m_bSetFastForward = false;
}

namespace {
RowSpans allRowSpans() {
    RowSpans rows;
    if (!g_ListItem)
        return rows;
    for (PTimeLineItem r : *g_ListItem) {
        QList<Span> spans;
        if (r->lstItem)
            for (const TImageVideo* i : *r->lstItem)
                spans.append({i->VideoItemInfo().nStartTimeLine, i->VideoItemInfo().nEndTimeLine});
        rows.append(spans);
    }
    return rows;
}
} // namespace

void PreviewTransport::SearchPreEditPos() {
    if (editingText())
        return;
    SeekToTime(vp::SearchPreEditPos(allRowSpans(), g_nSeekTime), true);
}

void PreviewTransport::SearchNextEditPos() {
    if (editingText())
        return;
    SeekToTime(vp::SearchNextEditPos(allRowSpans(), g_nSeekTime, g_nTotalTime), true);
}

void PreviewTransport::JumpTo(int64_t nTarget) {
    if (editingText() || !m_bridge.VirtualVideo())
        return;
    if (m_bridge.PlayStatus() == PLAY_STATUS_PLAYING)
        PauseMaterial(true, true);
    g_nLastSeekTime = -1;
    g_nSeekTime = SnapToProjectFrame(std::clamp<int64_t>(nTarget, 0, std::max<int64_t>(g_nTotalTime, 0)),
                                     std::max<int64_t>(g_nTotalTime, 0));
    TimerSeekMainTimer();
    if (setTimelinePlayHead)
        setTimelinePlayHead(g_nSeekTime);
    if (showOverlayIfInItem)
        showOverlayIfInItem();
}

void PreviewTransport::RefreshPlayerWhenPause() {
    if (m_bridge.VirtualVideo() && m_bridge.PlayStatus() == PLAY_STATUS_PAUSE) {
        m_bridge.RefreshPreview();
        WriteLog(QStringLiteral("-----------RefreshPreview"));
    }
}

void PreviewTransport::TimerSeekMainTimer() {
    if (m_bridge.PlayStatus() == PLAY_STATUS_PLAYING || !m_bridge.VirtualVideo())
        return;
    // After a drag's stand-in the same time is sought again, exactly.
    if (g_nSeekTime == g_nLastSeekTime && !m_bStandInShown)
        return;
    m_bStandInShown = false;
    g_nLastSeekTime = g_nSeekTime;
    emit progressChanged(g_nSeekTime);
    TimelineHost::instance()->SetbtnSplitStatus(g_nSeekTime);
    WriteLog(QStringLiteral("TimerSeekMainTimer: %1").arg(g_nSeekTime));
    m_bridge.PreviewSeek(g_nSeekTime);
}

void PreviewTransport::SeekWhileDragging() {
    if (m_bridge.PlayStatus() == PLAY_STATUS_PLAYING || !m_bridge.VirtualVideo() ||
        g_nSeekTime == g_nLastSeekTime)
        return;
    g_nLastSeekTime = g_nSeekTime;
    m_bStandInShown = true;
    emit progressChanged(g_nSeekTime);
    TimelineHost::instance()->SetbtnSplitStatus(g_nSeekTime);
    m_bridge.PreviewSeekNearest(g_nSeekTime);
}

// ------------------------------------------------------------------ progress bar

bool PreviewTransport::inContextTimeAt(int x, int trackWidth, int64_t& nTime) const {
    const eb::InContextPreview* inContext = m_bridge.InContextObject();
    if (!inContext || !inContext->IsActive() || trackWidth <= 0)
        return false;
    // The bar spans the tried stretch only: positions are relative to its start.
    const int64_t span = std::max<int64_t>(0, inContext->EndTime() - inContext->StartTime());
    nTime = inContext->StartTime() +
            RoundHalfToEven(double(std::clamp(x, 0, trackWidth)) / trackWidth * double(span));
    return true;
}

void PreviewTransport::keyFrameButtonsFollow() {
    TImageVideo* s = g_SelectVideoTimeLineItem;
    if (s && TimelineHost::instance()->IsInEditStatus())
        TimelineHost::instance()->SetKeyFrameBtnState(g_nSeekTime - s->VideoItemInfo().nStartTimeLine);
}

void PreviewTransport::SeekByTrack(int x, int trackWidth) {
    if (m_bridge.SinglePlayerDrives()) {
        // The single player's bar shows its material: positions in material time.
        eb::SinglePreview* single = m_bridge.SinglePreviewObject();
        single->SeekFromBar(eb::SinglePositionAt(x, trackWidth, single->TotalTime()));
        return;
    }
    HVIRTUALVIDEO vv = m_bridge.VirtualVideo();
    if (!vv || g_nTotalTime <= 0)
        return;
    const bool wasPlaying = m_bridge.PlayStatus() == PLAY_STATUS_PLAYING;
    if (int64_t t = 0; inContextTimeAt(x, trackWidth, t)) {
        // Trying a material: the timeline's play-head stays where it is.
        g_nSeekTime = t;
        m_bridge.PreviewSeek(g_nSeekTime);
        emit progressChanged(g_nSeekTime);
        return;
    }
    // The preview plays at normal speed: the engine's time is the timeline's. A click lands on
    // the frame of the project's rate that the time belongs to, not on the one before it.
    g_nSeekTime =
        SnapToProjectFrame(SeekTimeForTrackX(x, trackWidth, g_nTotalTime, wasPlaying, 1.0), g_nTotalTime);
    if (!wasPlaying && setTimelinePlayHead)
        setTimelinePlayHead(g_nSeekTime);
    m_bridge.PreviewSeek(g_nSeekTime);
    emit progressChanged(g_nSeekTime);
    TImageVideo* s = g_SelectVideoTimeLineItem;
    if (s && s->VideoItemInfo().nStartTimeLine < g_nSeekTime &&
        g_nSeekTime < s->VideoItemInfo().nEndTimeLine) {
        if (!wasPlaying && !(isOverlayVisible && isOverlayVisible()) && showOverlayIfInItem)
            showOverlayIfInItem();
    } else if (closeOverlay) {
        closeOverlay();
    }
    // As after a drag: the key-frame buttons must name what lies at the new time, or the button
    // that reads "add" would still delete the keyframe left behind.
    if (!wasPlaying)
        keyFrameButtonsFollow();
}

bool PreviewTransport::BeginThumbDrag() {
    g_bResumeAfterDrag = 0;
    m_bSingleDrag = false;
    if (m_bridge.SinglePlayerDrives()) {
        eb::SinglePreview* single = m_bridge.SinglePreviewObject();
        if (!single->VirtualVideo() || single->Status() == PLAY_STATUS_STOP)
            return false;
        if (single->Status() == PLAY_STATUS_PLAYING) {
            single->PauseSingleMaterialPreview();
            g_bResumeAfterDrag = 1;
        }
        m_bSingleDrag = true;
        m_bMouseDown = true;
        g_nLastSeekTime = single->Position();
        m_timerSeek.start();
        return true;
    }
    if (!m_bridge.VirtualVideo() || g_nTotalTime <= 0)
        return false;
    if (m_bridge.PlayStatus() == PLAY_STATUS_PLAYING) {
        PauseMaterial(true, true);
        g_bResumeAfterDrag = 1;
    }
    m_bMouseDown = true;
    g_nLastSeekTime = g_nSeekTime;
    m_timerSeek.start();
    return true;
}

void PreviewTransport::ThumbDragTo(int fill, int trackWidth) {
    if (!m_bMouseDown || trackWidth <= 0)
        return;
    if (m_bSingleDrag) {
        eb::SinglePreview* single = m_bridge.SinglePreviewObject();
        if (!single || !single->VirtualVideo() || single->TotalTime() <= 0)
            return;
        single->DragTo(eb::SinglePositionAt(fill, trackWidth, single->TotalTime()));
        return;
    }
    if (!m_bridge.VirtualVideo() || g_nTotalTime <= 0)
        return;
    if (int64_t t = 0; inContextTimeAt(fill, trackWidth, t)) {
        g_nSeekTime = t; // the seek timer takes it to the engine
        emit progressChanged(g_nSeekTime);
        return;
    }
    g_nSeekTime = SnapToProjectFrame(
        RoundHalfToEven(double(std::clamp(fill, 0, trackWidth)) / trackWidth * double(g_nTotalTime)),
        g_nTotalTime);
    if (setTimelinePlayHead)
        setTimelinePlayHead(g_nSeekTime);
    if (closeOverlay)
        closeOverlay();
    emit progressChanged(g_nSeekTime);
}

void PreviewTransport::TimerSeekTimer() {
    if (m_bSingleDrag) {
        // The single player's engine goes to the dragged material position (SeekTo converts it
        // at that player's speed).
        eb::SinglePreview* single = m_bridge.SinglePreviewObject();
        if (single && single->VirtualVideo() && single->Position() != g_nLastSeekTime) {
            g_nLastSeekTime = single->Position();
            m_bStandInShown = m_bMouseDown;
            single->SeekTo(g_nLastSeekTime, m_bMouseDown);
            single->RefreshCropSnapshotIfCropping();
        }
        return;
    }
    if (m_bridge.PlayStatus() == PLAY_STATUS_PLAYING) {
        m_timerSeek.stop();
        return;
    }
    if (g_nSeekTime != g_nLastSeekTime && m_bridge.VirtualVideo()) {
        g_nLastSeekTime = g_nSeekTime;
        // Dragging: each exact picture of a long group of pictures is a decode from its key frame,
        // under two pictures a second; the nearest picture at hand comes at once.
        m_bStandInShown = m_bMouseDown;
        if (m_bMouseDown)
            m_bridge.PreviewSeekNearest(g_nSeekTime);
        else
            m_bridge.PreviewSeek(g_nSeekTime);
    }
}

void PreviewTransport::EndThumbDrag() {
    if (!m_bMouseDown)
        return;
    m_timerSeek.stop();
    m_bMouseDown = false;
    // The last position reaches the engine even when the release came before the next tick, and
    // exactly where the drag's last picture was one at hand.
    if (m_bStandInShown)
        g_nLastSeekTime = -1;
    m_bStandInShown = false;
    TimerSeekTimer();
    if (m_bSingleDrag) {
        m_bSingleDrag = false;
        if (g_bResumeAfterDrag == 1) {
            g_bResumeAfterDrag = 0;
            if (eb::SinglePreview* single = m_bridge.SinglePreviewObject())
                single->PlaySingleMaterial();
            return;
        }
        keyFrameButtonsFollow();
        return; // the timeline's overlay does not belong over the single player
    }
    if (g_bResumeAfterDrag == 1) {
        g_bResumeAfterDrag = 0;
        PlayMaterial();
        return;
    }
    TImageVideo* s = g_SelectVideoTimeLineItem;
    const int row = s && s->TimeLineItem() ? s->TimeLineItem()->nType : -1;
    if (s && !TimelineHost::instance()->IsInEditStatus() &&
        (row == Material_TYPE_VIDEO || row == Material_TYPE_PICTUREINVIDEO)) {
        const bool inside =
            s->VideoItemInfo().nStartTimeLine < g_nSeekTime && g_nSeekTime < s->VideoItemInfo().nEndTimeLine;
        if (inside && !(isOverlayVisible && isOverlayVisible()) && showOverlayIfInItem)
            showOverlayIfInItem();
        else if (!inside && closeOverlay)
            closeOverlay();
    }
    keyFrameButtonsFollow();
}

} // namespace vp
