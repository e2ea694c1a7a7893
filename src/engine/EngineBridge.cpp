#include "engine/EngineBridge.h"

#include "core/AspectMaterialFile.h"
#include "core/FrameSnap.h"
#include "core/Log.h"
#include "core/OutputGlobals.h"
#include "engine/EngineBridgeReaders.h"
#include "engine/InContextPreview.h"
#include "engine/SinglePreview.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "videoengine/common/FrameSink.h"

#include <QFileInfo>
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

} // namespace

EngineBridge::EngineBridge(QObject* parent) : QObject(parent) {
    {
        QMutexLocker lock(&g_bridgesLock);
        m_nId = g_nNextId++;
        g_bridges.insert(m_nId, this);
    }
    // The timeline reads media files and keyframe poses through the engine once one exists.
    InstallEngineReaders();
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

bool EngineBridge::CreateVirualVideo() {
    return CreateVirualVideo(m_sink, m_fRatio);
}

bool EngineBridge::CreateVirualVideo(ve::FrameSink* sink, float fRatio) {
    FreeVirualVideo();
    m_sink = sink;
    if (fRatio > 0)
        m_fRatio = fRatio;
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
    // Captions above filters and overlays, as the export draws them.
    ::rdSetCaptionShowTopMost(vv, 1);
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
    // The engine objects went with the virtual video: no handle to them may stay.
    m_handles.Clear();
}

void EngineBridge::SetPreviewSink(ve::FrameSink* sink) {
    m_sink = sink;
    if (m_hVirualVideo && ::rdVESetPreviewWindowsHwnd(m_hVirualVideo, sink) != 1)
        WriteLog(QStringLiteral("SetPreviewSink--rdVESetPreviewWindowsHwnd failed"));
}

void EngineBridge::SetPlayerSize(int nWidth, int nHeight, float fRatio) {
    m_nPlayerWidth = nWidth;
    m_nPlayerHeight = nHeight;
    if (fRatio > 0)
        m_fRatio = fRatio;
    else if (nWidth > 0 && nHeight > 0)
        m_fRatio = float(nWidth) / float(nHeight);
}

void EngineBridge::SetTotalTime(int64_t nTotal) {
    const bool changed = g_nTotalTime != nTotal;
    g_nTotalTime = nTotal;
    if (changed)
        emit totalTimeChanged(nTotal);
}

void EngineBridge::SetPlayStatus(int32_t nStatus) {
    if (m_nPlayStatus == nStatus)
        return;
    m_nPlayStatus = nStatus;
    emit playStatusChanged(nStatus);
}

void EngineBridge::RefreshTotalTime(bool bSwicht) {
    if (!m_hVirualVideo)
        return;
    // Texts and subtitles count from the moment they are on the timeline, not from when their
    // pictures are drawn (a large file's come long after the import), and a blank one counts too.
    ::rdVESetTimelineLength(m_hVirualVideo, TextsEnd(Rows()));
    SetTotalTime(rdVEGetTotalPlaybackTime(m_hVirualVideo));
    if (!bSwicht)
        return;
    m_nPlayType = 0;
    if (m_nPlayStatus == PLAY_STATUS_STOP) {
        // Show the first frame: the preview stands paused from here on.
        ::rdVEPreview(m_hVirualVideo);
        ::rdVEPreviewPause(m_hVirualVideo);
        ::rdVEPreviewSeek(m_hVirualVideo, std::min(g_nSeekTime, g_nTotalTime));
    }
    SetPlayStatus(PLAY_STATUS_PAUSE);
    // A play-head beyond the new end goes to the start.
    if (g_nSeekTime > g_nTotalTime) {
        g_nSeekTime = 0;
        ::rdVEPreviewSeek(m_hVirualVideo, 0);
        emit playHeadMoved(0);
    }
}

// ------------------------------------------------------------------ transport

void EngineBridge::ClosePreview() {
    m_timerPlay.stop();
    if (m_nPlayStatus != PLAY_STATUS_STOP && m_hVirualVideo)
        ::rdVEPreviewStop(m_hVirualVideo);
    SetPlayStatus(PLAY_STATUS_STOP);
    emit progressMoved(0);
}

void EngineBridge::SwithcMainPlay(bool bForce) {
    if (m_single)
        m_single->SwithcMainPlay(bForce);
    else
        m_nPlayType = 0;
}

bool EngineBridge::SinglePlayerDrives() const {
    return m_single && m_nPlayType == 1 && !(m_inContext && m_inContext->IsActive());
}

bool EngineBridge::IsSinglePreviewPlaying() {
    return m_single && m_single->Status() == PLAY_STATUS_PLAYING;
}

bool EngineBridge::IsSinglePreviewPaused() {
    return m_single && m_single->Status() == PLAY_STATUS_PAUSE;
}

void EngineBridge::PauseSingleMaterialPreview() {
    if (m_single)
        m_single->PauseSingleMaterialPreview();
}

void EngineBridge::PlaySingleMaterial() {
    if (m_single)
        m_single->PlaySingleMaterial();
}

void EngineBridge::SetSingleMaterialSeekTime(int64_t nTime) {
    if (m_single)
        m_single->SeekTo(nTime);
}

int64_t EngineBridge::SingleMaterialTotalTime() {
    return m_single ? m_single->TotalTime() : 0;
}

QString EngineBridge::OverlayFileFor(const QString& materialFile) const {
    const QString file = GetAspectMaterialFile(MaterialFolderOfFile(materialFile), m_nAspectRatio);
    return file.isEmpty() ? materialFile : file;
}

void EngineBridge::SeekWhileDragging() {
    if (player.seekWhileDragging)
        player.seekWhileDragging();
    else
        PreviewSeekNearest(g_nSeekTime);
}

void EngineBridge::TimerSeekMainTimer() {
    // The timeline's coalescing timer fired: the preview catches up with the dragged play-head
    // (through the player panel's transport when there is one).
    if (player.timerSeekMain)
        player.timerSeekMain();
    else if (m_hVirualVideo)
        ::rdVEPreviewSeek(m_hVirualVideo, g_nSeekTime);
}

void EngineBridge::SetbtnPlaySlipPos(int64_t nTime) {
    if (player.setPlaySlipPos)
        player.setPlaySlipPos(nTime);
    emit progressMoved(nTime);
}

void EngineBridge::PlayMaterial() {
    if (!m_hVirualVideo || m_nPlayStatus == PLAY_STATUS_PLAYING || g_nTotalTime <= 0)
        return;
    // The play renders on the project's frame grid, as the export and the play-head's clicks do:
    // where it pauses is a frame the export shows, and a split made there falls on the grid.
    ::rdVESetPreviewFPS(m_hVirualVideo, g_fProjectFps);
    if (m_nPlayStatus == PLAY_STATUS_PAUSE) {
        // From the end the play starts again at the beginning.
        if (g_nSeekTime >= g_nTotalTime)
            SeekToTime(true, 0);
        m_nLastPlayResult = ::rdVEPreviewConintue(m_hVirualVideo);
    } else {
        m_nLastPlayResult = ::rdVEPreview(m_hVirualVideo);
        if (m_nLastPlayResult == 1 && g_nSeekTime > 0 && g_nSeekTime < g_nTotalTime)
            ::rdVEPreviewSeek(m_hVirualVideo, g_nSeekTime);
    }
    if (m_nLastPlayResult != 1)
        return; // the caller reports the failure; nothing else changes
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
    // The play's clock stops between two frames: the play head and the paused picture go to the
    // nearest frame of the project's grid, a frame an export shows.
    const int64_t at = ::rdVEGetCurrentPlaybackTime(m_hVirualVideo);
    g_nSeekTime = SnapToProjectFrame(at, std::max<int64_t>(g_nTotalTime, 0));
    // A play on the grid pauses on one of its frames; the engine keeps an NTSC rate exact where the
    // snap computes with the project's rounded rate, a microsecond or more apart on the same
    // frame. Seeking there would draw the frame on screen again, decoded from its key frame (the
    // decoders stand past it), and the next Play would start from that decoding instead of going on.
    const double period = g_fProjectFps > 0 ? 1e6 / g_fProjectFps : 0;
    if (g_nSeekTime != at && std::abs(double(g_nSeekTime - at)) >= period / 4)
        ::rdVEPreviewSeek(m_hVirualVideo, g_nSeekTime);
    emit playHeadMoved(g_nSeekTime);
}

void EngineBridge::StopMaterial() {
    if (!m_hVirualVideo)
        return;
    m_timerPlay.stop();
    ::rdVEPreviewStop(m_hVirualVideo);
    // The picture goes back to the start with the play-head, as a pause shows the frame at the
    // play-head (and the clips get ready to play from there while it stands).
    ::rdVEPreviewRefresh(m_hVirualVideo);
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

QImage EngineBridge::GetMediaThumbnail(const QString& file, int64_t nTime, int nWidth, int nHeight) {
    return MediaSnapshot(file, nTime, nWidth, nHeight, false);
}

QImage MediaSnapshot(const QString& file, int64_t nTime, int nWidth, int nHeight, bool bExact) {
    if (nWidth <= 0 || nHeight <= 0)
        return {};
    HMEDIASNAPSHOT snap = ::rdVEMediaSnapshotOpen(file.toUtf8().constData());
    if (!snap)
        return {};
    QImage img(nWidth, nHeight, QImage::Format_ARGB32);
    const bool ok = img.bytesPerLine() == nWidth * 4 &&
                    ::rdVEMediaSnapshotBGRA(snap, bExact ? 1 : 0, nTime, nWidth, nHeight, img.bits()) == 1;
    ::rdVEMediaSnapshotClose(snap);
    return ok ? img : QImage();
}

} // namespace eb
