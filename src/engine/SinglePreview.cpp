/*
 * Plays one library material or edited clip in an engine virtual video of its own, beside the
 * timeline's player. InitPlaySingleMaterial chooses the file, makes the virtual video if there is
 * none, has BuildMaterial fill it with scenes and shows it; the transport methods then play, pause
 * and seek it. The g_ variables hold the engine handles, status, position and length that these
 * methods share. Positions are kept in material time and converted to engine time at the speed in
 * force: the play speed while playing, 1.0 while paused. The end of play arrives through static
 * callbacks, which look the object up by id and queue the work to its own thread.
 */
#include "engine/SinglePreview.h"

#include "core/Log.h"
#include "engine/ClipSettings.h"
#include "engine/InContextPreview.h"
#include "engine/SceneRules.h"
#include "engine/TextPictures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace eb {

namespace {

// Previews by the user value of their play-finished callbacks, so a callback never reaches a
// preview that has gone.
QMutex g_singlePreviewsLock;
QHash<int32_t, SinglePreview*> g_singlePreviews;
// Counted up under the lock and not handed back when a preview goes, so a late callback with an
// old id finds no entry instead of a newer preview.
int32_t g_nNextPreviewId = 1;

void logFailed(const char* call, int res) {
    WriteLog(QStringLiteral("%1 失败，返回值:%2").arg(QLatin1String(call)).arg(res));
}

QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

// The kinds whose handle sits in g_hSingleMeterialEffect and has to be given a new end when the
// speed changes.
bool isEffectKind(int k) {
    return k == Material_TYPE_FILTER || k == Material_TYPE_VIDEOEFFECT || k == Material_TYPE_OVERLAY;
}

} // namespace

SinglePreview::SinglePreview(EngineBridge& bridge, QObject* parent) : QObject(parent), m_bridge(bridge) {
    {
        QMutexLocker lock(&g_singlePreviewsLock);
        // The id is what the engine gets as user value; a raw pointer could not be checked for
        // being alive when it comes back.
        m_nId = g_nNextPreviewId++;
        g_singlePreviews.insert(m_nId, this);
    }
    TimerPlaySingleMeterial.setInterval(100);
    connect(&TimerPlaySingleMeterial, &QTimer::timeout, this, &SinglePreview::TimerPlaySingleMeterialTimer);
    m_bridge.SetSinglePreview(this);
    // The clip-editing panels answer through the timeline's hooks: the selected item while a
    // panel is open for it, and the crop snapshot through the timeline's engine.
    hooks.editedItem = [](int& editType) -> TImageVideo* {
        TimelineHost* host = TimelineHost::instance();
        // editType is written just when an item is returned, so callers set it to 0 beforehand and
        // read it after a non-null answer.
        if (!host->IsInEditStatus() || !g_SelectVideoTimeLineItem)
            return nullptr;
        editType = host->EditType();
        return g_SelectVideoTimeLineItem;
    };
    hooks.refreshCropSnapshot = [] {
        if (tl::OverlayPort* engine = tl::overlay())
            engine->RefreshCropSnapshot();
    };
}

SinglePreview::~SinglePreview() {
    {
        // Taking the lock waits for a callback that is using this object at the moment. Once the
        // entry is gone no new call can be queued, and Qt drops those still queued when the
        // QObject is destroyed.
        QMutexLocker lock(&g_singlePreviewsLock);
        g_singlePreviews.remove(m_nId);
    }
    // Another preview may have registered with the bridge since; its registration must stay.
    if (m_bridge.SinglePreviewObject() == this)
        m_bridge.SetSinglePreview(nullptr);
    DestroyVirtualVideo();
}

void SinglePreview::SetPlayer(ve::FrameSink* sink, int nWidth, int nHeight) {
    m_sink = sink;
    // A width or height of 0 or less is ignored and the former size kept, so that the display
    // ratio is not computed from it. The sink is replaced either way, and may be null.
    if (nWidth > 0 && nHeight > 0) {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
    }
    if (g_hVirualPlaySingleMeterial) {
        ::rdVESetPreviewWindowsHwnd(g_hVirualPlaySingleMeterial, sink);
        ::rdVESetDisplayRatio(g_hVirualPlaySingleMeterial, float(m_nWidth) / float(m_nHeight));
    }
}

// ------------------------------------------------------------------ the virtual video

bool SinglePreview::CreateVirtualVideo(bool bTextFinish) {
    // The finish callback is chosen once, for the life of this virtual video: a text preview
    // closes itself at the end, while the other previews go back to their first frame.
    HVIRTUALVIDEO vv = ::rdVEVirtualVideoCreate();
    if (!vv) {
        WriteLog(QStringLiteral("rdVEVirtualVideoCreate 失败，返回值:0"));
        return false;
    }
    ::rdVESetPreviewPlayFinishCallback(
        vv, bTextFinish ? &SinglePreview::OnTextPreviewPlayFinish : &SinglePreview::OnSinglePreviewPlayFinish,
        m_nId);
    // The steps run as a chain. The first that fails leaves its name in failed and its code in
    // res, and the later ones are skipped, so the log shows the real cause.
    int res = ::rdVESetDisplayRatio(vv, float(m_nWidth) / float(m_nHeight));
    const char* failed = res != 1 ? "rdVESetDisplayRatio" : nullptr;
    if (!failed && (res = ::rdVESetPreviewWindowsHwnd(vv, m_sink)) != 1)
        failed = "rdVESetPreviewWindowsHwnd";
    if (!failed && (res = ::rdVEPreviewInit(vv)) != 1)
        failed = "rdVEPreviewInit";
    if (failed) {
        // No half-made engine stays behind: the next preview starts from nothing.
        logFailed(failed, res);
        ::rdVESetPreviewWindowsHwnd(vv, nullptr);
        ::rdVEVirtualVideoDestory(vv);
        return false;
    }
    g_hVirualPlaySingleMeterial = vv;
    // A new number for a new virtual video: finish messages still queued for an earlier one no
    // longer match and are dropped.
    ++m_nGeneration;
    const double volume = hooks.volume ? hooks.volume() : 1.0;
    // A refused volume is just logged, since the virtual video is already usable without it.
    if ((res = ::rdVESetVolume(vv, volume)) != 1)
        logFailed("rdVESetVolume", res);
    return true;
}

void SinglePreview::DestroyVirtualVideo() {
    TimerPlaySingleMeterial.stop();
    if (!g_hVirualPlaySingleMeterial)
        return;
    HVIRTUALVIDEO vv = g_hVirualPlaySingleMeterial;
    // The global is cleared and the generation raised before the engine is stopped. A finish
    // reported during the stop then finds a null handle when it is handled or, if another virtual
    // video has been made by then, a different generation. Either way it is ignored.
    g_hVirualPlaySingleMeterial = nullptr;
    ++m_nGeneration;
    ::rdVEPreviewStop(vv);
    ::rdVESetPreviewWindowsHwnd(vv, nullptr);
    ::rdVEVirtualVideoDestory(vv);
}

// Clears the variables without freeing anything. Call it after the scenes, captions or the whole
// virtual video have been released, because the handles needed for that are lost here.
void SinglePreview::ForgetHandles() {
    g_hSingleMeterialScene = nullptr;
    g_hSingleMeterialMedia = nullptr;
    g_hSingleMeterialMediaBK = nullptr;
    g_hSingleMeterialAudio = nullptr;
    g_hSingleMeterialEffect = nullptr;
    g_hSingleMeterialScene2 = nullptr;
    g_arrSingleMeterialCaption.clear();
    g_arrSingleMeterialTextParam.clear();
}

void SinglePreview::SetStatus(int nStatus) {
    // Repeated calls with the same status are silent, so callers can set it without checking and
    // listeners hear real changes.
    if (g_nPlayStatusSingleMeterial == nStatus)
        return;
    g_nPlayStatusSingleMeterial = nStatus;
    emit statusChanged(nStatus);
}

void SinglePreview::SetActive(bool bActive) {
    // The old state is read before the bridge is changed, so that activeChanged goes out on a real
    // switch. The hook runs on each call, which brings the right player forward again even without
    // a switch.
    const bool was = m_bridge.PlayType() == 1;
    m_bridge.SetPlayType(bActive ? 1 : 0);
    if (hooks.showSinglePlayer)
        hooks.showSinglePlayer(bActive);
    if (was != bActive)
        emit activeChanged(bActive);
}

void SinglePreview::ShowProgress() {
    emit progressChanged(g_nSingleMeterialPos, g_nSingleMeterialTotalTime);
}

// ------------------------------------------------------------------ building a preview

bool SinglePreview::InitPlaySingleMaterial(const tl::MaterialTile* tile, TVideoEditInfo* edit, bool bRebuild,
                                           bool bKeepPlaying) {
    // True means that a preview built here is ready, whether new or kept. False covers failures
    // but also the cases handled elsewhere: music, text, and a range shown by the timeline's
    // player.
    if (!tile)
        return false;
    // A timeline that is playing is paused first, or both players would run at once.
    if (m_bridge.PlayType() == 0 && m_bridge.PlayStatus() == PLAY_STATUS_PLAYING)
        m_bridge.PauseMaterial(true, true);
    if (hooks.closeOverlay)
        hooks.closeOverlay();
    if (bRebuild)
        ClearSingleMaterialScenes();
    if (m_inContext)
        m_inContext->RemoveInContextPreviewItem();

    if (tile->FnType == Material_TYPE_MUSIC) {
        if (hooks.closeEditPanel)
            hooks.closeEditPanel();
        if (m_bridge.PlayType() == 1)
            ReturnToTimelinePlayer(true); // the emptied player does not stay in front
        CloseSingleMaterialPreview();
        if (hooks.showAudioPreview)
            hooks.showAudioPreview(*tile);
        return false;
    }
    // Tried just for a material without edit settings. When the timeline's player takes the range,
    // no virtual video is made here.
    if (!edit && m_inContext && m_inContext->SetInContextPreviewRange(*tile)) {
        // The timeline player plays the range.
        if (hooks.showSinglePlayer)
            hooks.showSinglePlayer(false);
        return false;
    }
    if (tile->FnType == Material_TYPE_TEXT) {
        PaintedTextWindows windows(QSize(m_nWidth, m_nHeight));
        // The template's own texts from its style file; a file that cannot be read shows its name.
        if (!windows.AddStyleFile(tile->strMaterialPath))
            windows.Add(PaintedTextWindows::CentredText(
                tile->FstrDisplayText.isEmpty() ? tile->MaterialNetInfo.strName : tile->FstrDisplayText));
        InitPlayText(tile, bRebuild || !g_hVirualPlaySingleMeterial, bKeepPlaying, windows);
        return false;
    }
    // The tile is not compared with the one on show. A caller that wants a different material
    // passes bRebuild; otherwise an existing preview is kept as it is.
    const bool rebuild = bRebuild || !g_hVirualPlaySingleMeterial || !m_bHasTile;
    bool bResult = true;
    if (rebuild) {
        // The file first: a missing one leaves the timeline player shown and active.
        QString file = tile->FAddVideoInfo.strPath;
        // The picture to show is chosen by kind: an animation plays its own material file, kinds
        // with sample pictures show the first sample, and the rest play the file from the tile's
        // video info. A reversed copy of an edited clip overrides that choice below, provided it
        // exists on disk.
        const QStringList samples = SamplePictureNames(tile->FnType, tile->MaterialNetInfo.strName);
        if (tile->FnType == Material_TYPE_ANIMATION)
            file = tile->strMaterialPath;
        else if (!samples.isEmpty())
            file = SamplePictureFile(sampleDir, samples.first(), tile->FAddVideoInfo.strCover);
        if (edit && edit->bReversePlay && !edit->strReverseFile.isEmpty() &&
            QFileInfo::exists(edit->strReverseFile))
            file = edit->strReverseFile;
        if (file.isEmpty() || !QFileInfo::exists(file)) {
            // Nothing is built and the timeline's player stays (or becomes again) the active one.
            if (m_bridge.PlayType() == 1)
                ReturnToTimelinePlayer(true);
            if (hooks.fileNotExists)
                hooks.fileNotExists(file);
            return false;
        }
        m_strFile = file;
        // The tile is copied because a later speed change reads its kind and material path after
        // this call has returned and the caller's pointer may no longer be valid.
        m_tile = *tile;
        m_bHasTile = true;
        g_nSingleMeterialPos = 0;
        g_nSingleMeterialTotalTime = 0;
        SetStatus(PLAY_STATUS_STOP);
        SetActive(true);
        ShowProgress();
        // An existing virtual video is used again with its scenes cleared. If none can be made,
        // m_bHasTile goes back to false so that the next call rebuilds instead of taking this
        // preview as ready.
        if (!g_hVirualPlaySingleMeterial && !CreateVirtualVideo(false)) {
            m_bHasTile = false;
            ReturnToTimelinePlayer(true);
            return false;
        }
        if (!BuildMaterial(m_tile, edit)) {
            // Nothing half-built stays: the scenes made so far go again.
            ClearSingleMaterialScenes();
            m_bHasTile = false;
            bResult = false;
        }
    }
    // Replaces the tile's own duration, which BuildMaterial stored as a first value, with the
    // length the engine reports for what was built.
    g_nSingleMeterialTotalTime = ::rdVEGetTotalPlaybackTime(g_hVirualPlaySingleMeterial);
    if (!rebuild) {
        // The same material again: its preview stays as it was.
        SetActive(true);
        ShowProgress();
        return bResult;
    }
    if (!bResult) {
        ShowProgress();
        return false;
    }
    SetActive(true);
    TimerPlaySingleMeterial.stop();
    ::rdVEPreview(g_hVirualPlaySingleMeterial);
    g_nSingleMeterialPos = 0;
    // The preview has been started just above so that the engine has a picture; unless it is to
    // keep playing, it is paused at once and placed by the seek below.
    if (!bKeepPlaying) {
        PauseSingleMaterialPreview();
        g_nSingleMeterialPos = 0; // the first frame, whatever the engine ran meanwhile
        int editType = 0;
        TImageVideo* item = hooks.editedItem ? hooks.editedItem(editType) : nullptr;
        if (item && editType >= 0 && editType <= 3) {
            const TVideoItem& v = item->VideoItemInfo();
            // While a clip is being edited the preview opens at the timeline cursor. A clip
            // starting at 10 s with the cursor at 12 s opens at 2 s; a cursor outside the clip
            // leaves the position at 0.
            if (v.nStartTimeLine < g_nSeekTime && g_nSeekTime <= v.nEndTimeLine)
                g_nSingleMeterialPos = g_nSeekTime - v.nStartTimeLine;
        }
    } else {
        SetStatus(PLAY_STATUS_PLAYING);
        TimerPlaySingleMeterial.start();
    }
    ::rdVEPreviewSeek(g_hVirualPlaySingleMeterial,
                      EngineTimeOf(g_nSingleMeterialPos, g_fPlaySpeedSingleMeterial));
    ShowProgress();
    return true;
}

bool SinglePreview::BuildMaterial(const tl::MaterialTile& tile, TVideoEditInfo* edit) {
    HVIRTUALVIDEO vv = g_hVirualPlaySingleMeterial;
    const TAddVideoInfo& a = tile.FAddVideoInfo;
    const int kind = tile.FnType;
    g_nSingleMeterialTotalTime = a.nTotalTime;
    const int64_t L = SingleSceneLength(kind, edit != nullptr, edit ? edit->nCutStartTime : 0,
                                        edit ? edit->nCutEndTime : 0, a.nTotalTime);
    // A scene needs a length above 0. Nothing has been created yet, so this exit has nothing to
    // release.
    if (L <= 0) {
        WriteLog(QStringLiteral("InitPlaySingleMaterial: the material has no length"));
        return false;
    }
    g_hSingleMeterialScene = ::rdVECreateScene(0, L);
    WriteLog(QStringLiteral("InitPlaySingleMaterial--rdVECreateScene"));
    if (!g_hSingleMeterialScene)
        return false;
    const bool audioOnly = a.bAudio && !a.bImage;
    // Sound without a picture gets a still image as its scene. The sound itself belongs to the
    // virtual video and not to the scene, which is why clearing and changing speed deal with it
    // separately.
    if (audioOnly) {
        g_hSingleMeterialMedia = ::rdVESceneAddMedia(
            g_hSingleMeterialScene, utf8(skinDir + QStringLiteral("imgBigAudio.png")).constData());
        g_hSingleMeterialAudio =
            ::rdVEAddAudioMedia(vv, utf8(m_strFile).constData(), 1.0, 0, a.nTotalTime, 0, a.nTotalTime);
    } else {
        g_hSingleMeterialMedia = ::rdVESceneAddMedia(g_hSingleMeterialScene, utf8(m_strFile).constData());
    }
    // The scene has not joined the virtual video yet, so clearing that one's scenes would not
    // reach it; it is deleted here and its handle reset.
    if (!g_hSingleMeterialMedia) {
        ::rdVEDeleteScene(g_hSingleMeterialScene);
        g_hSingleMeterialScene = nullptr;
        logFailed("rdVESceneAddMedia", 0);
        return false;
    }
    ::rdVESetMediaDisplayMode(g_hSingleMeterialMedia, 0);
    int res = ::rdVESetMediaShowRect(g_hSingleMeterialMedia, kWholeFrame);
    if (res != 1) {
        logFailed("rdVESetMediaShowRect", res);
        return false;
    }
    // From here on the scene is part of the virtual video, and ClearSingleMaterialScenes removes
    // it through rdVEClearScenes if a later step fails.
    if ((res = ::rdVEAddScene(vv, g_hSingleMeterialScene)) != 1) {
        logFailed("rdVEAddScene", res);
        ::rdVEDeleteScene(g_hSingleMeterialScene);
        g_hSingleMeterialScene = nullptr;
        return false;
    }
    // A background picture is added after the clip and then moved to the bottom, or it would not
    // lie behind it. If it cannot be added the clip is still shown without it, but a refused show
    // rectangle fails the whole build.
    if (edit && edit->nBkType == 2 && !edit->strBKImage.isEmpty() && QFileInfo::exists(edit->strBKImage)) {
        g_hSingleMeterialMediaBK =
            ::rdVESceneAddMedia(g_hSingleMeterialScene, utf8(edit->strBKImage).constData());
        if (g_hSingleMeterialMediaBK) {
            ::rdVESetMediaDisplayMode(g_hSingleMeterialMediaBK, 3);
            if ((res = ::rdVESetMediaShowRect(g_hSingleMeterialMediaBK, kWholeFrame)) != 1) {
                logFailed("rdVESetMediaShowRect", res);
                return false;
            }
            ::rdSetMediaScenceBottomMost(g_hSingleMeterialScene, g_hSingleMeterialMediaBK);
            ::rdVEUpdateSceneTimeline(g_hSingleMeterialScene, 0, L);
        }
    }
    if (kind == Material_TYPE_TRANS) {
        const QStringList samples = SamplePictureNames(kind, {});
        const QString second = SamplePictureFile(sampleDir, samples.value(1), a.strCover);
        // A transition needs a second picture to lead into, so another scene follows the first
        // with the same length: with L at 3 s it runs from 3 s to 6 s. If it fails, the preview
        // goes on with the first scene.
        g_hSingleMeterialScene2 = ::rdVECreateScene(L, 2 * L);
        if (g_hSingleMeterialScene2) {
            HMEDIA m2 = ::rdVESceneAddMedia(g_hSingleMeterialScene2, utf8(second).constData());
            if (m2) {
                ::rdVESetMediaDisplayMode(m2, 0);
                ::rdVESetMediaShowRect(m2, kWholeFrame);
            }
            if ((res = ::rdVEAddScene(vv, g_hSingleMeterialScene2)) != 1)
                logFailed("rdVEAddScene", res);
        }
        ::rdVESetSceneTransitionMode(vv, g_hSingleMeterialScene, 3);
        const QByteArray path = utf8(tile.strMaterialPath);
        // The material type decides how the engine reads the file. A type that is neither shader
        // nor image gets no transition file.
        if (tile.strMaterialType == QLatin1String("shader"))
            ::rdVESetSceneTransitionWithShader(vv, g_hSingleMeterialScene, path.constData(),
                                               kTransitionLength);
        else if (tile.strMaterialType == QLatin1String("image"))
            ::rdVESetSceneTransitionWithGrayImage(vv, g_hSingleMeterialScene, path.constData(),
                                                  kTransitionLength);
    } else if (kind == Material_TYPE_FILTER || kind == Material_TYPE_VIDEOEFFECT) {
        // Filters and overlays are laid on the virtual video over the scene's full length. A null
        // handle does not fail the build: the sample then shows without the effect, and speed
        // changes skip it.
        g_hSingleMeterialEffect = ::rdVEAddFilter(vv, utf8(tile.strMaterialPath).constData(), 0, L);
    } else if (kind == Material_TYPE_OVERLAY) {
        const QString overlay = m_bridge.OverlayFileFor(tile.strMaterialPath);
        g_hSingleMeterialEffect = ::rdVEAddOverlay(vv, utf8(overlay).constData(), 0, L);
    }
    // Comes last because the edit settings are applied to the scene and media made above.
    if (edit)
        ApplyVideoEditInfo(g_hSingleMeterialScene, g_hSingleMeterialMedia, a, edit, 0, 0, -1, true, false);
    return true;
}

// ------------------------------------------------------------------ transport

void SinglePreview::PlaySingleMaterial() {
    if (!g_hVirualPlaySingleMeterial) {
        WriteLog(QStringLiteral("------------MateriaFileMouseUp PlaySingleMaterial nil exit"));
        return;
    }
    // Pausing sets the timelines back to speed 1.0, so the play speed has to be put on again
    // before each start. This also pauses a preview that is already playing.
    ApplySinglePreviewPlaySpeed(true, g_fPlaySpeedSingleMeterial);
    // Read after the speed change, which may just have turned playing into paused. A paused
    // preview continues from its place; a stopped one starts anew.
    const bool paused = g_nPlayStatusSingleMeterial == PLAY_STATUS_PAUSE;
    const int res = paused ? ::rdVEPreviewConintue(g_hVirualPlaySingleMeterial)
                           : ::rdVEPreview(g_hVirualPlaySingleMeterial);
    // On failure the status and the timer stay as they are, so the window does not show a play
    // that did not begin.
    if (res != 1) {
        const QString text =
            QStringLiteral("%1 失败，返回值:%2")
                .arg(paused ? QStringLiteral("rdVEPreviewConintue") : QStringLiteral("rdVEPreview"))
                .arg(res);
        WriteLog(text);
        if (hooks.reportFailure)
            hooks.reportFailure(text);
        return;
    }
    if (hooks.showSinglePlayer)
        hooks.showSinglePlayer(true);
    SetStatus(PLAY_STATUS_PLAYING);
    TimerPlaySingleMeterial.start();
}

void SinglePreview::PauseSingleMaterialPreview() {
    if (!g_hVirualPlaySingleMeterial)
        return;
    ::rdVEPreviewPause(g_hVirualPlaySingleMeterial);
    // Read after the pause, when the time stands still, and before the speed goes back to 1.0,
    // because it has to be converted at the speed it was played at.
    const int64_t engineTime = ::rdVEGetCurrentPlaybackTime(g_hVirualPlaySingleMeterial);
    SetStatus(PLAY_STATUS_PAUSE);
    TimerPlaySingleMeterial.stop();
    // Engine time back to material time at this player's own speed.
    g_nSingleMeterialPos = std::min(MaterialTimeOf(engineTime, g_fPlaySpeedSingleMeterial),
                                    std::max<int64_t>(g_nSingleMeterialTotalTime, 0));
    // A paused preview is always timed at speed 1.0.
    ApplySinglePreviewPlaySpeed(false, 1.0);
    ShowProgress();
}

// With bShowFirstFrame the preview ends up paused at 0 and not stopped, because showing a picture
// takes a short run and a pause. The next play therefore continues from there. Without it the
// status stays at stop.
void SinglePreview::StopSingleMaterialPreview(bool bShowFirstFrame) {
    if (!g_hVirualPlaySingleMeterial)
        return;
    if (g_nPlayStatusSingleMeterial != PLAY_STATUS_STOP)
        ::rdVEPreviewStop(g_hVirualPlaySingleMeterial);
    SetStatus(PLAY_STATUS_STOP);
    TimerPlaySingleMeterial.stop();
    g_nSingleMeterialPos = 0;
    if (bShowFirstFrame) {
        // Run and pause at once to show the first frame; the stop button stays off.
        ::rdVEPreview(g_hVirualPlaySingleMeterial);
        PauseSingleMaterialPreview();
        g_nSingleMeterialPos = 0;
        ::rdVEPreviewSeek(g_hVirualPlaySingleMeterial, 0);
    }
    ShowProgress();
}

void SinglePreview::SeekTo(int64_t nPosition, bool nearest) {
    if (!g_hVirualPlaySingleMeterial)
        return;
    // The inner max keeps the upper bound at 0 or more, since std::clamp is undefined when the
    // bounds are reversed. With no length the position becomes 0.
    g_nSingleMeterialPos =
        std::clamp<int64_t>(nPosition, 0, std::max<int64_t>(g_nSingleMeterialTotalTime, 0));
    // The timelines carry the play speed while playing and 1.0 otherwise, so the same material
    // position lies at different engine times in the two states.
    const double speed =
        g_nPlayStatusSingleMeterial == PLAY_STATUS_PLAYING ? g_fPlaySpeedSingleMeterial : 1.0;
    if (nearest)
        ::rdVEPreviewSeekNearest(g_hVirualPlaySingleMeterial, EngineTimeOf(g_nSingleMeterialPos, speed));
    else
        ::rdVEPreviewSeek(g_hVirualPlaySingleMeterial, EngineTimeOf(g_nSingleMeterialPos, speed));
    ShowProgress();
}

void SinglePreview::SeekFromBar(int64_t nPosition) {
    SeekTo(nPosition);
    FollowEditedClip();
}

void SinglePreview::DragTo(int64_t nPosition) {
    if (!g_hVirualPlaySingleMeterial)
        return;
    // Moves the stored position, the progress display and the timeline cursor without asking the
    // engine for a picture; that takes a call of SeekTo.
    g_nSingleMeterialPos =
        std::clamp<int64_t>(nPosition, 0, std::max<int64_t>(g_nSingleMeterialTotalTime, 0));
    ShowProgress();
    FollowEditedClip();
}

void SinglePreview::FollowEditedClip() {
    int editType = 0;
    if (TImageVideo* item = hooks.editedItem ? hooks.editedItem(editType) : nullptr) {
        if ((editType == 1 || editType == 2) && hooks.refreshCropSnapshot)
            hooks.refreshCropSnapshot();
        // A scale item is timed through its parent clip, so the parent's start is the base. With
        // that start at 10 s and a preview position of 2 s the cursor goes to 12 s.
        TImageVideo* base = item->MaterialType() == Material_TYPE_SCALE && item->imgScaleParent()
                                ? item->imgScaleParent()
                                : item;
        g_nSeekTime = base->VideoItemInfo().nStartTimeLine + g_nSingleMeterialPos;
        if (hooks.moveTimelineCursor)
            hooks.moveTimelineCursor(g_nSeekTime);
    }
}

void SinglePreview::RefreshCropSnapshotIfCropping() {
    int editType = 0;
    if (hooks.editedItem && hooks.editedItem(editType) && (editType == 1 || editType == 2) &&
        hooks.refreshCropSnapshot)
        hooks.refreshCropSnapshot();
}

// Empties the virtual video but keeps it, so the next material can be built without creating and
// initialising another one.
void SinglePreview::ClearSingleMaterialScenes() {
    StopSingleMaterialPreview(false);
    g_nSingleMeterialTotalTime = 0;
    g_nSingleMeterialPos = 0;
    if (g_hVirualPlaySingleMeterial) {
        ::rdVEClearAudioMedias(g_hVirualPlaySingleMeterial);
        ::rdVEClearScenes(g_hVirualPlaySingleMeterial);
        // Captions are deleted one by one through their handles, so this has to happen before
        // ForgetHandles empties the list.
        for (HCAPTION c : g_arrSingleMeterialCaption)
            if (c)
                ::rdVEDeleteCaption(g_hVirualPlaySingleMeterial, c);
    }
    ForgetHandles();
}

void SinglePreview::CloseSingleMaterialPreview() {
    StopSingleMaterialPreview(false);
    g_nSingleMeterialTotalTime = 0;
    g_nSingleMeterialPos = 0;
    // Destroying the virtual video makes clearing its scenes unnecessary; the handles into it are
    // dropped right after.
    DestroyVirtualVideo();
    ForgetHandles();
    m_bHasTile = false;
    // StopSingleMaterialPreview returns early when there is no virtual video, so the status is set
    // here for that case too.
    SetStatus(PLAY_STATUS_STOP);
}

// Puts a speed on every part of the preview. With bSeek it also moves the engine to where the
// current material position lies at that speed. Pausing calls it with bSeek false, which keeps the
// two methods from calling each other again.
void SinglePreview::ApplySinglePreviewPlaySpeed(bool bSeek, double fSpeed) {
    if (!g_hVirualPlaySingleMeterial || !m_bHasTile)
        return;
    // Pausing first stores the current position in material time, which the plan below needs for
    // its seek. It also sets speed 1.0 for a moment, before fSpeed is applied.
    if (g_nPlayStatusSingleMeterial == PLAY_STATUS_PLAYING && bSeek)
        PauseSingleMaterialPreview();
    const int kind = m_tile.FnType;
    const SingleSpeedTiming t =
        PlanSingleSpeed(kind, g_nSingleMeterialTotalTime, g_nSingleMeterialPos, fSpeed);
    HVIRTUALVIDEO vv = g_hVirualPlaySingleMeterial;
    int res;
    // A refused call is logged and the remaining parts are still timed.
    if (g_hSingleMeterialMedia && (res = ::rdVESetMediaPlaySpeed(g_hSingleMeterialMedia, fSpeed)) != 1)
        logFailed("rdVESetMediaPlaySpeed", res);
    if (g_hSingleMeterialScene &&
        (res = ::rdVEUpdateSceneTimeline(g_hSingleMeterialScene, 0, t.sceneEnd)) != 1)
        logFailed("rdVEUpdateSceneTimeline", res);
    if (g_hSingleMeterialAudio) {
        if ((res = ::rdVESetAudioMediaPlaySpeed(g_hSingleMeterialAudio, fSpeed)) != 1)
            logFailed("rdVESetAudioMediaPlaySpeed", res);
        ::rdVESetAudioMediaTimeline(g_hSingleMeterialAudio, 0, t.audioEnd);
    }
    if (isEffectKind(kind) && g_hSingleMeterialEffect) {
        ::rdVEUpdateSceneTimeline(g_hSingleMeterialEffect, 0, t.effectEnd);
    } else if (kind == Material_TYPE_TRANS) {
        // The second scene is moved along with the new end of the first, and the transition is set
        // again because its length changes with the speed too.
        if (g_hSingleMeterialScene2)
            ::rdVEUpdateSceneTimeline(g_hSingleMeterialScene2, t.scene2Start, t.scene2End);
        const QByteArray path = utf8(m_tile.strMaterialPath);
        if (m_tile.strMaterialType == QLatin1String("shader"))
            ::rdVESetSceneTransitionWithShader(vv, g_hSingleMeterialScene, path.constData(),
                                               t.transitionLength);
        else if (m_tile.strMaterialType == QLatin1String("image"))
            ::rdVESetSceneTransitionWithGrayImage(vv, g_hSingleMeterialScene, path.constData(),
                                                  t.transitionLength);
    } else if (kind == Material_TYPE_TEXT) {
        // Captions and their records are walked together by index.
        const int n = MatchedTextCount(int(g_arrSingleMeterialCaption.size()),
                                       int(g_arrSingleMeterialTextParam.size()));
        // The count comes from both list sizes, as the two are separate lists. An empty caption
        // handle keeps its place, so the indexes of the others still match.
        for (int i = 0; i < n; ++i) {
            HCAPTION cap = g_arrSingleMeterialCaption.at(i);
            if (!cap)
                continue;
            const CaptionTiming c =
                TextCaptionTiming(g_arrSingleMeterialTextParam.at(i), g_nSingleMeterialTotalTime, fSpeed);
            ::rdVESetCaptionSpeed(vv, cap, float(fSpeed));
            if ((res = ::rdVESetCaptionTimeLine(vv, cap, 0, c.end)) != 1)
                logFailed("rdVESetCaptionTimeLine", res);
            if (c.bFades)
                ::rdVESetCaptionFadeTime(vv, cap, c.fadeIn, c.fadeOut);
        }
    }
    // The seek comes after the timelines have been changed, because t.seek is a time on the new
    // ones.
    if (bSeek)
        ::rdVEPreviewSeek(vv, t.seek);
}

void SinglePreview::TimerPlaySingleMeterialTimer() {
    if (!g_hVirualPlaySingleMeterial || g_nSingleMeterialTotalTime == 0)
        return;
    // The time is cut to the total, so a late tick cannot run past the end of the bar. It is
    // reported but not stored: g_nSingleMeterialPos is brought up to date by a pause, a seek or a
    // drag.
    const int64_t t = std::min(
        MaterialTimeOf(::rdVEGetCurrentPlaybackTime(g_hVirualPlaySingleMeterial), g_fPlaySpeedSingleMeterial),
        g_nSingleMeterialTotalTime);
    emit progressChanged(t, g_nSingleMeterialTotalTime);
    int editType = 0;
    if (TImageVideo* item = hooks.editedItem ? hooks.editedItem(editType) : nullptr) {
        TImageVideo* base = item->MaterialType() == Material_TYPE_SCALE && item->imgScaleParent()
                                ? item->imgScaleParent()
                                : item;
        // The cursor follows at each tick by the same parent rule as in FollowEditedClip, but the
        // crop snapshot is left alone here.
        g_nSeekTime = base->VideoItemInfo().nStartTimeLine + t;
        if (hooks.moveTimelineCursor)
            hooks.moveTimelineCursor(g_nSeekTime);
    }
}

void SinglePreview::SwithcMainPlay(bool bForce) {
    ReturnToTimelinePlayer(bForce);
    // Whether or not the player changed, no library tile stays chosen for a preview.
    if (hooks.clearLibrarySelection)
        hooks.clearLibrarySelection();
}

void SinglePreview::ReturnToTimelinePlayer(bool bForce) {
    int editType = 0;
    const bool editing = hooks.editedItem && hooks.editedItem(editType);
    const bool single = m_bridge.PlayType() == 1;
    if (single && !editing && m_inContext)
        m_inContext->RemoveInContextPreviewItem();
    // Without bForce an open edit panel keeps its preview. With bForce the switch is carried out
    // even when the timeline's player is already active, and then no activeChanged is sent.
    if (bForce || (single && !editing)) {
        // The preview is stopped but its virtual video and scenes stay, so choosing the material
        // again can reuse them.
        StopSingleMaterialPreview(false);
        m_bridge.SetPlayType(0);
        if (hooks.showSinglePlayer)
            hooks.showSinglePlayer(false);
        // The slider goes back to the timeline's own time, as the single preview has been using
        // the progress display for its own position.
        m_bridge.SetbtnPlaySlipPos(g_nSeekTime);
        m_bridge.RefreshPreview();
        if (single)
            emit activeChanged(false);
    }
}

// ------------------------------------------------------------------ the end of playback

void SinglePreview::OnSinglePreviewPlayFinish(int32_t user) {
    // The lock is held until the call is queued, so the destructor cannot take the object away in
    // between. The engine objects are left alone here, since the engine may be calling from a
    // thread of its own.
    QMutexLocker lock(&g_singlePreviewsLock);
    if (SinglePreview* p = g_singlePreviews.value(user)) {
        // Noted at the time of the report, so the handler can tell whether the virtual video has
        // been replaced or destroyed while the message waited.
        const int generation = p->m_nGeneration;
        QMetaObject::invokeMethod(
            p, [p, generation] { p->WMSINGLEPREVIEWSTOP(generation); }, Qt::QueuedConnection);
    }
}

// Works like the callback above, but leads to the handler that closes a text preview.
void SinglePreview::OnTextPreviewPlayFinish(int32_t user) {
    QMutexLocker lock(&g_singlePreviewsLock);
    if (SinglePreview* p = g_singlePreviews.value(user)) {
        const int generation = p->m_nGeneration;
        QMetaObject::invokeMethod(
            p, [p, generation] { p->WMSINGLEPREVIEWFINISH(generation); }, Qt::QueuedConnection);
    }
}

void SinglePreview::WMSINGLEPREVIEWSTOP(int generation) {
    if (generation != m_nGeneration || !g_hVirualPlaySingleMeterial)
        return;
    // Play has already ended, so the status is set to stop first; StopSingleMaterialPreview then
    // skips the engine's stop and goes on to show the first frame, ending paused at 0.
    SetStatus(PLAY_STATUS_STOP);
    StopSingleMaterialPreview(true);
}

void SinglePreview::WMSINGLEPREVIEWFINISH(int generation) {
    if (generation != m_nGeneration || !g_hVirualPlaySingleMeterial)
        return;
    if (hooks.textPreviewEnded)
        hooks.textPreviewEnded();
    // The virtual video is destroyed here, in the queued call, and not inside the engine's own
    // callback. After that the timeline's player is made active and refreshed.
    CloseSingleMaterialPreview();
    m_bridge.SetPlayType(0);
    if (hooks.showSinglePlayer)
        hooks.showSinglePlayer(false);
    m_bridge.RefreshPreview();
    emit activeChanged(false);
}

} // namespace eb
