#include "engine/EngineBridge.h"

#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "videoengine/common/FrameSink.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace eb {

namespace {

// Bridges by the user value of their play-finished callback. The lock is held while a finish is
// posted and while a bridge leaves, so a callback never posts to a bridge being destroyed.
QMutex g_bridgesLock;
QHash<int32_t, EngineBridge*> g_bridges;
int32_t g_nNextId = 1;

constexpr SLIDE_RECT kWholeFrame{0, 0, 1, 1};

bool isEmptyRect(const SLIDE_RECT& r) {
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

HSCENE scene(const TImageVideo* item) {
    return static_cast<HSCENE>(item->hScenes());
}
HMEDIA media(const TImageVideo* item) {
    return static_cast<HMEDIA>(item->hMedia());
}

int64_t endOf(const TImageVideo* item) {
    return item->VideoItemInfo().nStartTimeLine + item->Duration();
}

} // namespace

EngineBridge::EngineBridge(QObject* parent) : QObject(parent) {
    {
        QMutexLocker lock(&g_bridgesLock);
        m_nId = g_nNextId++;
        g_bridges.insert(m_nId, this);
    }
    m_timerPlay.setInterval(50);
    connect(&m_timerPlay, &QTimer::timeout, this, &EngineBridge::TimerPlayTick);
}

EngineBridge::~EngineBridge() {
    {
        QMutexLocker lock(&g_bridgesLock);
        g_bridges.remove(m_nId);
    }
    FreeVirualVideo();
    if (TimelineEngine::instance() == this)
        TimelineEngine::setInstance(nullptr);
}

bool EngineBridge::CreateVirualVideo(ve::FrameSink* sink, float fRatio) {
    FreeVirualVideo();
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    if (!vv)
        return false;
    if (fRatio > 0 && ::rdVESetDisplayRatio(vv, fRatio) != 1)
        WriteLog(QStringLiteral("CreateVirualVideo--rdVESetDisplayRatio failed"));
    if (::rdVESetPreviewWindowsHwnd(vv, sink) != 1)
        WriteLog(QStringLiteral("CreateVirualVideo--rdVESetPreviewWindowsHwnd failed"));
    ::rdVESetPreviewPlayFinishCallback(vv, &EngineBridge::OnPreviewPlayFinish, m_nId);
    const int32_t res = ::rdVEPreviewInit(vv);
    if (res != 1) {
        WriteLog(QStringLiteral("CreateVirualVideo--rdVEPreviewInit failed: %1").arg(res));
        ::rdVEVirtualVideoDestory(vv);
        return false;
    }
    m_hVirualVideo = vv;
    SetPlayStatus(PLAY_STATUS_STOP);
    return true;
}

void EngineBridge::FreeVirualVideo() {
    if (!m_hVirualVideo)
        return;
    m_timerPlay.stop();
    if (m_nPlayStatus != PLAY_STATUS_STOP)
        ::rdVEPreviewStop(m_hVirualVideo);
    ::rdVEClearScenes(m_hVirualVideo);
    // Detach the sink before the widget can go; after this the engine no longer calls into it.
    ::rdVESetPreviewWindowsHwnd(m_hVirualVideo, nullptr);
    ::rdVEVirtualVideoDestory(m_hVirualVideo);
    m_hVirualVideo = nullptr;
    SetPlayStatus(PLAY_STATUS_STOP);
}

void EngineBridge::SetPreviewSink(ve::FrameSink* sink) {
    if (m_hVirualVideo && ::rdVESetPreviewWindowsHwnd(m_hVirualVideo, sink) != 1)
        WriteLog(QStringLiteral("SetPreviewSink--rdVESetPreviewWindowsHwnd failed"));
}

void EngineBridge::SetPlayStatus(int32_t nStatus) {
    if (m_nPlayStatus == nStatus)
        return;
    m_nPlayStatus = nStatus;
    emit playStatusChanged(nStatus);
}

// ------------------------------------------------------------------ the model

int EngineBridge::PipLevel(const TTimeLineItem* row) const {
    if (!g_ListItem || !row)
        return -1;
    int count = 0, index = -1, pipRows = 0;
    for (PTimeLineItem r : *g_ListItem) {
        if (r->nType == Material_TYPE_PICTUREINVIDEO)
            ++pipRows;
        if (r->nType != row->nType)
            continue;
        if (r == row)
            index = count;
        ++count;
    }
    if (index < 0)
        return -1;
    // The topmost row of a type lies above the rows below it; animations above every picture row.
    int level = count - index - 1;
    if (row->nType == Material_TYPE_ANIMATION)
        level += pipRows;
    return level;
}

bool EngineBridge::AddScene(TImageVideo* item, int nLineType) {
    if (!item || !m_hVirualVideo)
        return false;
    const int rowType = item->TimeLineItem() ? item->TimeLineItem()->nType : nLineType;
    const TVideoItem& v = item->VideoItemInfo();
    const int64_t start = v.nStartTimeLine, end = endOf(item);
    const int kind = item->MaterialType();
    SLIDE_RECT rc = kWholeFrame;
    void* handle = nullptr;
    HMEDIA hMedia = nullptr;

    if (kind == Material_TYPE_VIDEO || kind == Material_TYPE_ANIMATION) {
        const bool main = rowType == Material_TYPE_VIDEO;
        const bool pip = rowType == Material_TYPE_PICTUREINVIDEO || rowType == Material_TYPE_ANIMATION;
        if (!main && !pip)
            return true; // nothing is made for a clip on any other row
        HSCENE hScene = main ? rdVECreateScene(start, end) : rdVECreatePIPScene(start, end);
        if (!hScene)
            return false;
        // A picture-in-video clip opens the reversed copy too when it plays backwards.
        const QString path =
            main || item->VideoEditInfo()->bReversePlay ? item->strMaterialPath() : v.strPath;
        hMedia = rdVESceneAddMedia(hScene, path.toUtf8().constData());
        if (!hMedia) {
            rdVEDeleteScene(hScene);
            return false;
        }
        rdVESetMediaDisplayMode(hMedia, 3);
        if (kind == Material_TYPE_ANIMATION && pip)
            rdVESetMediaRepeat(hMedia, 1);
        if (!isEmptyRect(item->rcMediaPos()))
            rc = item->rcMediaPos();
        rdVESetMediaCutTime(hMedia, v.nStartCutTime, v.nEndCutTime);
        rdVESetMediaTimeLine(hMedia, 0, 0);
        rdVESetMediaShowRect(hMedia, rc);
        rdVEAddScene(m_hVirualVideo, hScene);
        if (pip) {
            const int level = PipLevel(item->TimeLineItem());
            if (level >= 0)
                rdVESetPIPSceneLevel(m_hVirualVideo, hScene, level);
        }
        if (item->VideoEditInfo()->bMute && ::rdVESetMediaFactor(hMedia, 0) != 1)
            WriteLog(QStringLiteral("AddScene--rdVESetMediaFactor failed"));
        handle = hScene;
    } else if (kind == Material_TYPE_FILTER || kind == Material_TYPE_VIDEOEFFECT) {
        handle = rdVEAddFilter(m_hVirualVideo, item->strMaterialPath().toUtf8().constData(), start, end);
    } else if (isAudioKind(kind)) {
        HAUDIOMEDIA a = rdVEAddAudioMedia(m_hVirualVideo, item->strMaterialPath().toUtf8().constData(), 1.0,
                                          v.nStartCutTime, v.nEndCutTime, start, end);
        if (a && item->VideoEditInfo()->bMute)
            ::rdVESetAudioMediaVolFactor(a, 0.0);
        handle = a;
    } else {
        return true; // texts, overlays and the rest come with their own steps
    }
    item->SethScenes(handle);
    item->SethMedia(hMedia);
    item->SetrcMediaPos(rc);
    return true;
}

void EngineBridge::RemoveScene(TImageVideo* item, bool bKeepPlayHead) {
    if (!item || !item->hScenes() || !m_hVirualVideo)
        return;
    if (m_nPlayStatus == PLAY_STATUS_PLAYING)
        PauseMaterial(true, true);
    if (isAudioKind(item->MaterialType())) {
        if (rdVEDeleteAudioMedia(static_cast<HAUDIOMEDIA>(item->hScenes())) != 1) {
            WriteLog(QStringLiteral("RemoveScene--rdVEDeleteAudioMedia failed"));
            return;
        }
    } else {
        if (item->hMediaBK())
            rdVEDeleteScene(static_cast<HSCENE>(item->hMediaBK()));
        if (rdVEDeleteScene(scene(item)) != 1) {
            WriteLog(QStringLiteral("RemoveScene--rdVEDeleteScene failed"));
            return;
        }
    }
    item->SethMediaBK(nullptr);
    item->SethScenes(nullptr);
    item->SethMedia(nullptr);
    if (bKeepPlayHead) {
        UpdateAllSceneTimeline(item, item->TimeLineItem(), true, true);
        g_nTotalTime = rdVEGetTotalPlaybackTime(m_hVirualVideo);
    }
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
        int64_t running = 0; // the main track is packed without gaps
        for (TImageVideo* item : *row->lstItem) {
            if (item == exclude || !item->hScenes())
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
                HAUDIOMEDIA a = static_cast<HAUDIOMEDIA>(item->hScenes());
                if (rdVESetAudioMediaCutTime(a, v.nStartCutTime, v.nEndCutTime) != 1 ||
                    rdVESetAudioMediaTimeline(a, v.nStartTimeLine, v.nEndTimeLine) != 1)
                    WriteLog(QStringLiteral("UpdateAllSceneTimeline--audio timing failed"));
                item->RefreshVideoInfo(v);
                continue;
            }
            item->RefreshVideoInfo(v);
            if (!bUpdateTime)
                continue;
            if (media(item)) {
                rdVESetMediaCutTime(media(item), v.nStartCutTime, v.nEndCutTime);
                rdVESetMediaTimeLine(media(item), 0, 0);
            }
            if (row->nType == Material_TYPE_PICTUREINVIDEO || row->nType == Material_TYPE_ANIMATION) {
                const int level = PipLevel(row);
                if (level >= 0)
                    rdVESetPIPSceneLevel(m_hVirualVideo, scene(item), level);
            }
            if (rdVEUpdateSceneTimeline(scene(item), v.nStartTimeLine, v.nEndTimeLine) != 1)
                WriteLog(QStringLiteral("UpdateAllSceneTimeline--rdVEUpdateSceneTimeline failed"));
        }
    }
    if (bUpdateTime)
        RefreshTotalTime(bSwitch);
}

void EngineBridge::RefreshTotalTime(bool bSwicht) {
    if (!m_hVirualVideo)
        return;
    g_nTotalTime = rdVEGetTotalPlaybackTime(m_hVirualVideo);
    if (!bSwicht)
        return;
    if (m_nPlayStatus == PLAY_STATUS_STOP) {
        // Show the first frame: the preview stands paused from here on.
        ::rdVEPreview(m_hVirualVideo);
        ::rdVEPreviewPause(m_hVirualVideo);
        ::rdVEPreviewSeek(m_hVirualVideo, g_nSeekTime);
    }
    SetPlayStatus(PLAY_STATUS_PAUSE);
    if (g_nSeekTime > g_nTotalTime) {
        g_nSeekTime = 0;
        ::rdVEPreviewSeek(m_hVirualVideo, 0);
        emit playHeadMoved(0);
    }
}

// ------------------------------------------------------------------ transport

void EngineBridge::PlayMaterial() {
    if (!m_hVirualVideo || m_nPlayStatus == PLAY_STATUS_PLAYING || g_nTotalTime <= 0)
        return;
    if (m_nPlayStatus == PLAY_STATUS_PAUSE) {
        // From the end the play starts again at the beginning.
        if (g_nSeekTime >= g_nTotalTime)
            SeekToTime(true, 0);
        ::rdVEPreviewConintue(m_hVirualVideo);
    } else {
        ::rdVEPreview(m_hVirualVideo);
        if (g_nSeekTime > 0 && g_nSeekTime < g_nTotalTime)
            ::rdVEPreviewSeek(m_hVirualVideo, g_nSeekTime);
    }
    SetPlayStatus(PLAY_STATUS_PLAYING);
    m_timerPlay.start();
}

void EngineBridge::PauseMaterial(bool bShowVideoUpLayer, bool bResetSpeed) {
    (void)bShowVideoUpLayer, (void)bResetSpeed; // the overlay and play speed come with their steps
    if (!m_hVirualVideo)
        return;
    m_timerPlay.stop();
    if (m_nPlayStatus == PLAY_STATUS_STOP)
        ::rdVEPreview(m_hVirualVideo); // a stopped player must run to show a frame
    ::rdVEPreviewPause(m_hVirualVideo);
    SetPlayStatus(PLAY_STATUS_PAUSE);
    g_nSeekTime = ::rdVEGetCurrentPlaybackTime(m_hVirualVideo);
    emit playHeadMoved(g_nSeekTime);
}

void EngineBridge::StopMaterial() {
    if (!m_hVirualVideo)
        return;
    m_timerPlay.stop();
    ::rdVEPreviewStop(m_hVirualVideo);
    SetPlayStatus(PLAY_STATUS_STOP);
    g_nSeekTime = 0;
    emit playHeadMoved(0);
}

void EngineBridge::SeekToTime(bool bSeekToSlip, int64_t nTime) {
    (void)bSeekToSlip;
    // Seeks stay inside the project.
    nTime = std::clamp<int64_t>(nTime, 0, std::max<int64_t>(g_nTotalTime, 0));
    g_nSeekTime = nTime;
    if (m_hVirualVideo)
        ::rdVEPreviewSeek(m_hVirualVideo, nTime);
    emit playHeadMoved(nTime);
}

void EngineBridge::TimerPlayTick() {
    if (!m_hVirualVideo || m_nPlayStatus != PLAY_STATUS_PLAYING)
        return;
    g_nSeekTime = ::rdVEGetCurrentPlaybackTime(m_hVirualVideo);
    emit playHeadMoved(g_nSeekTime);
}

void EngineBridge::OnPreviewPlayFinish(int32_t user) {
    // An engine thread: post to the GUI thread and touch nothing else.
    QMutexLocker lock(&g_bridgesLock);
    if (EngineBridge* bridge = g_bridges.value(user))
        QMetaObject::invokeMethod(bridge, &EngineBridge::WMSTOPPLAY, Qt::QueuedConnection);
}

void EngineBridge::WMSTOPPLAY() {
    // The virtual video may have gone while the message waited.
    if (!m_hVirualVideo)
        return;
    m_timerPlay.stop();
    // The finished player stands stopped at the total: run and pause it there to keep the frame.
    ::rdVEPreview(m_hVirualVideo);
    ::rdVEPreviewPause(m_hVirualVideo);
    SetPlayStatus(PLAY_STATUS_PAUSE);
    g_nSeekTime = g_nTotalTime;
    ::rdVEPreviewSeek(m_hVirualVideo, g_nSeekTime);
    emit playHeadMoved(g_nSeekTime);
    emit playFinished();
}

// ------------------------------------------------------------------ plain engine calls

void EngineBridge::rdVESetSceneStatus(VEHandle hScene, int nStatus) {
    ::rdVESetSceneStatus(static_cast<HSCENE>(hScene), nStatus);
}

void EngineBridge::rdVEPreviewRefresh() {
    if (m_hVirualVideo)
        ::rdVEPreviewRefresh(m_hVirualVideo);
}

void EngineBridge::rdVEPreviewSeek(int64_t nTime) {
    if (m_hVirualVideo)
        ::rdVEPreviewSeek(m_hVirualVideo, nTime);
}

int64_t EngineBridge::rdVEGetCurrentPlaybackTime() {
    return m_hVirualVideo ? ::rdVEGetCurrentPlaybackTime(m_hVirualVideo) : 0;
}

int EngineBridge::rdVESetAudioMediaVolFactor(VEHandle hAudio, double fFactor) {
    return ::rdVESetAudioMediaVolFactor(static_cast<HAUDIOMEDIA>(hAudio), fFactor);
}

int EngineBridge::rdVESetMediaFactor(VEHandle hMedia, float fFactor) {
    return ::rdVESetMediaFactor(static_cast<HMEDIA>(hMedia), fFactor);
}

} // namespace eb
