#pragma once
// The timeline's engine port on the real engine.
//
// One engine virtual video mirrors the rows of the timeline editor it is given (MirrorTimeline):
// every item gets its engine objects by kind and row (AddScene, through the composition builder
// the export uses too), main-track clips their transitions (AddTrans), and after every edit the
// engine's timing follows the items (UpdateAllSceneTimeline). The bridge reads the timeline and
// never writes it; the handles of what it made stay in its own table (EngineBridgeHandles). The preview
// transport (play, pause, stop, seek) drives the same virtual video, whose frames go to the player window's
// FrameSink.
//
// Mirroring: the editor ends each request with one tl::EditAnnouncement (timeline/EditAnnouncement.h,
// which says who writes what). Announce (EngineBridgeTimeline.cpp) re-applies each changed item
// through the one builder (ClipSettings.*, CompositionBuild.cpp), makes a clip's zoom ranges match
// its zoom items, re-places its captions or makes them again from new pictures (hidden while the row
// is hidden or a text window stands in for them, TimelineHost::TextWindowStandsIn), re-lays the
// timing and shows the play-head's frame again. Items get and lose their engine objects as they join
// and leave the rows (AddScene, RemoveScene): the editor keeps only an item the engine took. The main
// window and the clip windows change no composition themselves; a redraw or a seek goes through the
// ports of timeline/TimelineEngine.h.
//
// Only src/engine reaches the engine for the program (src/export and src/media keep their own
// virtual video, probes and audio preview): previews that own an engine object of their own (crop,
// zoom and mosaic window; reverse conversion) go through PreviewFacade and ReverseEncodeJob, player
// views are made by CreatePlayerView, and src/core carries its own rectangle and text records
// (core/RectAndTextRecords.h) so that vt_core does not link the engine. The layering test
// (tests/layering/CheckLayering.cmake) fails on an include of videoengine/ or a call of an engine
// routine anywhere else; PlantedFaults.cmake shows it failing on planted files.
//
// Threads: everything here runs on the GUI thread. The engine calls OnPreviewPlayFinish on a
// thread of its own; it only posts to the GUI thread (WMSTOPPLAY), which checks that the virtual
// video still exists before it touches anything.
#include "engine/Composition.h"
#include "engine/EngineBridgeHandles.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/VideoEngine.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace ve {
class FrameSink;
}
namespace tl {
class TimelineEditor;
}

namespace eb {

// A picture of a media file at nTime, BGRA at the given size: exact picks the frame shown at that
// time, otherwise the key frame before it (quick, for thumbnails). Null when it cannot be made.
QImage MediaSnapshot(const QString& file, int64_t nTime, int nWidth, int nHeight, bool bExact);

class SinglePreview;
class InContextPreview;

// The logged text of a play the engine refused: the refusing call's name (the continue call when
// playing on from a pause) and its result.
QString PlayFailureText(bool continuing, int result);

enum PlayStatus : int32_t { PLAY_STATUS_STOP = 0, PLAY_STATUS_PLAYING = 1, PLAY_STATUS_PAUSE = 2 };

class EngineBridge : public QObject, public TimelineEngine {
    Q_OBJECT
public:
    explicit EngineBridge(QObject* parent = nullptr);
    ~EngineBridge() override;

    // The virtual video shows its frames in sink (may be null: no picture); ratio is width / height.
    // A previous virtual video is freed first; false when the engine refuses (none is left then).
    bool CreateVirualVideo(ve::FrameSink* sink, float fRatio);
    // Again with the last sink and ratio.
    bool CreateVirualVideo();
    void FreeVirualVideo();
    // Another player window: once this returns the engine no longer draws into the old one.
    void SetPreviewSink(ve::FrameSink* sink);
    // The player window's size in pixels, and the project's exact width:height that the window
    // shows rounded to pixels (main-track clips are fitted to the ratio, the rest to the pixels).
    void SetPlayerSize(int nWidth, int nHeight, float fRatio = 0);
    // The project's aspect (m_nAspectRatio), which picks an overlay's file.
    void SetAspectRatio(int nAspectRatio) { m_nAspectRatio = nAspectRatio; }
    HVIRTUALVIDEO VirtualVideo() const { return m_hVirualVideo; } // g_hVirualVideo
    int32_t PlayStatus() const { return m_nPlayStatus; }          // g_nPlayStatus
    int32_t PlayType() const { return m_nPlayType; }              // m_nPlayType
    // After a model change while not playing: the preview shows the play-head's frame again.
    void StopMaterial();
    // A loaded project's rows into the engine: the whole model (InitPlayAllMaterial), then every
    // edited item's settings (RefreshScene).
    bool LoadAllScenes();
    // The player's volume slider: the timeline preview and the single-material player follow it.
    void SetPreviewVolume(double fVolume);
    // Full-screen play draws at the screen's size (true) or the window's again (false).
    void SetPreviewFullScreen(bool bFull);
    // The latest item end on any row (0 for an empty project).
    int64_t GetTotalTime() const;
    // The timeline whose rows the preview mirrors (null: none, the preview then shows nothing).
    void MirrorTimeline(tl::TimelineEditor* editor) { m_timeline = editor; }
    // Its rows, top down (empty without one).
    QList<TTimeLineItem*> Rows() const;
    // How the preview takes an item into the composition: at player size, texts as their player
    // pictures, hidden rows built switched off (a fresh build with them shows what the preview does).
    TakeOptions PreviewTakeOptions() const;

    // --- the timeline's port: one item's engine objects in line with its record ---
    void RefreshPreview() override;
    void PreviewSeek(int64_t nTime) override;
    // A drag's seek: the picture the preview has nearest the time, at once (rdVEPreviewSeekNearest).
    void PreviewSeekNearest(int64_t nTime);
    int64_t CurrentPlaybackTime() override;
    void Announce(const tl::EditAnnouncement& change) override;
    bool HasScene(const TImageVideo* item) override;
    bool HasMedia(const TImageVideo* item) override;
    // The engine objects made for the items (the bridge's own; items never hold them).
    const EngineBridgeHandles& Handles() const { return m_handles; }

    // --- preview state and transport ---
    bool HasVirtualVideo() override { return m_hVirualVideo != nullptr; }
    bool IsPreviewPlaying() override { return m_nPlayStatus == PLAY_STATUS_PLAYING; }
    // The single-material player (m_nPlayType 1) answers through its own object when there is
    // one; an in-context preview also counts as that player being active.
    bool IsSinglePreviewActive() override { return m_nPlayType == 1; }
    bool IsSinglePreviewPlaying() override;
    bool IsSinglePreviewPaused() override;
    void SwithcMainPlay(bool bForce) override;
    void PauseMaterial(bool bShowVideoUpLayer, bool bResetSpeed) override;
    void PlayMaterial() override;
    // The engine's answer to the last play or continue call (1 = playing).
    int32_t LastPlayResult() const { return m_nLastPlayResult; }
    void PauseSingleMaterialPreview() override;
    void PlaySingleMaterial() override;
    void SeekToTime(bool bSeekToSlip, int64_t nTime) override;
    void TimerSeekMainTimer() override;
    void SeekWhileDragging() override;
    void SetbtnPlaySlipPos(int64_t nTime) override;
    void SetSingleMaterialSeekTime(int64_t nTime) override;
    int64_t SingleMaterialTotalTime() override;
    // The single-material preview and the in-context preview register here (null: none).
    void SetSinglePreview(SinglePreview* single) { m_single = single; }
    SinglePreview* SinglePreviewObject() const { return m_single; }
    void SetInContext(InContextPreview* inContext) { m_inContext = inContext; }
    InContextPreview* InContextObject() const { return m_inContext; }
    // The single player is the active one and no in-context preview runs: the transport's
    // buttons drive the single player.
    bool SinglePlayerDrives() const;
    void SetPlayType(int32_t nPlayType) { m_nPlayType = nPlayType; }
    // The overlay file of an overlay material for the project's aspect (its folder's variant).
    QString OverlayFileFor(const QString& materialFile) const;
    void RefreshCropSnapshot() override {}
    QImage GetMediaThumbnail(const QString& file, int64_t nTime, int nWidth, int nHeight) override;
    void ClosePreview() override;

    // --- the model ---
    bool InitPlayAllMaterial() override;
    bool AddScene(TImageVideo* item, int nLineType) override;
    bool AddTrans(TImageVideo* item) override;
    void PreviewTransition(TImageVideo* clip, const TImageVideo* trans) override;
    void RemoveScene(TImageVideo* item, bool bUpdate) override;
    void RecreateMedia(TImageVideo* item) override;
    bool RefreshScene(TImageVideo* item, bool bSetReversePlay, bool bRedraw = true) override;
    void UpdateAllSceneTimeline(TImageVideo* exclude, TTimeLineItem* row, bool bSwitch,
                                bool bUpdateTime) override;
    void RefreshTotalTime(bool bSwicht) override;
    SLIDE_RECT GetAutoMaterialPos(TImageVideo* item) override;

    // The player panel's part of the port (overlay, progress bar, delayed seek, full screen): it
    // sets these once it exists; unset, the calls do nothing.
    struct PlayerHooks {
        std::function<void(TImageVideo*, int64_t)> showOverlay;
        std::function<void()> closeOverlay, refreshOverlay, timerSeekMain, seekWhileDragging;
        // After an edit: the selection frame shows where the selected item shows at the
        // play-head's time, and leaves the player where it does not (an undo moves the play-head).
        std::function<void()> followSelection;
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

signals:
    // The play-head moved (GUI thread): while playing on the 50 ms timer, and after seeks.
    void playHeadMoved(qint64 nTime);
    // The player's progress bar should show this time (the timeline placed its play-head itself).
    void progressMoved(qint64 nTime);
    // Playing, paused or stopped.
    void playStatusChanged(int nStatus);
    // The preview reached the end; the play-head now stands at the total.
    void playFinished();
    // The total length changed (g_nTotalTime).
    void totalTimeChanged(qint64 nTotal);

private:
    static void OnPreviewPlayFinish(int32_t user);
    void WMSTOPPLAY();
    void TimerPlayTick();
    void SetPlayStatus(int32_t nStatus);
    void SetTotalTime(int64_t nTotal);
    int PipLevel(const TTimeLineItem* row) const;
    // Captions for the texts taken into c that have a picture and no caption yet, timed and placed
    // by the composition's rules (as the export builds them), shown as showCaptions says.
    void buildTextCaptions(TImageVideo* item, CompItem& c);
    // A text item's captions deleted and made again from the pictures its texts name now.
    void remakeCaptions(TImageVideo* item);
    // A text item's captions show while its row is shown and no text window stands in for them.
    void showCaptions(TImageVideo* item);
    // AddScene with the rows and options taken once for many items; the item as taken into c.
    bool addScene(TImageVideo* item, int nLineType, const QList<TTimeLineItem*>& rows,
                  const TakeOptions& options, CompItem& c);
    BuiltItem BuiltOf(const TImageVideo* item) const;
    void RetimeMedia(TImageVideo* item, int rowType);
    void RetimeAudio(TImageVideo* item, int64_t nStart);
    void RetimeCaptions(TImageVideo* item, int64_t nStart);
    // The captions a text item has take its texts' times, places, fades and animations again.
    void RetakeCaptions(TImageVideo* item);
    // One item's announced change on its engine objects (tl::ItemChange bits).
    void AnswerItemChange(TImageVideo* item, unsigned what);
    // The item's scene shown or hidden; false when it has none.
    bool ShowScene(TImageVideo* item, bool bShown);
    // The item's sound at its own volume, or silent while the row or the item is muted.
    void ApplyVolume(TImageVideo* item, const TTimeLineItem* row);
    // The zoom ranges on a clip's media made to match its zoom items: new ones added, changed ones
    // re-set, those of zooms it no longer has deleted (none while it has no media).
    void SyncZooms(TImageVideo* clip);
    // The clip's zoom ranges take their items' times and places again.
    void RetimeZooms(TImageVideo* clip);

    // GUI thread only.
    HVIRTUALVIDEO m_hVirualVideo = nullptr;
    EngineBridgeHandles m_handles; // emptied with the virtual video
    int32_t m_nPlayStatus = PLAY_STATUS_STOP;
    int32_t m_nLastPlayResult = 1;
    int32_t m_nPlayType = 0;
    ve::FrameSink* m_sink = nullptr;
    float m_fRatio = 16.0f / 9.0f;
    int m_nPlayerWidth = 0, m_nPlayerHeight = 0; // pixels
    int m_nAspectRatio = 0;
    int32_t m_nId = 0; // the user value of the play-finished callback
    SinglePreview* m_single = nullptr;
    InContextPreview* m_inContext = nullptr;
    tl::TimelineEditor* m_timeline = nullptr;
    QTimer m_timerPlay;
};

} // namespace eb
