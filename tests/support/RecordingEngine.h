#pragma once
// Records every engine and host call the timeline makes, as text lines. It implements the whole
// engine port; state questions answer from the public fields below.
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"

#include <QStringList>

class RecordingEngine : public TimelineEngine, public TimelineHost {
public:
    RecordingEngine() {
        TimelineEngine::setInstance(this);
        TimelineHost::setInstance(this);
    }
    ~RecordingEngine() override {
        TimelineEngine::setInstance(nullptr);
        TimelineHost::setInstance(nullptr);
    }
    static QString h(const void* p) { return QString::number(reinterpret_cast<quintptr>(p)); }

    QStringList calls;
    int result = 1;
    bool editStatus = false;
    int64_t playbackTime = 0;
    // Preview and panel state the timeline asks about (defaults as the base interfaces).
    bool virtualVideo = false;
    bool previewPlaying = false;
    bool playerMaximised = false;
    bool singlePreviewPaused = false;
    bool messageBoxOpen = false;
    bool splitEnabled = false;
    int editType = 0;
    int nextSceneResult = 1; // what AddScene-like engine calls answer
    bool projectChanged = false;
    bool canUndo = false;
    bool canRedo = false;
    bool singlePreviewActive = false;
    bool singlePreviewPlaying = false;
    bool upLayerVisible = false;
    int64_t singleTotalTime = 0;
    double playSpeed = 1.0;
    QImage thumbnail;

    void rdVESetSceneStatus(HSCENE s, int n) override {
        calls << QString("SceneStatus %1 %2").arg(h(s)).arg(n);
    }
    void rdVEPreviewRefresh() override { calls << "PreviewRefresh"; }
    int rdVESetAudioMediaVolFactor(HAUDIOMEDIA a, double f) override {
        calls << QString("AudioVol %1 %2").arg(h(a)).arg(f);
        return result;
    }
    int rdVESetMediaFactor(HMEDIA m, float f) override {
        calls << QString("MediaVol %1 %2").arg(h(m)).arg(f);
        return result;
    }
    HMEDIAAREA rdVEMediaAddZoom(HMEDIA m, int64_t s, int64_t d, const SLIDE_RECT&) override {
        calls << QString("AddZoom %1 %2 %3").arg(h(m)).arg(s).arg(d);
        return reinterpret_cast<HMEDIAAREA>(quintptr(0x5000 + calls.size()));
    }
    int rdVEMediaDeleteZoom(HMEDIA m, HMEDIAAREA z) override {
        calls << QString("DeleteZoom %1 %2").arg(h(m)).arg(h(z));
        return 1;
    }
    int rdVESetSceneTransitionWithShader(HSCENE s, const QByteArray& f, int64_t d) override {
        calls << QString("Shader %1 %2 %3").arg(h(s)).arg(QString::fromUtf8(f)).arg(d);
        return 1;
    }
    int rdVESetSceneTransitionWithGrayImage(HSCENE s, const QByteArray& f, int64_t d) override {
        calls << QString("GrayImage %1 %2 %3").arg(h(s)).arg(QString::fromUtf8(f)).arg(d);
        return 1;
    }
    int rdVEMediaUpdateZoom(HMEDIA m, HMEDIAAREA z, const SLIDE_RECT&, int64_t s, int64_t d) override {
        calls << QString("UpdateZoom %1 %2 %3 %4").arg(h(m)).arg(h(z)).arg(s).arg(d);
        return 1;
    }
    int rdVESetCaptionShowRect(HCAPTION c, const SLIDE_RECT& rc) override {
        calls << QString("CaptionRect %1 %2 %3 %4 %5")
                     .arg(h(c))
                     .arg(rc.Left)
                     .arg(rc.Top)
                     .arg(rc.Right)
                     .arg(rc.Bottom);
        return 1;
    }
    void rdVEPreviewSeek(int64_t t) override { calls << QString("PreviewSeek %1").arg(t); }
    int64_t rdVEGetCurrentPlaybackTime() override { return playbackTime; }
    void SeekToTime(bool b, int64_t t) override {
        calls << QString("SeekToTime %1 %2").arg(b).arg(t);
        g_nSeekTime = t;
    }
    void ClosePictureInVideoUpLayer() override { calls << "CloseUpLayer"; }
    void ShowPictureInVideoUpLayer(TImageVideo*, int64_t t) override {
        calls << QString("ShowUpLayer %1").arg(t);
    }

    bool HasVirtualVideo() override { return virtualVideo; }
    bool IsSinglePreviewActive() override { return singlePreviewActive; }
    bool IsSinglePreviewPlaying() override { return singlePreviewPlaying; }
    void SwithcMainPlay(bool b) override { calls << QString("SwithcMainPlay %1").arg(b); }
    void PauseSingleMaterialPreview() override { calls << "PauseSingle"; }
    void PlaySingleMaterial() override { calls << "PlaySingle"; }
    void TimerSeekMainTimer() override { calls << "TimerSeekMain"; }
    void SetbtnPlaySlipPos(int64_t t) override { calls << QString("PlaySlipPos %1").arg(t); }
    void SetSingleMaterialSeekTime(int64_t t) override { calls << QString("SingleSeek %1").arg(t); }
    int64_t SingleMaterialTotalTime() override { return singleTotalTime; }
    double PlaySpeed() override { return playSpeed; }
    void RefreshCropSnapshot() override { calls << "RefreshCropSnapshot"; }
    void RefreshPictureInVideoUpLayer() override { calls << "RefreshUpLayer"; }
    bool IsPictureInVideoUpLayerVisible() override { return upLayerVisible; }
    QImage GetMediaThumbnail(const QString&, int64_t, int, int) override { return thumbnail; }
    void ClosePreview() override { calls << "ClosePreview"; }
    bool IsPreviewPlaying() override { return previewPlaying; }
    bool IsPlayerMaximised() override { return playerMaximised; }
    bool IsSinglePreviewPaused() override { return singlePreviewPaused; }
    void PauseMaterial(bool, bool) override { calls << "PauseMaterial"; }
    void PlayMaterial() override { calls << "PlayMaterial"; }

    bool AddScene(TImageVideo*, int nLineType) override {
        calls << QString("AddScene %1").arg(nLineType);
        return nextSceneResult == 1;
    }
    void RemoveScene(TImageVideo*, bool) override { calls << "RemoveScene"; }
    void UpdateAllSceneTimeline(TImageVideo*, TTimeLineItem*, bool, bool) override { calls << "Retime"; }
    bool InitPlayAllMaterial() override {
        calls << "InitPlayAll";
        return true;
    }
    bool AddTrans(TImageVideo*) override {
        calls << "AddTrans";
        return true;
    }
    void RecreateMedia(TImageVideo*) override { calls << "RecreateMedia"; }
    bool RefreshScene(TImageVideo*, bool b, bool bRedraw = true) override {
        calls << QString("RefreshScene %1").arg(b) + (bRedraw ? QString() : QStringLiteral(" quiet"));
        return false;
    }
    void UpdateTextSceneTimeline(TImageVideo*) override { calls << "RetimeText"; }
    void RefreshTotalTime(bool b) override { calls << QString("RefreshTotalTime %1").arg(b); }
    SLIDE_RECT GetAutoMaterialPos(TImageVideo*) override { return {0, 0, 1, 1}; }

    QString ReadText(const QString& key) override { return key; }
    void SetProjectChanged() override { projectChanged = true; }
    void SetUndoRedoState(bool u, bool r) override {
        canUndo = u;
        canRedo = r;
    }
    bool IsMessageBoxOpen() override { return messageBoxOpen; }
    int EditType() override { return editType; }
    bool IsSplitEnabled() override { return splitEnabled; }
    void btnSplitClick() override { calls << "Split"; }
    void ShowToast(const QString& text, int) override { calls << "Toast " + text; }
    bool IsInEditStatus() override { return editStatus; }
    void UnSelectedVideoTimeLineItem(TImageVideo*) override { calls << "UnSelectAll"; }
    void SetTextStatus(TImageVideo*, bool b) override { calls << QString("TextStatus %1").arg(b); }
    void DisplayVideoItemImage(int64_t, bool) override { calls << "DisplayThumbnails"; }
    void ClearVideoItemImage() override { calls << "ClearThumbnails"; }
};
