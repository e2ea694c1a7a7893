/*
 * Stands in for both the engine and the host while timeline code runs: the object registers itself
 * as both global instances, so calls made through them land here and leave a line in `calls`, or
 * in `transitions` for what a clip's scene takes. An announced edit is taken apart item by item,
 * its change bits leading to the helpers below, and closes with a line of its own. Whether a
 * scene, media or zoom helper writes anything depends on the numbers in `handles`, where zero
 * means nothing was made for the item. Overrides that answer a question read a field or give a
 * fixed value and leave no line.
 */
#pragma once
// Records every engine and host call the timeline makes, as text lines. It implements the whole
// engine port; state questions answer from the public fields below.
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackSwitches.h"

#include <QHash>
#include <QStringList>

class RecordingEngine : public TimelineEngine, public TimelineHost {
public:
    RecordingEngine() {
        tl::takeNotedChanges(); // an earlier test's notes are not this one's
        TimelineEngine::setInstance(this);
        TimelineHost::setInstance(this);
    }
    ~RecordingEngine() override {
        // Both instances go to null, not back to what was set before. Of two recorders alive
        // together, the first to be destroyed leaves the other unregistered.
        TimelineEngine::setInstance(nullptr);
        TimelineHost::setInstance(nullptr);
    }
    // Both overloads print plain decimal, so a test can build the line it expects from the same
    // number: after setScene(item, 7), ShowScene(item, true) writes "SceneStatus 7 1".
    static QString h(const void* p) { return QString::number(reinterpret_cast<quintptr>(p)); }
    static QString h(quintptr p) { return QString::number(p); }

    // What the engine made for an item, as the bridge keeps it (items hold no handles): a test
    // sets numbers to stand for the engine objects the timeline's calls then name.
    struct Handles {
        quintptr scene = 0, media = 0;
        QHash<int, quintptr> captions;
    };
    QHash<const TImageVideo*, Handles> handles;
    // The readers use value(), so an unknown item or caption answers 0 and no entry is made for
    // it; the setters use operator[], which makes the entry on first use.
    quintptr scene(const TImageVideo* item) const { return handles.value(item).scene; }
    quintptr media(const TImageVideo* item) const { return handles.value(item).media; }
    quintptr caption(const TImageVideo* item, int i) const { return handles.value(item).captions.value(i); }
    void setScene(const TImageVideo* item, quintptr h) { handles[item].scene = h; }
    void setMedia(const TImageVideo* item, quintptr h) { handles[item].media = h; }
    void setCaption(const TImageVideo* item, int i, quintptr h) { handles[item].captions[i] = h; }
    bool HasScene(const TImageVideo* item) override { return scene(item) != 0; }
    bool HasMedia(const TImageVideo* item) override { return media(item) != 0; }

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
    QImage thumbnail;

    // The engine calls the bridge makes in answer to an announcement, recorded as lines.
    bool ShowScene(TImageVideo* item, bool bShown) {
        // Without a scene nothing is recorded and the answer is false, so a missing line can mean
        // that the test set no handle.
        if (!scene(item))
            return false;
        calls << QString("SceneStatus %1 %2").arg(h(scene(item))).arg(bShown ? 1 : 0);
        return true;
    }
    void RefreshPreview() override { calls << "PreviewRefresh"; }
    // A music row's volume is named by the scene handle, any other row's by the media handle. The
    // scene is required in both cases; an item outside a music row that has a scene but no media
    // leaves no line.
    void ApplyVolume(TImageVideo* item, const TTimeLineItem* row) {
        if (!scene(item))
            return;
        const double f = tl::effectiveVolumeFactor(row->bMute, *item->VideoEditInfo());
        if (row->nType == Material_TYPE_MUSIC)
            calls << QString("AudioVol %1 %2").arg(h(scene(item))).arg(f);
        else if (media(item))
            calls << QString("MediaVol %1 %2").arg(h(media(item))).arg(float(f));
    }
    void AddZoom(TImageVideo* clip, TImageVideo* zoom) {
        // A zoom that already has a scene is not added twice, and a clip without media cannot take
        // one.
        if (!media(clip) || scene(zoom))
            return;
        calls << QString("AddZoom %1 %2 %3")
                     .arg(h(media(clip)))
                     .arg(zoom->VideoItemInfo().nStartTimeLine)
                     .arg(zoom->Duration());
        // The zoom's made-up handle is taken after its line was appended, so as the first line it
        // gets 0x5000 + 1. Later zooms get higher numbers as long as the list grows; a test that
        // clears `calls` can see a number come again.
        setScene(zoom, quintptr(0x5000 + calls.size()));
    }
    // The handle is reset even when no line was written, so that AddZoom takes the zoom as new
    // afterwards.
    void RemoveZoom(TImageVideo* clip, TImageVideo* zoom) {
        if (media(clip) && scene(zoom))
            calls << QString("DeleteZoom %1 %2").arg(h(media(clip))).arg(h(scene(zoom)));
        setScene(zoom, 0);
    }
    // A null `only` re-times all of the clip's zooms that have a scene; otherwise just that one,
    // and only if it is in the clip's ListScale.
    void RetimeZooms(TImageVideo* clip, TImageVideo* only) {
        if (!media(clip))
            return;
        for (TImageVideo* z : clip->ListScale)
            if ((!only || z == only) && scene(z))
                calls << QString("UpdateZoom %1 %2 %3 %4")
                             .arg(h(media(clip)))
                             .arg(h(scene(z)))
                             .arg(z->VideoItemInfo().nStartTimeLine)
                             .arg(z->Duration());
    }
    // The transition a clip's scene takes (AddTrans and a tried one), as the bridge sets it.
    QStringList transitions;
    // Only the material types "shader" and "image" leave a line, as Shader or GrayImage with scene
    // handle, path and duration. Another type, a clip without a scene or a null transition is
    // passed over silently.
    void recordTransition(const TImageVideo* clip, const TImageVideo* t) {
        if (!scene(clip) || !t)
            return;
        const QString kind = t->strMaterialType() == QLatin1String("shader")  ? QStringLiteral("Shader")
                             : t->strMaterialType() == QLatin1String("image") ? QStringLiteral("GrayImage")
                                                                              : QString();
        if (!kind.isEmpty())
            transitions
                << QString("%1 %2 %3 %4").arg(kind, h(scene(clip)), t->strMaterialPath()).arg(t->Duration());
    }
    // A tried transition shows up in `transitions` alone, while AddTrans also writes to `calls`;
    // that tells the two apart.
    void PreviewTransition(TImageVideo* clip, const TImageVideo* t) override { recordTransition(clip, t); }
    void PreviewSeek(int64_t t) override { calls << QString("PreviewSeek %1").arg(t); }
    int64_t CurrentPlaybackTime() override { return playbackTime; }
    void SeekToTime(bool b, int64_t t) override {
        calls << QString("SeekToTime %1 %2").arg(b).arg(t);
        // The global seek time follows the request, so timeline code that reads it afterwards sees
        // the new position. playbackTime stays as the test set it.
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
    void SeekWhileDragging() override { calls << "SeekWhileDragging"; }
    void SetbtnPlaySlipPos(int64_t t) override { calls << QString("PlaySlipPos %1").arg(t); }
    void SetSingleMaterialSeekTime(int64_t t) override { calls << QString("SingleSeek %1").arg(t); }
    int64_t SingleMaterialTotalTime() override { return singleTotalTime; }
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

    // The answer comes from nextSceneResult, and no handle is given to the item: a test that needs
    // HasScene to be true afterwards must call setScene itself.
    bool AddScene(TImageVideo*, int nLineType) override {
        calls << QString("AddScene %1").arg(nLineType);
        return nextSceneResult == 1;
    }
    void RemoveScene(TImageVideo*, bool) override { calls << "RemoveScene"; }
    void UpdateAllSceneTimeline(TImageVideo*, TTimeLineItem*, bool, bool) override { calls << "Retime"; }
    // The end of one request (the bridge re-times the announced row, or every row, there).
    // Each changed item is answered first, as the bridge does.
    std::vector<tl::ItemChanges> announced; // every item change announced, in order
    // The items' own lines come before the closing one. With a row of type 3 and no re-timing that
    // last line reads "Announce 3 untimed"; with no row and re-timing it is just "Announce".
    void Announce(const tl::EditAnnouncement& a) override {
        announced.insert(announced.end(), a.items.begin(), a.items.end());
        for (const tl::ItemChanges& c : a.items)
            answer(c.item, c.what);
        calls << (a.row ? QString("Announce %1").arg(a.row->nType) : QStringLiteral("Announce")) +
                     (a.retime ? QString() : QStringLiteral(" untimed"));
    }
    // Turns one item's change bits into calls, in a fixed order that tests comparing whole lists
    // depend on. An item that is in no row leaves nothing.
    void answer(TImageVideo* item, unsigned what) {
        const TTimeLineItem* row = item->TimeLineItem();
        if (!row)
            return;
        const bool textRow = row->nType == Material_TYPE_TEXT || row->nType == Material_TYPE_TEXT_AUDIO ||
                             item->MaterialType() == Material_TYPE_TEXT;
        // Text items take this branch alone and return before the scene and media steps. Remade
        // pictures take precedence over retaken texts, and they also suppress the ShowCaptions
        // line. That line ends in 0 when the row is hidden or a text window stands in for the
        // item.
        if (textRow) {
            if (what & tl::ChangedPictures)
                calls << "RemakeCaptions";
            else if (what & tl::ChangedTexts)
                calls << "RetakeCaptions";
            if ((what & tl::ChangedShown) && !(what & tl::ChangedPictures))
                calls << QString("ShowCaptions %1").arg(row->bUse && !TextWindowStandsIn(item));
            return;
        }
        if ((what & tl::ChangedMedia) && scene(item))
            calls << "RecreateMedia";
        if (what & tl::ChangedZooms)
            syncZooms(item);
        // A settings change stands for sound and visibility too: with ChangedSettings set, neither
        // ApplyVolume nor ShowScene runs, even if their bits are set. An item with a scene then
        // leaves "RefreshScene 0 quiet", one without leaves nothing.
        if (what & tl::ChangedSettings) {
            if (scene(item))
                RefreshScene(item, false, false);
        } else {
            if (what & tl::ChangedSound)
                ApplyVolume(item, row);
            if (what & tl::ChangedShown)
                ShowScene(item, row->bUse);
        }
        // Needs a video row and a scene. If the clip has no transition now, "AddTrans" is still
        // written but `transitions` gets no entry.
        if ((what & tl::ChangedTransition) && row->nType == Material_TYPE_VIDEO && scene(item)) {
            calls << "AddTrans";
            recordTransition(item, item->imgTrans());
        }
    }
    // The zooms the recorder made for each clip, as the bridge keeps them: new ones are added,
    // kept ones re-timed, gone ones deleted.
    QHash<const TImageVideo*, QList<const TImageVideo*>> zoomsOf;
    void syncZooms(TImageVideo* clip) {
        // Gone zooms are handled first. They are only compared and looked up by address, never
        // dereferenced, so they may already have been destroyed.
        for (const TImageVideo* z : zoomsOf.value(clip))
            if (!clip->ListScale.contains(const_cast<TImageVideo*>(z))) {
                if (media(clip) && scene(z))
                    calls << QString("DeleteZoom %1 %2").arg(h(media(clip))).arg(h(scene(z)));
                // Dropping the entry keeps a later zoom that is allocated at the same address from
                // inheriting the old handle.
                handles.remove(z);
            }
        QList<const TImageVideo*> kept;
        for (TImageVideo* z : clip->ListScale) {
            // A zoom with a scene is re-timed, one without is added. For example, with one known
            // and one new zoom on a clip with media, this gives one UpdateZoom and one AddZoom
            // line, in ListScale order.
            if (scene(z))
                RetimeZooms(clip, z);
            else
                AddZoom(clip, z);
            // Asked again because AddZoom does nothing on a clip without media. Such a zoom is not
            // kept, and the next zoom change tries to add it again.
            if (scene(z))
                kept << z;
        }
        zoomsOf.insert(clip, kept);
    }
    bool InitPlayAllMaterial() override {
        calls << "InitPlayAll";
        return true;
    }
    // Called directly, this writes its line even for a clip without a scene, unlike the announced
    // path, which checks first.
    bool AddTrans(TImageVideo* clip) override {
        calls << "AddTrans";
        recordTransition(clip, clip->imgTrans());
        return true;
    }
    void RecreateMedia(TImageVideo*) override { calls << "RecreateMedia"; }
    // Answers false even though the call is recorded; the suffix " quiet" marks a call that asked
    // for no redraw.
    bool RefreshScene(TImageVideo*, bool b, bool bRedraw = true) override {
        calls << QString("RefreshScene %1").arg(b) + (bRedraw ? QString() : QStringLiteral(" quiet"));
        return false;
    }
    void RefreshTotalTime(bool b) override { calls << QString("RefreshTotalTime %1").arg(b); }
    SLIDE_RECT GetAutoMaterialPos(TImageVideo*) override { return {0, 0, 1, 1}; }

    // The key itself is the text, so looked-up texts do not depend on a language.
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
    const TImageVideo* textWindowOn = nullptr; // the item a text window stands in for
    // The null check matters because textWindowOn is null by default: without it, a null item
    // would match.
    bool TextWindowStandsIn(const TImageVideo* item) override { return item && item == textWindowOn; }
    void DisplayVideoItemImage(int64_t, bool) override { calls << "DisplayThumbnails"; }
    void ClearVideoItemImage() override { calls << "ClearThumbnails"; }
};
