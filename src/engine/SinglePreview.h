#pragma once
// The single-material preview: a second engine virtual video, shown in the player panel in place of
// the timeline's picture, that plays one material by itself — a video, picture or audio file (audio
// over the big audio picture), a filter, video effect or overlay on a sample picture, a transition
// between two sample pictures, the clip being edited with its edit record, a text template over
// black, or a text effect over the main clip's frame. The player panel's buttons, progress bar and
// time labels serve it while it is the active player (the bridge's play type 1).
//
// Lifecycle: the virtual video is made by the first preview and kept between previews (only its
// scenes are cleared); text previews and music tiles close it, as do closing the project and the
// main window. A freshly built preview stands paused on its first frame (or the edited position).
// Set-up either completes or leaves no engine object of this preview behind.
//
// Times: material time everywhere here; the engine runs at material time ÷ this player's own speed
// (g_fPlaySpeedSingleMeterial), and positions read back are multiplied by it.
//
// Threads: GUI thread only. The engine's play-finished callbacks arrive on an engine thread and
// only post to the GUI thread, which checks that the virtual video they belong to still exists.
#include "engine/EngineBridge.h"
#include "engine/SinglePreviewRules.h"
#include "timeline/TimelineEditor.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace ve {
class FrameSink;
}

namespace eb {

class InContextPreview;
class TextWindowSet;

class SinglePreview : public QObject {
    Q_OBJECT
public:
    explicit SinglePreview(EngineBridge& bridge, QObject* parent = nullptr);
    ~SinglePreview() override;

    // Where the sample pictures, the skin pictures and the preview pictures live.
    QString sampleDir, skinDir, workDir;
    // pnPlay_SingleMeterial: the picture of this player and its size in pixels.
    void SetPlayer(ve::FrameSink* sink, int nWidth, int nHeight);
    void SetInContext(InContextPreview* inContext) { m_inContext = inContext; }

    // The program around the preview; each may stay empty. The edited item and the crop
    // snapshot default to the timeline's hooks.
    struct Hooks {
        std::function<void(bool)> showSinglePlayer; // pnPlay_SingleMeterial shown (true) or pnPlay
        std::function<void()> closeOverlay;         // ClosePictureInVideoUpLayer
        std::function<void(const tl::MaterialTile&)> showAudioPreview; // a music tile
        std::function<void()> closeEditPanel; // CloseEdit (keeping changes), deselect items
        std::function<void(const QString&)> fileNotExists;
        std::function<double()> volume;                    // 0..1
        std::function<void(const QString&)> reportFailure; // usage tracking
        std::function<void()> textPreviewEnded;            // the edited texts are shown again
        // The item whose edit panel is open (null when none) and the panel's edit type.
        std::function<TImageVideo*(int&)> editedItem;
        std::function<void(int64_t)> moveTimelineCursor; // SetBtnSlipPos
        // The crop panel's snapshot of the edited clip is drawn again at the player's position.
        std::function<void()> refreshCropSnapshot;
        // The library's tile selection is cleared (the panel went back to the timeline's player).
        std::function<void()> clearLibrarySelection;
    } hooks;

    // --- state
    HVIRTUALVIDEO VirtualVideo() const { return g_hVirualPlaySingleMeterial; }
    int Status() const { return g_nPlayStatusSingleMeterial; }
    int64_t TotalTime() const { return g_nSingleMeterialTotalTime; }
    int64_t Position() const { return g_nSingleMeterialPos; }
    double Speed() const { return g_fPlaySpeedSingleMeterial; }
    void SetSpeed(double f) { g_fPlaySpeedSingleMeterial = f > 0 ? f : 1.0; }
    int Kind() const { return m_tile.FnType; }
    QString MaterialPath() const { return m_tile.FAddVideoInfo.strPath; }
    bool HasMaterial() const { return m_bHasTile; }
    HSCENE Scene() const { return g_hSingleMeterialScene; }
    HSCENE Scene2() const { return g_hSingleMeterialScene2; }
    HMEDIA Media() const { return g_hSingleMeterialMedia; }
    HAUDIOMEDIA Audio() const { return g_hSingleMeterialAudio; }
    HSCENE Effect() const { return g_hSingleMeterialEffect; }
    const QList<HCAPTION>& Captions() const { return g_arrSingleMeterialCaption; }
    const QList<RD_VE_TEXT_PARAM>& TextParams() const { return g_arrSingleMeterialTextParam; }
    QString LastFile() const { return m_strFile; }

    // --- loading, playing and closing the single-material preview
    bool InitPlaySingleMaterial(const tl::MaterialTile* tile, TVideoEditInfo* edit, bool bRebuild,
                                bool bKeepPlaying);
    void PlaySingleMaterial();
    void PauseSingleMaterialPreview();
    void StopSingleMaterialPreview(bool bShowFirstFrame);
    void ClearSingleMaterialScenes();
    void CloseSingleMaterialPreview();
    void ApplySinglePreviewPlaySpeed(bool bSeek, double fSpeed);
    void TimerPlaySingleMeterialTimer();
    void SwithcMainPlay(bool bForce);
    // The panel goes back to the timeline's player without touching the library's selection
    // (a preview closed from the library itself, or one that could not be set up).
    void ReturnToTimelinePlayer(bool bForce);
    // A text template tile over black (windows: the template's text windows).
    bool InitPlayText(const tl::MaterialTile* tile, bool bRebuild, bool bKeepPlaying,
                      const TextWindowSet& windows);
    // The texts of the item being edited over the main clip's frame at the play-head.
    bool InitPlayTextEffect(TImageVideo* item, const TextWindowSet& windows);
    // A seek of this player to a material position (the timeline cursor of an edited clip).
    // nearest: a dragged thumb's, the picture the clip has at hand nearest it (the release seeks
    // exactly).
    void SeekTo(int64_t nPosition, bool nearest = false);
    // A press on the progress bar at a material position: the edited clip's play-head follows.
    void SeekFromBar(int64_t nPosition);
    // A drag of the progress thumb to a material position: the bar, the label and the edited
    // clip's play-head follow at once; the engine is sought later (SeekTo) by the drag's timer.
    void DragTo(int64_t nPosition);
    // While the crop or the scale panel (edit types 1 and 2) is open for a clip, its snapshot is
    // drawn again at this player's position.
    void RefreshCropSnapshotIfCropping();

signals:
    // Position and total (material time) for the progress bar and time labels.
    void progressChanged(qint64 nPosition, qint64 nTotal);
    void statusChanged(int nStatus);
    // This player became the active one (true) or handed the panel back to the timeline.
    void activeChanged(bool bActive);

private:
    bool CreateVirtualVideo(bool bTextFinish);
    void DestroyVirtualVideo();
    void ForgetHandles();
    bool BuildMaterial(const tl::MaterialTile& tile, TVideoEditInfo* edit);
    bool AddCaption(const TextWindowSet& windows, int i, const SLIDE_RECT& rcIn, int64_t fallbackEnd,
                    int nAnimation, const RD_VE_TEXT_PARAM& timing, bool bRecord);
    void SetStatus(int nStatus);
    void ShowProgress();
    void SetActive(bool bActive);
    // The timeline's play-head follows this player's position within the clip being edited.
    void FollowEditedClip();
    void WMSINGLEPREVIEWSTOP(int generation);
    void WMSINGLEPREVIEWFINISH(int generation);
    static void OnSinglePreviewPlayFinish(int32_t user);
    static void OnTextPreviewPlayFinish(int32_t user);

    EngineBridge& m_bridge;
    InContextPreview* m_inContext = nullptr;
    ve::FrameSink* m_sink = nullptr;
    int m_nWidth = 16, m_nHeight = 9;
    tl::MaterialTile m_tile;
    bool m_bHasTile = false;
    QString m_strFile;
    int32_t m_nId = 0;
    int m_nGeneration = 0;          // of the virtual video: a finish of an older one is dropped
    QTimer TimerPlaySingleMeterial; // 100 ms

    // The preview's engine objects and state (GUI thread).
    HVIRTUALVIDEO g_hVirualPlaySingleMeterial = nullptr;
    HSCENE g_hSingleMeterialScene = nullptr;
    HMEDIA g_hSingleMeterialMedia = nullptr;
    HMEDIA g_hSingleMeterialMediaBK = nullptr;
    HAUDIOMEDIA g_hSingleMeterialAudio = nullptr;
    HSCENE g_hSingleMeterialEffect = nullptr;
    HSCENE g_hSingleMeterialScene2 = nullptr;
    int64_t g_nSingleMeterialTotalTime = 0;
    int64_t g_nSingleMeterialPos = 0;
    int g_nPlayStatusSingleMeterial = PLAY_STATUS_STOP;
    double g_fPlaySpeedSingleMeterial = 1.0;
    QList<HCAPTION> g_arrSingleMeterialCaption;
    QList<RD_VE_TEXT_PARAM> g_arrSingleMeterialTextParam;
};

} // namespace eb
