#pragma once
// Everything the timeline asks of the engine bridge, the preview and the other
// panels goes through these interfaces, so the timeline runs (and is tested)
// without them.
//
// The engine port is split by role; a caller takes the one role it needs (tl::composition(),
// tl::transport(), ...), each null while no engine is set:
//   CompositionPort   the timeline model mirrored into the engine, item by item or re-timed;
//   TransportPort     the timeline preview: play, pause, seek, the play head's time;
//   SinglePlayerPort  the player of one library material;
//   OverlayPort       the picture overlay on the player and the crop snapshot;
//   MediaPicturePort  pictures of media files.
// All are fully abstract, so an implementation that misses a method does not compile.
// TimelineEngine gathers them for the one object that implements every role: the program's
// eb::EngineBridge (src/engine) over one engine virtual video; tests use RecordingEngine
// (tests/support). The timeline names no engine routine: each request of its editor ends with one
// announcement of what changed (Announce: the items changed and how, the timing) and the bridge
// makes the engine calls. Items join and leave the engine as they join and leave the rows (AddScene,
// RemoveScene), since the editor keeps only an item the engine took. All methods run on the GUI
// thread.
//
// TimelineHost answers for the panels beside the timeline; its calls keep neutral defaults
// while the panels behind them do not exist.
#include "core/UIStructAndFunction.h"
#include "timeline/EditAnnouncement.h"

#include <QImage>
#include <QString>
#include <cstdint>

class TImageVideo;
struct TTimeLineItem;

namespace tl {

class CompositionPort {
public:
    // The preview shows the current frame again (a view change; an edit's picture follows its
    // announcement).
    virtual void RefreshPreview() = 0;
    // What the bridge made for an item (the handles are its own, never in the item's record):
    // a scene (or audio media, or a zoom item's zoom range), a clip's media that zooms go onto.
    virtual bool HasScene(const TImageVideo* item) = 0;
    virtual bool HasMedia(const TImageVideo* item) = 0;

    // --- the timeline model mirrored into the engine ---
    // The whole model from the rows (virtual video made when missing).
    virtual bool InitPlayAllMaterial() = 0;
    // The engine objects of one item (scene, media) for the type of the row it is on;
    // false when they could not be built (the item then does not stay on the timeline). The
    // item's record is the editor's: a picture without a place shows at GetAutoMaterialPos.
    virtual bool AddScene(TImageVideo* item, int nLineType) = 0;
    // Sets, or removes, the transition at the end of a main-track clip (its imgTrans), also after
    // the transition's length changed.
    virtual bool AddTrans(TImageVideo* item) = 0;
    // trans's file, kind and length on a main-track clip's scene, the project's changed state left
    // alone: a tried transition (AddTrans puts the clip's own back), or the clip's own after a change.
    virtual void PreviewTransition(TImageVideo* clip, const TImageVideo* trans) = 0;
    // Frees the item's engine objects; the item itself stays (undo may bring it back). With
    // bUpdate the remaining items are re-timed.
    virtual void RemoveScene(TImageVideo* item, bool bUpdate) = 0;
    // A new media in the item's scene for its current (possibly reversed) file.
    virtual void RecreateMedia(TImageVideo* item) = 0;
    // Re-applies the item's edit settings and its row's visibility to its engine objects; the
    // paused preview shows them at once unless bRedraw is false (a caller refreshing many items
    // redraws once after the last).
    virtual bool RefreshScene(TImageVideo* item, bool bSetReversePlay, bool bRedraw = true) = 0;
    // The end of one request of the editor: each announced item's engine objects take its record
    // again (media, zooms, settings, sound, shown state, transition, as noted), the engine's timing
    // follows the announced row (or every row) unless nothing moved, and, unless the preview plays
    // or a material preview owns the player, the picture and the play bar show the play-head again
    // (what lies under it may have changed).
    virtual void Announce(const EditAnnouncement& change) = 0;
    // Re-times the engine objects after items moved or changed length (row null: all rows);
    // the main track is packed without gaps on the engine's side only: the timeline is not written.
    virtual void UpdateAllSceneTimeline(TImageVideo* exclude, TTimeLineItem* row, bool bSwitch,
                                        bool bUpdateTime) = 0;
    // g_nTotalTime from the engine; with bSwicht the play controls are reset.
    virtual void RefreshTotalTime(bool bSwicht) = 0;
    // The default picture rectangle of an item on its row.
    virtual SLIDE_RECT GetAutoMaterialPos(TImageVideo* item) = 0;

protected:
    ~CompositionPort() = default;
};

class TransportPort {
public:
    virtual bool HasVirtualVideo() = 0; // the preview's virtual video exists
    virtual bool IsPreviewPlaying() = 0;
    virtual bool IsPlayerMaximised() = 0;
    // The transport's buttons drive the timeline preview again (not the single player).
    virtual void SwithcMainPlay(bool bForce) = 0;
    virtual void PauseMaterial(bool bShowVideoUpLayer, bool bResetSpeed) = 0;
    virtual void PlayMaterial() = 0;
    virtual void SeekToTime(bool bSeekToSlip, int64_t nTime) = 0;
    // The preview catches up with the play head exactly (the end of a drag of the play head, too).
    virtual void TimerSeekMainTimer() = 0;
    // During a drag of the play head: the preview shows at once the picture it has nearest the play
    // head (the exact one follows on release, or when the drag rests).
    virtual void SeekWhileDragging() = 0;
    virtual void SetbtnPlaySlipPos(int64_t nTime) = 0;
    // The preview's picture at a time (the play head is not moved).
    virtual void PreviewSeek(int64_t nTime) = 0;
    // Where the preview's playback stands now.
    virtual int64_t CurrentPlaybackTime() = 0;
    // Stops the timeline preview and resets the play controls (export does this first).
    virtual void ClosePreview() = 0;

protected:
    ~TransportPort() = default;
};

class SinglePlayerPort {
public:
    virtual bool IsSinglePreviewActive() = 0; // m_nPlayType 1
    virtual bool IsSinglePreviewPlaying() = 0;
    virtual bool IsSinglePreviewPaused() = 0;
    virtual void PauseSingleMaterialPreview() = 0;
    virtual void PlaySingleMaterial() = 0;
    virtual void SetSingleMaterialSeekTime(int64_t nTime) = 0;
    virtual int64_t SingleMaterialTotalTime() = 0; // g_nSingleMeterialTotalTime

protected:
    ~SinglePlayerPort() = default;
};

class OverlayPort {
public:
    virtual void RefreshCropSnapshot() = 0;
    virtual void ShowPictureInVideoUpLayer(TImageVideo* item, int64_t nSeekTime) = 0;
    virtual void RefreshPictureInVideoUpLayer() = 0;
    virtual void ClosePictureInVideoUpLayer() = 0;
    virtual bool IsPictureInVideoUpLayerVisible() = 0;

protected:
    ~OverlayPort() = default;
};

class MediaPicturePort {
public:
    // A picture of a media file at a time (WEBP pictures, first frames); null when unreadable.
    virtual QImage GetMediaThumbnail(const QString& file, int64_t nTime, int nWidth, int nHeight) = 0;

protected:
    ~MediaPicturePort() = default;
};

// The roles of the engine set with TimelineEngine::setInstance; null while there is none
// (calls are then skipped).
CompositionPort* composition();
TransportPort* transport();
SinglePlayerPort* singlePlayer();
OverlayPort* overlay();
MediaPicturePort* mediaPictures();

} // namespace tl

// Every role in one object: what the program and the tests set as the engine.
class TimelineEngine : public tl::CompositionPort,
                       public tl::TransportPort,
                       public tl::SinglePlayerPort,
                       public tl::OverlayPort,
                       public tl::MediaPicturePort {
public:
    virtual ~TimelineEngine() = default;

    // Only for wiring the engine in; callers take their role from tl::composition() and the others.
    static TimelineEngine* instance();
    static void setInstance(TimelineEngine* engine);
};

// Panels and windows beside the timeline.
class TimelineHost {
public:
    virtual ~TimelineHost() = default;
    // Text of the language file, section "frmMain".
    virtual QString ReadText(const QString& key) { return key; }
    // A short notice inside the main window at a vertical offset.
    virtual void ShowToast(const QString& text, int nTop) { (void)text, (void)nTop; }
    virtual bool IsInEditStatus() { return false; } // g_bIsInEditStatus
    virtual int EditType() { return 0; }            // g_nEditType
    virtual bool IsRecording() { return false; }    // g_bIsRecording
    virtual bool IsRecordPanelOpen() { return false; }
    virtual bool IsMessageBoxOpen() { return false; }
    virtual void UnSelectedVideoTimeLineItem(TImageVideo* except) { (void)except; }
    virtual void RefreshSorterView() {}
    virtual void SetOptionBtnStatus() {}
    virtual void SetbtnSplitStatus(int64_t nTime) { (void)nTime; }
    virtual void SetKeyFrameBtnState(int64_t nTime) { (void)nTime; }
    // A text window over the player (the text panel's or the subtitle panel's) shows the item's
    // texts while it is edited: its captions are hidden meanwhile.
    virtual bool TextWindowStandsIn(const TImageVideo* item) { return (void)item, false; }
    virtual void DisplayVideoItemImage(int64_t nScrollPos, bool bForce) { (void)nScrollPos, (void)bForce; }
    virtual void StopRefreshVideoItemImage() {}
    virtual void ClearVideoItemImage() {}
    virtual void OpenEditPanel(TImageVideo* item) { (void)item; } // btnEditClick
    virtual void btnSplitClick() {}
    // A transition's length changed on the timeline: an open panel of it shows the new length.
    virtual void RefreshTransTimeWhenEdit(TImageVideo* trans) { (void)trans; }
    virtual bool IsSplitEnabled() { return false; }
    // Subtitle list rows and media files of other panels.
    virtual void DeleteSubtitleRow(void* row) { (void)row; }
    virtual void SetCurrentSubtitleItem(void* row) { (void)row; }
    virtual void ShowSubtitleRow(void* row, bool bShow, bool bPos) { (void)row, (void)bShow, (void)bPos; }
    virtual void RedrawSubtitleRow(void* row) { (void)row; }
    virtual void CheckResetBtnState() {}
    virtual bool IsRectSelecting() { return false; } // g_bIsRectSelecting
    // An edit changed the project (g_bProjectChanged).
    virtual void SetProjectChanged() {}
    // Undo and redo buttons (btnReback, btnRecover and the clip menu's items).
    virtual void SetUndoRedoState(bool bCanUndo, bool bCanRedo) { (void)bCanUndo, (void)bCanRedo; }
    // The clip-editing panels, as the player's overlay and picture clicks need them.
    // CloseEdit: closes the open edit panel, keeping (bSaveChange) or dropping its edits.
    virtual void CloseEdit(bool bSaveChange) { (void)bSaveChange; }
    // The key-frame tab of the edit panel is showing (its fields edit the selected keyframe).
    virtual bool IsKeyFrameTabShown() { return false; }
    // The overlay changed the item's selected keyframe: the panel sends the keyframes to the
    // engine again and shows the new values.
    virtual void KeyFrameEditedOnPlayer(TImageVideo* item) { (void)item; }
    // The overlay moved, resized or turned the item's picture while its edit panel is open: the
    // panel shows the new position, scale (at the end of a gesture, bDone) and angle.
    virtual void PictureEditedOnPlayer(TImageVideo* item, bool bDone) { (void)item, (void)bDone; }
    // The overlay's handle turned the item while its edit panel is open: the panel's rotation row
    // takes the angle and applies it to the item. False when no open panel edits the item.
    virtual bool RotatedOnPlayer(TImageVideo* item, int nAngle) { return (void)item, (void)nAngle, false; }

    static TimelineHost* instance(); // never null: a default host answers until one is set
    static void setInstance(TimelineHost* host);
};
