#pragma once
// The timeline's engine port on the real engine: one virtual video mirrors the rows, and the
// preview transport (play, pause, stop, seek) drives it. Everything here runs on the GUI thread;
// the engine's play-finished callback only posts to it.
#include "timeline/TimelineEngine.h"
#include "videoengine/VideoEngine.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace ve {
class FrameSink;
}

namespace eb {

enum PlayStatus : int32_t { PLAY_STATUS_STOP = 0, PLAY_STATUS_PLAYING = 1, PLAY_STATUS_PAUSE = 2 };

class EngineBridge : public QObject, public TimelineEngine {
    Q_OBJECT
public:
    explicit EngineBridge(QObject* parent = nullptr);
    ~EngineBridge() override;

    // The virtual video shows its frames in sink (may be null: no picture); ratio is width / height.
    bool CreateVirualVideo(ve::FrameSink* sink, float fRatio);
    void FreeVirualVideo();
    // Another player window: once this returns the engine no longer draws into the old one.
    void SetPreviewSink(ve::FrameSink* sink);
    HVIRTUALVIDEO VirtualVideo() const { return m_hVirualVideo; } // g_hVirualVideo
    int32_t PlayStatus() const { return m_nPlayStatus; }          // g_nPlayStatus
    // Takes the engine's length into g_nTotalTime; the play-head is kept inside it.
    void RefreshTotalTime(bool bSwicht);
    // After a model change while not playing: the preview shows the play-head's frame again.
    void StopMaterial();

    // --- the timeline's port ---
    void rdVESetSceneStatus(VEHandle hScene, int nStatus) override;
    void rdVEPreviewRefresh() override;
    void rdVEPreviewSeek(int64_t nTime) override;
    int64_t rdVEGetCurrentPlaybackTime() override;
    int rdVESetAudioMediaVolFactor(VEHandle hAudio, double fFactor) override;
    int rdVESetMediaFactor(VEHandle hMedia, float fFactor) override;
    bool HasVirtualVideo() override { return m_hVirualVideo != nullptr; }
    bool IsPreviewPlaying() override { return m_nPlayStatus == PLAY_STATUS_PLAYING; }
    void PauseMaterial(bool bShowVideoUpLayer, bool bResetSpeed) override;
    void PlayMaterial() override;
    void SeekToTime(bool bSeekToSlip, int64_t nTime) override;
    bool AddScene(TImageVideo* item, int nLineType) override;
    void RemoveScene(TImageVideo* item, bool bKeepPlayHead) override;
    void UpdateAllSceneTimeline(TImageVideo* exclude, TTimeLineItem* row, bool bSwitch,
                                bool bUpdateTime) override;

    // The player panel's part of the port (overlay, progress bar, delayed seek, full screen): it
    // sets these once it exists; unset, the calls do nothing.
    struct PlayerHooks {
        std::function<void(TImageVideo*, int64_t)> showOverlay;
        std::function<void()> closeOverlay, refreshOverlay, timerSeekMain;
        std::function<bool()> overlayVisible, playerMaximised;
        std::function<void(int64_t)> setPlaySlipPos;
    } player;
    void ShowPictureInVideoUpLayer(TImageVideo* item, int64_t nSeekTime) override {
        if (player.showOverlay)
            player.showOverlay(item, nSeekTime);
    }
    void ClosePictureInVideoUpLayer() override {
        if (player.closeOverlay)
            player.closeOverlay();
    }
    void RefreshPictureInVideoUpLayer() override {
        if (player.refreshOverlay)
            player.refreshOverlay();
    }
    bool IsPictureInVideoUpLayerVisible() override {
        return player.overlayVisible && player.overlayVisible();
    }
    bool IsPlayerMaximised() override { return player.playerMaximised && player.playerMaximised(); }
    void SetbtnPlaySlipPos(int64_t nTime) override {
        if (player.setPlaySlipPos)
            player.setPlaySlipPos(nTime);
    }
    void TimerSeekMainTimer() override {
        if (player.timerSeekMain)
            player.timerSeekMain();
    }

signals:
    // The play-head moved (GUI thread): while playing on the 50 ms timer, and after seeks.
    void playHeadMoved(qint64 nTime);
    // Playing, paused or stopped.
    void playStatusChanged(int nStatus);
    // The preview reached the end; the play-head now stands at the total.
    void playFinished();

private:
    static void OnPreviewPlayFinish(int32_t user);
    void WMSTOPPLAY();
    void TimerPlayTick();
    void SetPlayStatus(int32_t nStatus);
    int PipLevel(const TTimeLineItem* row) const;

    HVIRTUALVIDEO m_hVirualVideo = nullptr;
    int32_t m_nPlayStatus = PLAY_STATUS_STOP;
    int32_t m_nId = 0; // the user value of the play-finished callback
    QTimer m_timerPlay;
};

} // namespace eb
