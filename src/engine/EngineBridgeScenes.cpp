// The timeline model mirrored into the engine: each item's engine objects by kind and row, the
// transitions of main-track clips, re-timing after edits, and the whole model built at once.
#include "engine/ClipSettings.h"
#include "engine/EngineBridge.h"
#include "engine/SceneRules.h"

#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <QFileInfo>
#include <vector>

namespace eb {

namespace {

constexpr SLIDE_RECT kWholeFrame{0, 0, 1, 1};

int64_t endOf(const TImageVideo* item) {
    return item->VideoItemInfo().nStartTimeLine + item->Duration();
}

int rowTypeOf(const TImageVideo* item, int fallback) {
    return item->TimeLineItem() ? item->TimeLineItem()->nType : fallback;
}

bool isPipRow(int rowType) {
    return rowType == Material_TYPE_PICTUREINVIDEO || rowType == Material_TYPE_ANIMATION;
}

bool isTextRow(int rowType) {
    return rowType == Material_TYPE_TEXT || rowType == Material_TYPE_TEXT_AUDIO;
}

QList<TTimeLineItem*> allRows() {
    QList<TTimeLineItem*> rows;
    if (g_ListItem)
        for (PTimeLineItem r : *g_ListItem)
            rows.append(r);
    return rows;
}

} // namespace

int EngineBridge::PipLevel(const TTimeLineItem* row) const {
    return pipLevel(allRows(), row);
}

int64_t EngineBridge::GetTotalTime() {
    int64_t total = 0;
    if (!g_ListItem)
        return 0;
    for (PTimeLineItem row : *g_ListItem)
        if (row->lstItem)
            for (TImageVideo* item : *row->lstItem)
                total = std::max(total, endOf(item));
    return total;
}

SLIDE_RECT EngineBridge::GetAutoMaterialPos(TImageVideo* item) {
    if (!item)
        return kWholeFrame;
    const int W = m_nPlayerWidth, H = m_nPlayerHeight;
    if (rowTypeOf(item, -1) == Material_TYPE_VIDEO)
        return mainTrackRect(W, H, item->OriginVideoWidth(), item->OriginVideoHeight());
    return pipDefaultRect(W, H, item->OriginVideoWidth(), item->OriginVideoHeight());
}

bool EngineBridge::AddClipScene(TImageVideo* item, int rowType, HSCENE& hScene, HMEDIA& hMedia,
                                SLIDE_RECT& rc) {
    const TVideoItem& v = item->VideoItemInfo();
    const int64_t start = v.nStartTimeLine, end = endOf(item);
    const bool main = rowType == Material_TYPE_VIDEO;
    hScene = main ? rdVECreateScene(start, end) : rdVECreatePIPScene(start, end);
    if (!hScene)
        return false;
    if (main)
        WriteLog(QStringLiteral("AddScene--rdVECreateScene"));
    // A picture-in-video clip that plays backwards opens the reversed copy too, like a main clip.
    const QString path = main || item->VideoEditInfo()->bReversePlay ? item->strMaterialPath() : v.strPath;
    hMedia = rdVESceneAddMedia(hScene, path.toUtf8().constData());
    if (!hMedia) {
        rdVEDeleteScene(hScene);
        hScene = nullptr;
        return false;
    }
    rdVESetMediaDisplayMode(hMedia, 3);
    if (!main && item->MaterialType() == Material_TYPE_ANIMATION)
        rdVESetMediaRepeat(hMedia, 1);
    rc = IsSlideRectEmpty(item->rcMediaPos()) ? GetAutoMaterialPos(item) : item->rcMediaPos();
    rdVESetMediaCutTime(hMedia, v.nStartCutTime, v.nEndCutTime);
    rdVESetMediaTimeLine(hMedia, 0, 0);
    rdVESetMediaShowRect(hMedia, rc);
    rdVEAddScene(m_hVirualVideo, hScene);
    if (!main) {
        const int level = PipLevel(item->TimeLineItem());
        if (level >= 0)
            rdVESetPIPSceneLevel(m_hVirualVideo, hScene, level);
        WriteLog(QStringLiteral("addScene--rdVECreatePIPScened nLevel==%1").arg(level));
    }
    return true;
}

void EngineBridge::AddCaptions(TImageVideo* item) {
    // Each text shows as its picture at player size; the text panel draws the pictures.
    const int64_t start = item->VideoItemInfo().nStartTimeLine, end = endOf(item);
    for (TTextInfo& t : item->ArrTextInfo) {
        if (t.hCap || t.strSaveImg.isEmpty() || !QFileInfo::exists(t.strSaveImg))
            continue;
        const SLIDE_RECT rc = IsSlideRectEmpty(t.rcPos) ? kWholeFrame : t.rcPos;
        HCAPTION cap = rdVECreateCaption(m_hVirualVideo, t.strSaveImg.toUtf8().constData(), start, end, rc);
        if (!cap) {
            WriteLog(QStringLiteral("AddScene--rdVECreateCaption failed"));
            continue;
        }
        if (rdVEAddCaption(m_hVirualVideo, 0, cap) != VE_RESULT_OK) {
            WriteLog(QStringLiteral("AddScene--rdVEAddCaption failed"));
            rdVEDeleteCaption(m_hVirualVideo, cap);
            continue;
        }
        rdVESetCaptionFadeTime(m_hVirualVideo, cap, secondsToMicros(t.TextParam.dbFadeInTime),
                               secondsToMicros(t.TextParam.dbFadeOutTime));
        if (t.nAnimation != 0)
            rdVESetCaptionAnimation(m_hVirualVideo, cap, t.nAnimation);
        t.hCap = cap;
    }
    UpdateTextSceneTimeline(item);
}

bool EngineBridge::AddScene(TImageVideo* item, int nLineType) {
    if (!item || !m_hVirualVideo)
        return false;
    TimelineHost::instance()->SetProjectChanged();
    const int rowType = rowTypeOf(item, nLineType);
    const TVideoItem& v = item->VideoItemInfo();
    const int64_t start = v.nStartTimeLine, end = endOf(item);
    const int kind = item->MaterialType();
    SLIDE_RECT rc = kWholeFrame;
    HSCENE handle = nullptr;
    HMEDIA hMedia = nullptr;

    if (kind == Material_TYPE_VIDEO || kind == Material_TYPE_ANIMATION) {
        if (rowType != Material_TYPE_VIDEO && !isPipRow(rowType))
            return true; // nothing is made for a clip on any other row
        if (!AddClipScene(item, rowType, handle, hMedia, rc))
            return false;
        if (item->VideoEditInfo()->bMute && ::rdVESetMediaFactor(hMedia, 0) != VE_RESULT_OK)
            WriteLog(QStringLiteral("AddScene--rdVESetMediaFactor failed"));
    } else if (kind == Material_TYPE_FILTER || kind == Material_TYPE_VIDEOEFFECT) {
        handle = rdVEAddFilter(m_hVirualVideo, item->strMaterialPath().toUtf8().constData(), start, end);
    } else if (kind == Material_TYPE_OVERLAY) {
        const QString file = item->GetOverlayMaterial(m_nAspectRatio);
        handle = rdVEAddOverlay(m_hVirualVideo, file.toUtf8().constData(), start, end);
    } else if (isAudioKind(kind)) {
        HAUDIOMEDIA a = rdVEAddAudioMedia(m_hVirualVideo, item->strMaterialPath().toUtf8().constData(), 1.0,
                                          v.nStartCutTime, v.nEndCutTime, start, end);
        if (a && item->VideoEditInfo()->bMute)
            ::rdVESetAudioMediaVolFactor(a, 0.0);
        handle = a;
    } else if (kind == Material_TYPE_TEXT) {
        AddCaptions(item); // the item's own handle stays as it was
        return true;
    } else {
        return true;
    }
    item->SethScenes(handle);
    item->SethMedia(hMedia);
    item->SetrcMediaPos(rc);
    return true;
}

bool EngineBridge::AddTrans(TImageVideo* item) {
    if (!item || !m_hVirualVideo)
        return false;
    TimelineHost::instance()->SetProjectChanged();
    const HSCENE hScene = item->hScenes();
    int32_t res = 0;
    if (TImageVideo* trans = item->imgTrans(); trans && hScene) {
        rdVESetSceneTransitionMode(m_hVirualVideo, hScene, 3);
        const QByteArray path = trans->strMaterialPath().toUtf8();
        if (trans->strMaterialType() == QLatin1String("shader"))
            res = ::rdVESetSceneTransitionWithShader(m_hVirualVideo, hScene, path.constData(),
                                                     trans->Duration());
        else if (trans->strMaterialType() == QLatin1String("image"))
            res = ::rdVESetSceneTransitionWithGrayImage(m_hVirualVideo, hScene, path.constData(),
                                                        trans->Duration());
    } else if (hScene) {
        res = rdVEDeleteSceneTransition(m_hVirualVideo, hScene);
    }
    if (res == VE_RESULT_OK)
        return true;
    WriteLog(QStringLiteral("rdVESetSceneTransitionWithShader 失败，返回值:%1").arg(res));
    return false;
}

void EngineBridge::RemoveScene(TImageVideo* item, bool bUpdate) {
    if (!item || !m_hVirualVideo)
        return;
    const int kind = item->MaterialType();
    if (!item->hScenes() && kind != Material_TYPE_TEXT)
        return;
    if (m_nPlayStatus == PLAY_STATUS_PLAYING)
        PauseMaterial(true, true);
    if (kind == Material_TYPE_TEXT) {
        for (TTextInfo& t : item->ArrTextInfo) {
            if (!t.hCap)
                continue;
            if (rdVEDeleteCaption(m_hVirualVideo, t.hCap) != VE_RESULT_OK)
                WriteLog(QStringLiteral("RemoveScene--rdVEDeleteCaption failed"));
            t.hCap = nullptr;
        }
    } else if (isAudioKind(kind)) {
        if (rdVEDeleteAudioMedia(item->hScenes()) != VE_RESULT_OK) {
            WriteLog(QStringLiteral("RemoveScene--rdVEDeleteAudioMedia failed"));
            return;
        }
    } else {
        if (item->hMediaBK())
            rdVEDeleteScene(item->hMediaBK());
        if (rdVEDeleteScene(item->hScenes()) != VE_RESULT_OK) {
            WriteLog(QStringLiteral("RemoveScene--rdVEDeleteScene failed"));
            return;
        }
    }
    item->SethMediaBK(nullptr);
    item->SethScenes(nullptr);
    item->SethMedia(nullptr);
    if (bUpdate) {
        UpdateAllSceneTimeline(item, item->TimeLineItem(), true, true);
        SetTotalTime(rdVEGetTotalPlaybackTime(m_hVirualVideo));
    }
}

void EngineBridge::RecreateMedia(TImageVideo* item) {
    if (!item || !item->hScenes())
        return;
    if (item->hMedia())
        rdVESceneDeleteMedia(item->hMedia());
    HMEDIA m = rdVESceneAddMedia(item->hScenes(), item->strMaterialPath().toUtf8().constData());
    if (m) {
        rdVESetMediaDisplayMode(m, 3);
        rdVESetMediaShowRect(m, item->rcMediaPos());
    } else {
        WriteLog(QStringLiteral("RecreateMedia--rdVESceneAddMedia failed"));
    }
    item->SethMedia(m);
}

void EngineBridge::ApplyKeyFramesAndEQ(TImageVideo* item) {
    if (!item->hMedia())
        return;
    std::vector<VIDEO_KEY_FRAME_PARAM> frames;
    frames.reserve(size_t(item->m_KeyMainDataList.size()));
    for (const KEYFRAME_DATA* k : item->m_KeyMainDataList)
        frames.push_back(k->FrameParam);
    if (rdVESetMediaKeyFrame(item->hMedia(), frames.empty() ? nullptr : frames.data(),
                             int32_t(frames.size())) != VE_RESULT_OK)
        WriteLog(QStringLiteral("RefreshScene--rdVESetMediaKeyFrame failed"));
    ApplyAudioEQ(item, item->hMedia(), nullptr);
}

bool EngineBridge::RefreshScene(TImageVideo* item, bool bSetReversePlay) {
    if (!item)
        return false;
    const int rowType = rowTypeOf(item, -1);
    TVideoEditInfo* edit = item->VideoEditInfo();
    if (bSetReversePlay && bool(item->FBackVideoEditInfo.bReversePlay) != bool(edit->bReversePlay))
        RecreateMedia(item);
    const int kind = item->MaterialType();
    if (isAudioKind(kind)) {
        ApplyAudioMediaSettings(item->hScenes(), item);
    } else if (kind != Material_TYPE_TEXT) {
        const TVideoItem& v = item->VideoItemInfo();
        // The item's trim is the cut: the record mirrors it, so settings never undo a trim.
        if (v.nEndCutTime > 0) {
            edit->nCutStartTime = v.nStartCutTime;
            edit->nCutEndTime = v.nEndCutTime;
        }
        ApplyVideoEditInfo(item->hScenes(), item->hMedia(), item->AddVideoInfo, edit, v.nStartTimeLine,
                           v.nEndTimeLine, rowType, true);
        ApplyMosaicDelogo(item->hMedia(), item->AddVideoInfo.bAudio, edit, true);
    }
    const TTimeLineItem* row = item->TimeLineItem();
    if (!row)
        return false;
    switch (rowType) {
    case Material_TYPE_VIDEO:
    case Material_TYPE_FILTER:
    case Material_TYPE_OVERLAY:
    case Material_TYPE_PICTUREINVIDEO:
    case Material_TYPE_ANIMATION:
    case Material_TYPE_VIDEOEFFECT:
        if (item->hScenes()) {
            ::rdVESetSceneStatus(item->hScenes(), row->bUse ? 1 : 0);
            rdVEPreviewRefresh();
        }
        break;
    case Material_TYPE_TEXT:
    case Material_TYPE_TEXT_AUDIO:
        TimelineHost::instance()->SetTextStatus(item, row->bUse);
        break;
    default:
        break;
    }
    if (rowType == Material_TYPE_VIDEO || rowType == Material_TYPE_PICTUREINVIDEO)
        ApplyKeyFramesAndEQ(item);
    return false;
}

void EngineBridge::UpdateTextSceneTimeline(TImageVideo* item) {
    if (!item || !m_hVirualVideo)
        return;
    const int64_t start = item->VideoItemInfo().nStartTimeLine;
    for (const TTextInfo& t : item->ArrTextInfo) {
        if (!t.hCap)
            continue;
        const CaptionSpan s =
            captionSpan(start, item->Duration(), t.TextParam.dbDelayTime, t.TextParam.dbDuration);
        if (rdVESetCaptionTimeLine(m_hVirualVideo, t.hCap, s.start, s.end) != VE_RESULT_OK)
            WriteLog(QStringLiteral("UpdateTextSceneTimeline--rdVESetCaptionTimeLine failed"));
    }
}

void EngineBridge::RetimeMedia(TImageVideo* item, int rowType) {
    const TVideoItem& v = item->VideoItemInfo();
    if (item->hMedia()) {
        rdVESetMediaCutTime(item->hMedia(), v.nStartCutTime, v.nEndCutTime);
        rdVESetMediaTimeLine(item->hMedia(), 0, 0);
    }
    if (isPipRow(rowType)) {
        const int level = PipLevel(item->TimeLineItem());
        if (level >= 0)
            rdVESetPIPSceneLevel(m_hVirualVideo, item->hScenes(), level);
    }
}

bool EngineBridge::UpdateSceneTimeline(TImageVideo* item) {
    if (!item || !m_hVirualVideo)
        return false;
    const int rowType = rowTypeOf(item, -1);
    if (rowType == Material_TYPE_VIDEO || (!item->hScenes() && !isTextRow(rowType)))
        return false;
    if (m_nPlayStatus == PLAY_STATUS_PLAYING)
        PauseMaterial(true, true);
    TVideoItem v = item->VideoItemInfo();
    if (isPipRow(rowType)) {
        RetimeMedia(item, rowType);
        if (rdVEUpdateSceneTimeline(item->hScenes(), v.nStartTimeLine, v.nEndTimeLine) != VE_RESULT_OK)
            WriteLog(QStringLiteral("UpdateSceneTimeline--rdVEUpdateSceneTimeline failed"));
    } else if (isTextRow(rowType)) {
        UpdateTextSceneTimeline(item);
    } else if (isAudioKind(rowType)) {
        if (v.nStartCutTime > v.nEndCutTime) {
            v.nEndCutTime = v.nStartCutTime + 10;
            item->RefreshVideoInfo(v);
        }
        if (rdVESetAudioMediaCutTime(item->hScenes(), v.nStartCutTime, v.nEndCutTime) != VE_RESULT_OK ||
            rdVESetAudioMediaTimeline(item->hScenes(), v.nStartTimeLine, v.nEndTimeLine) != VE_RESULT_OK)
            WriteLog(QStringLiteral("UpdateSceneTimeline--audio timing failed"));
    } else if (rdVEUpdateSceneTimeline(item->hScenes(), v.nStartTimeLine, v.nEndTimeLine) != VE_RESULT_OK) {
        WriteLog(QStringLiteral("UpdateSceneTimeline--rdVEUpdateSceneTimeline failed"));
    }
    SetTotalTime(rdVEGetTotalPlaybackTime(m_hVirualVideo));
    return true;
}

void EngineBridge::UpdateAllSceneTimeline(TImageVideo* exclude, TTimeLineItem* pUpdateItem, bool bSwitch,
                                          bool bUpdateTime) {
    if (!m_hVirualVideo || !g_ListItem)
        return;
    if (m_nPlayStatus == PLAY_STATUS_PLAYING)
        PauseMaterial(true, true);
    for (PTimeLineItem row : *g_ListItem) {
        if ((pUpdateItem && row != pUpdateItem) || !row->lstItem)
            continue;
        const bool textRow = isTextRow(row->nType);
        int64_t running = 0; // the main track is packed without gaps
        for (TImageVideo* item : *row->lstItem) {
            if (item == exclude)
                continue;
            const bool mainText =
                row->nType == Material_TYPE_VIDEO && item->MaterialType() == Material_TYPE_TEXT;
            if (!textRow && !item->hScenes() && !mainText)
                continue;
            TVideoItem v = item->VideoItemInfo();
            const int64_t duration = item->Duration();
            if (row->nType == Material_TYPE_VIDEO) {
                v.nStartTimeLine = running;
                running += duration;
            }
            v.nEndTimeLine = v.nStartTimeLine + duration;
            if (isAudioKind(row->nType)) {
                if (v.nStartCutTime > v.nEndCutTime)
                    v.nEndCutTime = v.nStartCutTime + 10;
                item->RefreshVideoInfo(v);
                if (rdVESetAudioMediaCutTime(item->hScenes(), v.nStartCutTime, v.nEndCutTime) !=
                        VE_RESULT_OK ||
                    rdVESetAudioMediaTimeline(item->hScenes(), v.nStartTimeLine, v.nEndTimeLine) !=
                        VE_RESULT_OK)
                    WriteLog(QStringLiteral("UpdateAllSceneTimeline--audio timing failed"));
                continue;
            }
            item->RefreshVideoInfo(v);
            if (textRow || mainText) {
                UpdateTextSceneTimeline(item);
                continue;
            }
            if (row->nType == Material_TYPE_VIDEO) {
                item->RefreshTransPos();
                item->RefreshScalePos();
            }
            if (!bUpdateTime || !item->hScenes())
                continue;
            if (row->nType == Material_TYPE_VIDEO || isPipRow(row->nType))
                RetimeMedia(item, row->nType);
            if (rdVEUpdateSceneTimeline(item->hScenes(), v.nStartTimeLine, v.nEndTimeLine) != VE_RESULT_OK)
                WriteLog(QStringLiteral("UpdateAllSceneTimeline--rdVEUpdateSceneTimeline failed"));
            if (row->nType == Material_TYPE_VIDEO)
                item->UpdateScale(nullptr);
        }
    }
    if (bUpdateTime)
        RefreshTotalTime(bSwitch);
}

bool EngineBridge::InitPlayAllMaterial() {
    if (!m_hVirualVideo && !CreateVirualVideo())
        return false;
    g_nSeekTime = 0;
    SetTotalTime(GetTotalTime());
    if (g_ListItem)
        for (PTimeLineItem row : *g_ListItem) {
            if (!row->lstItem)
                continue;
            for (TImageVideo* item : *row->lstItem) {
                // Items that already have their engine objects keep them.
                const bool built =
                    item->hScenes() || (item->MaterialType() == Material_TYPE_TEXT &&
                                        std::any_of(item->ArrTextInfo.begin(), item->ArrTextInfo.end(),
                                                    [](const TTextInfo& t) { return t.hCap; }));
                if (!built)
                    AddScene(item, row->nType);
                if (item->MaterialType() == Material_TYPE_VIDEO && item->hScenes() &&
                    row->nType == Material_TYPE_VIDEO)
                    AddTrans(item);
            }
        }
    UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    SetTotalTime(rdVEGetTotalPlaybackTime(m_hVirualVideo));
    m_nPlayType = 0;
    // The first frame, paused.
    m_timerPlay.stop();
    ::rdVEPreview(m_hVirualVideo);
    ::rdVEPreviewPause(m_hVirualVideo);
    ::rdVEPreviewSeek(m_hVirualVideo, 0);
    SetPlayStatus(PLAY_STATUS_PAUSE);
    emit playHeadMoved(0);
    m_bPlayAllInited = true;
    return true;
}

bool EngineBridge::LoadAllScenes() {
    if (!InitPlayAllMaterial())
        return false;
    if (g_ListItem)
        for (PTimeLineItem row : *g_ListItem)
            if (row->lstItem)
                for (TImageVideo* item : *row->lstItem)
                    if (item->VideoEditInfo()->bEdit || !row->bUse)
                        RefreshScene(item, false);
    UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    ::rdVEPreviewSeek(m_hVirualVideo, g_nSeekTime);
    return true;
}

} // namespace eb
