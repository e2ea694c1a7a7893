#pragma once
// Everything the timeline asks of the engine bridge, the preview and the other
// panels goes through these two interfaces, so the timeline runs (and is tested)
// without them. Every call has a harmless default; the bridge overrides them.
#include "core/UIStructAndFunction.h"

#include <QImage>
#include <QString>
#include <cstdint>

class TImageVideo;
struct TTimeLineItem;
using VEHandle = void*;

class TimelineEngine {
public:
    virtual ~TimelineEngine() = default;

    // Engine calls; results follow the engine's convention (1 = success).
    virtual void rdVESetSceneStatus(VEHandle hScene, int nStatus) { (void)hScene, (void)nStatus; }
    virtual void rdVEPreviewRefresh() {}
    virtual void rdVEPreviewSeek(int64_t nTime) { (void)nTime; }
    virtual int64_t rdVEGetCurrentPlaybackTime() { return 0; }
    virtual int rdVESetAudioMediaVolFactor(VEHandle hAudio, double fFactor) {
        return (void)hAudio, (void)fFactor, 0;
    }
    virtual int rdVESetMediaFactor(VEHandle hMedia, float fFactor) { return (void)hMedia, (void)fFactor, 0; }
    virtual VEHandle rdVEMediaAddZoom(VEHandle hMedia, int64_t nStart, int64_t nDuration,
                                      const SLIDE_RECT& rc) {
        return (void)hMedia, (void)nStart, (void)nDuration, (void)rc, nullptr;
    }
    virtual int rdVEMediaUpdateZoom(VEHandle hMedia, VEHandle hZoom, const SLIDE_RECT& rc, int64_t nStart,
                                    int64_t nDuration) {
        return (void)hMedia, (void)hZoom, (void)rc, (void)nStart, (void)nDuration, 0;
    }
    virtual int rdVEMediaDeleteZoom(VEHandle hMedia, VEHandle hZoom) { return (void)hMedia, (void)hZoom, 0; }
    virtual int rdVESetSceneTransitionWithShader(VEHandle hScene, const QByteArray& file, int64_t nDuration) {
        return (void)hScene, (void)file, (void)nDuration, 0;
    }
    virtual int rdVESetSceneTransitionWithGrayImage(VEHandle hScene, const QByteArray& file,
                                                    int64_t nDuration) {
        return (void)hScene, (void)file, (void)nDuration, 0;
    }
    virtual int rdVESetCaptionShowRect(VEHandle hCap, const SLIDE_RECT& rc) {
        return (void)hCap, (void)rc, 0;
    }

    // Preview state and bridge operations.
    virtual bool HasVirtualVideo() { return false; } // g_hVirualVideo exists
    virtual bool IsPreviewPlaying() { return false; }
    virtual bool IsSinglePreviewActive() { return false; } // m_nPlayType 1
    virtual bool IsSinglePreviewPlaying() { return false; }
    virtual bool IsSinglePreviewPaused() { return false; }
    virtual bool IsPlayerMaximised() { return false; }
    virtual void SwithcMainPlay(bool bForce) { (void)bForce; }
    virtual void PauseMaterial(bool bShowVideoUpLayer, bool bResetSpeed) {
        (void)bShowVideoUpLayer, (void)bResetSpeed;
    }
    virtual void PlayMaterial() {}
    virtual void PauseSingleMaterialPreview() {}
    virtual void PlaySingleMaterial() {}
    virtual void SeekToTime(bool bSeekToSlip, int64_t nTime) { (void)bSeekToSlip, (void)nTime; }
    virtual void TimerSeekMainTimer() {}
    virtual void SetbtnPlaySlipPos(int64_t nTime) { (void)nTime; }
    virtual void SetSingleMaterialSeekTime(int64_t nTime) { (void)nTime; }
    virtual int64_t SingleMaterialTotalTime() { return 0; } // g_nSingleMeterialTotalTime
    virtual double PlaySpeed() { return 1.0; }              // g_fPlaySpeed
    virtual void RefreshCropSnapshot() {}
    virtual void ShowPictureInVideoUpLayer(TImageVideo* item, int64_t nSeekTime) {
        (void)item, (void)nSeekTime;
    }
    virtual void RefreshPictureInVideoUpLayer() {}
    virtual void ClosePictureInVideoUpLayer() {}
    virtual bool IsPictureInVideoUpLayerVisible() { return false; }
    // A picture of a media file at a time (WEBP pictures, first frames); null when unreadable.
    virtual QImage GetMediaThumbnail(const QString& file, int64_t nTime, int nWidth, int nHeight) {
        return (void)file, (void)nTime, (void)nWidth, (void)nHeight, QImage();
    }

    // The engine objects of one item (scene, media) for the type of the row it is on;
    // false when they could not be built (the item then does not stay on the timeline).
    virtual bool AddScene(TImageVideo* item, int nLineType) { return (void)item, (void)nLineType, true; }
    // Frees the item's engine objects; the item itself stays (undo may bring it back).
    virtual void RemoveScene(TImageVideo* item, bool bKeepPlayHead) { (void)item, (void)bKeepPlayHead; }
    // Re-times the engine objects after items moved or changed length (row null: all rows).
    virtual void UpdateAllSceneTimeline(TImageVideo* exclude, TTimeLineItem* row, bool bSwitch,
                                        bool bUpdateTime) {
        (void)exclude, (void)row, (void)bSwitch, (void)bUpdateTime;
    }

    // The engine the timeline talks to; null while there is none (calls are then skipped).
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
    virtual void SetTextStatus(TImageVideo* item, bool bUse) { (void)item, (void)bUse; }
    virtual void DisplayVideoItemImage(int64_t nScrollPos, bool bForce) { (void)nScrollPos, (void)bForce; }
    virtual void StopRefreshVideoItemImage() {}
    virtual void ClearVideoItemImage() {}
    virtual void OpenEditPanel(TImageVideo* item) { (void)item; } // btnEditClick
    virtual void btnSplitClick() {}
    virtual bool IsSplitEnabled() { return false; }
    // Subtitle list rows and media files of other panels.
    virtual void DeleteSubtitleRow(void* row) { (void)row; }
    virtual void SetCurrentSubtitleItem(void* row) { (void)row; }
    virtual void ShowSubtitleRow(void* row, bool bShow, bool bPos) { (void)row, (void)bShow, (void)bPos; }
    virtual void RedrawSubtitleRow(void* row) { (void)row; }
    virtual QString GetAspectMaterialFile(const QString& folder, int nAspect) {
        return (void)folder, (void)nAspect, QString();
    }
    virtual void SetProjectCover(const QString& project, const QString& file, const QString& recentList) {
        (void)project, (void)file, (void)recentList;
    }
    virtual void CheckResetBtnState() {}
    virtual bool IsRectSelecting() { return false; } // g_bIsRectSelecting
    // An edit changed the project (g_bProjectChanged).
    virtual void SetProjectChanged() {}
    // Undo and redo buttons (btnReback, btnRecover and the clip menu's items).
    virtual void SetUndoRedoState(bool bCanUndo, bool bCanRedo) { (void)bCanUndo, (void)bCanRedo; }

    static TimelineHost* instance(); // never null: a default host answers until one is set
    static void setInstance(TimelineHost* host);
};
