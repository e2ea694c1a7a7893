#pragma once
// The timeline preview's transport: play, pause, stop, seeks to a time or an item, frame and
// second steps, edit-point jumps, the delayed seeks of the progress thumb and the timeline's
// handles. It drives the engine bridge and keeps the shared preview state
// (g_nSeekTime, g_nTotalTime, the bridge's play status); the player panel shows what it reports.
// No widget: the panel and tests call it, and the program's other windows are reached through
// the hooks below (each may stay empty).
//
// Owner: the GUI thread, like the bridge. No call pumps events.
#include "engine/EngineBridge.h"

#include <QObject>
#include <QTimer>
#include <functional>

class TImageVideo;

namespace vp {

// The usage task sent when the engine refuses to play; its detail is the logged failure text
// (eb::PlayFailureText).
inline constexpr const char* PlayFailedTask = "播放失败";
using eb::PlayFailureText;

class PreviewTransport : public QObject {
    Q_OBJECT
public:
    explicit PreviewTransport(eb::EngineBridge& bridge, QObject* parent = nullptr);

    eb::EngineBridge& bridge() { return m_bridge; }
    int PlayStatus() const { return m_bridge.PlayStatus(); } // g_nPlayStatus
    HVIRTUALVIDEO VirtualVideo() const { return m_bridge.VirtualVideo(); }

    // --- play, pause, stop
    void PlayMaterial();
    void PauseMaterial(bool bShowVideoUpLayer, bool bResetSpeed);
    void StopMaterial(bool bSeekFirstFrame, bool bShowUpPlayer);
    void btnPlayClick();
    void btnPauseClick();
    void btnStopClick();
    // popView_Play: play when not playing, else pause.
    void TogglePlay();

    // --- seeking (times are kept inside the project)
    void SeekToTime(int64_t nTime, bool bSeekToSlip);
    void SeekToItem(TImageVideo* img, bool bSeekToSlip);
    // The time SeekToItem goes to: a transition's middle, a zoom item's place in its clip.
    static int64_t ItemSeekTime(const TImageVideo* img);
    // nType 0 steps forward, 1 back, from the play-head.
    void SetFastForward(int nType, int64_t nSeekTime);
    void SearchPreEditPos();
    void SearchNextEditPos();
    // The View menu's jumps (selected item's start or end, timeline start or end).
    void JumpTo(int64_t nTarget);
    void RefreshPlayerWhenPause();
    // The delayed seek of the timeline's play-head and trim handles (also called directly).
    void TimerSeekMainTimer();
    // A tick of a drag of the timeline's play head: the nearest picture at once.
    void SeekWhileDragging();
    void StartSeekMain() { m_timerSeekMain.start(); }

    // --- the progress bar
    // A press on the track at x of trackWidth.
    void SeekByTrack(int x, int trackWidth);
    // Thumb drag: press (false when there is nothing to drag), moves to a fill width, release.
    // While the single-material player drives the bar, the drag moves and seeks that player in
    // its material's time and at its own speed.
    bool BeginThumbDrag();
    void ThumbDragTo(int fill, int trackWidth);
    void EndThumbDrag();
    void TimerSeekTimer();
    bool IsThumbDragging() const { return m_bMouseDown; }
    bool IsSeekTimerActive() const { return m_timerSeek.isActive(); }
    int64_t LastSeekTime() const { return g_nLastSeekTime; }

    // Hooks into the program (empty in tests that need none).
    std::function<void(int64_t)> setTimelinePlayHead; // SetBtnSlipPos (t, true, true)
    std::function<void()> closeOverlay;               // ClosePictureInVideoUpLayer
    std::function<void()> showOverlayIfInItem;        // IsShowSelectedVideoUpLayer
    std::function<void()> beforePlay;                 // captions remade for a resized window
    std::function<bool()> isOverlayVisible;
    std::function<void(bool)> showPlayBar; // the floating play head shown (true) or closed

signals:
    // The progress bar and time label show this time (timeline µs).
    void progressChanged(qint64 nTime);
    void playStatusChanged(int nStatus);
    // A play or continue the engine refused.
    void playFailed();

private:
    bool editingText() const;
    void afterSeek(int64_t t);
    // During an in-context preview the bar spans the tried stretch: the timeline time at x.
    bool inContextTimeAt(int x, int trackWidth, int64_t& nTime) const;
    // With an edit panel open for the selected item, its key-frame buttons follow the play-head.
    void keyFrameButtonsFollow();

    eb::EngineBridge& m_bridge;
    QTimer m_timerSeekMain; // 200 ms
    QTimer m_timerSeek;     // 200 ms, during a thumb drag
    int64_t g_nLastSeekTime = -1;
    int g_bResumeAfterDrag = 0;
    bool m_bMouseDown = false;
    bool m_bSingleDrag = false; // the drag began on the single-material player
    bool m_bSetFastForward = false;
    bool m_bStandInShown = false; // the preview shows a drag's stand-in for the play head's frame
};

} // namespace vp
