#pragma once
// Records every engine and host call the timeline makes, as text lines.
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

    void rdVESetSceneStatus(VEHandle s, int n) override {
        calls << QString("SceneStatus %1 %2").arg(h(s)).arg(n);
    }
    void rdVEPreviewRefresh() override { calls << "PreviewRefresh"; }
    int rdVESetAudioMediaVolFactor(VEHandle a, double f) override {
        calls << QString("AudioVol %1 %2").arg(h(a)).arg(f);
        return result;
    }
    int rdVESetMediaFactor(VEHandle m, float f) override {
        calls << QString("MediaVol %1 %2").arg(h(m)).arg(f);
        return result;
    }
    VEHandle rdVEMediaAddZoom(VEHandle m, int64_t s, int64_t d, const SLIDE_RECT&) override {
        calls << QString("AddZoom %1 %2 %3").arg(h(m)).arg(s).arg(d);
        return reinterpret_cast<VEHandle>(quintptr(0x5000 + calls.size()));
    }
    int rdVEMediaDeleteZoom(VEHandle m, VEHandle z) override {
        calls << QString("DeleteZoom %1 %2").arg(h(m)).arg(h(z));
        return 1;
    }
    int rdVESetSceneTransitionWithShader(VEHandle s, const QByteArray& f, int64_t d) override {
        calls << QString("Shader %1 %2 %3").arg(h(s)).arg(QString::fromUtf8(f)).arg(d);
        return 1;
    }
    int rdVESetSceneTransitionWithGrayImage(VEHandle s, const QByteArray& f, int64_t d) override {
        calls << QString("GrayImage %1 %2 %3").arg(h(s)).arg(QString::fromUtf8(f)).arg(d);
        return 1;
    }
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
