/*
 * Previews a single clip on a virtual video of its own. Open builds the virtual video, attaches
 * the view and places the clip as one scene with one media; playback, seeking and the picture
 * settings then act on the stored handles and have no effect while those are null. Close takes
 * everything down, and Open and the destructor run it too. The end of playback arrives in a static
 * callback, which looks the object up by its number in g_previews under g_previewsLock and passes
 * finished on as a queued call.
 */
#include "engine/PreviewFacade.h"

#include "core/Log.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

namespace eb {

namespace {

// The previews alive, by the user value of their play-finished callbacks: the callback runs on an
// engine thread and reaches its preview only through a queued call on the GUI thread.
QMutex g_previewsLock;
QHash<int32_t, QPointer<PreviewFacade>> g_previews;
int32_t g_nextId = 1;

void logIfFailed(int32_t res, const char* call) {
    if (res != VE_RESULT_OK)
        WriteLog(QStringLiteral("%1 failed, result %2").arg(QLatin1String(call)).arg(res));
}

} // namespace

QWidget* CreatePlayerView(QWidget* parent) {
    return new PlayerWidget(parent);
}

ve::FrameSink* PlayerViewSink(QWidget* view) {
    return qobject_cast<PlayerWidget*>(view);
}

PreviewFacade::PreviewFacade(QObject* parent) : QObject(parent) {
    QMutexLocker lock(&g_previewsLock);
    // Numbers are counted up rather than reused, so a late callback for a preview that is gone
    // finds no entry instead of a newer preview.
    m_id = g_nextId++;
    g_previews.insert(m_id, this);
}

PreviewFacade::~PreviewFacade() {
    // Closed before the lock is taken: onEngineFinished needs the same lock, so an engine that
    // waited for that callback while stopping would hang.
    Close();
    QMutexLocker lock(&g_previewsLock);
    g_previews.remove(m_id);
}

// A failed ratio is only logged, while a failed view or start-up gives the virtual video back at
// once. When only placing the clip fails, the virtual video stays held without a scene until the
// next Open or Close.
bool PreviewFacade::Open(QWidget* view, float displayRatio, const PreviewClip& clip) {
    Close();
    auto* sink = qobject_cast<PlayerWidget*>(view);
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    if (!vv)
        return false;
    int32_t res = rdVESetDisplayRatio(vv, displayRatio);
    logIfFailed(res, "rdVESetDisplayRatio");
    if ((res = rdVESetPreviewWindowsHwnd(vv, sink)) != VE_RESULT_OK ||
        (res = rdVEPreviewInit(vv)) != VE_RESULT_OK) {
        logIfFailed(res, "rdVEPreviewInit");
        rdVESetPreviewWindowsHwnd(vv, nullptr);
        rdVEVirtualVideoDestory(vv);
        return false;
    }
    rdVESetPreviewPlayFinishCallback(vv, &PreviewFacade::onEngineFinished, m_id);
    m_video = vv;
    return placeClip(clip);
}

// The scene belongs to this function until rdVEAddScene accepts it, so each failure after its
// creation deletes it. The member handles are set only after that, and the setters therefore never
// see a half-built clip.
bool PreviewFacade::placeClip(const PreviewClip& clip) {
    HSCENE scene = rdVECreateScene(0, clip.length);
    if (!scene)
        return false;
    HMEDIA media = rdVESceneAddMedia(scene, clip.file.toUtf8().constData());
    if (!media) {
        rdVEDeleteScene(scene); // never added: the virtual video would not free it
        return false;
    }
    rdVESetMediaDisplayMode(media, 0);
    // A repeated clip takes no cut, speed or timeline range; for the others a speed of zero or
    // less leaves the media's speed as it is.
    if (clip.repeat) {
        rdVESetMediaRepeat(media, 1);
    } else {
        logIfFailed(rdVESetMediaCutTime(media, clip.cutStart, clip.cutEnd), "rdVESetMediaCutTime");
        if (clip.speed > 0)
            logIfFailed(rdVESetMediaPlaySpeed(media, clip.speed), "rdVESetMediaPlaySpeed");
        rdVESetMediaTimeLine(media, 0, clip.length);
    }
    if (clip.hasCrop)
        logIfFailed(rdVESetMediaClip(media, clip.crop), "rdVESetMediaClip");
    if (const int32_t res = rdVEAddScene(m_video, scene); res != VE_RESULT_OK) {
        logIfFailed(res, "rdVEAddScene");
        rdVEDeleteScene(scene);
        return false;
    }
    m_scene = scene;
    m_media = media;
    m_totalTime = rdVEGetTotalPlaybackTime(m_video);
    return true;
}

void PreviewFacade::Close() {
    if (m_video) {
        if (m_started)
            rdVEPreviewStop(m_video);
        rdVEClearScenes(m_video);
        // Detach the view before it can go; after this the engine no longer calls into it.
        rdVESetPreviewWindowsHwnd(m_video, nullptr);
        rdVEVirtualVideoDestory(m_video);
    }
    // The scene, media and zoom went with the virtual video, so their handles are only forgotten.
    // With all of them null a second Close has nothing to take down.
    m_video = m_scene = m_media = m_zoom = nullptr;
    m_started = false;
    m_totalTime = 0;
}

bool PreviewFacade::Play() {
    if (!m_video)
        return false;
    const int32_t res = rdVEPreview(m_video);
    logIfFailed(res, "rdVEPreview");
    // Once a start has succeeded the mark stays, even if a later Play fails, so that Close still
    // stops the preview.
    m_started = m_started || res == VE_RESULT_OK;
    return res == VE_RESULT_OK;
}

bool PreviewFacade::Continue() {
    if (!m_video)
        return false;
    const int32_t res = rdVEPreviewConintue(m_video);
    logIfFailed(res, "rdVEPreviewConintue");
    return res == VE_RESULT_OK;
}

void PreviewFacade::Pause() {
    if (m_video)
        rdVEPreviewPause(m_video);
}

void PreviewFacade::Seek(int64_t time) {
    if (m_video)
        rdVEPreviewSeek(m_video, time);
}

void PreviewFacade::SeekNearest(int64_t time) {
    if (m_video)
        rdVEPreviewSeekNearest(m_video, time);
}

int64_t PreviewFacade::Position() const {
    return m_video ? rdVEGetCurrentPlaybackTime(m_video) : 0;
}

QImage PreviewFacade::Snapshot(int64_t time, int width, int height) const {
    if (!m_media || width <= 0 || height <= 0)
        return {};
    QImage img(width, height, QImage::Format_ARGB32);
    // The engine gets no row stride, so the rows must follow each other without padding: a width
    // of 320 needs 1280 bytes per row. An image that could not be allocated reports 0 and is
    // turned away here too, before its bits are used.
    if (img.bytesPerLine() != width * 4 ||
        rdVEGetMediaSnapshotAt(m_media, time, width, height, img.bits()) != VE_RESULT_OK)
        return {};
    return img;
}

void PreviewFacade::Refresh() {
    if (m_video)
        rdVEPreviewRefresh(m_video);
}

void PreviewFacade::SetCrop(const SLIDE_RECT& crop) {
    if (m_media)
        logIfFailed(rdVESetMediaClip(m_media, crop), "rdVESetMediaClip");
}

void PreviewFacade::SetZoom(int64_t start, int64_t length, const SLIDE_RECT& rect) {
    if (!m_media)
        return;
    // The clip has at most one zoom: the first call adds it, later calls move it, and a failed add
    // is tried again next time. The two engine calls take the rectangle and the times in a
    // different order.
    if (!m_zoom)
        m_zoom = rdVEMediaAddZoom(m_media, start, length, rect);
    else
        logIfFailed(rdVEMediaUpdateZoom(m_media, m_zoom, rect, start, length), "rdVEMediaUpdateZoom");
}

// The lists replace what was there: both kinds are cleared before adding, so an empty list removes
// all areas of its kind.
void PreviewFacade::SetAreas(const QList<SLIDE_RECT>& mosaics, const QList<SLIDE_RECT>& delogos) {
    if (!m_media)
        return;
    logIfFailed(rdVEMediaClearMosaic(m_media), "rdVEMediaClearMosaic");
    for (const SLIDE_RECT& r : mosaics)
        rdVEMediaAddMosaic(m_media, r);
    logIfFailed(rdVEMediaClearDeLogo(m_media), "rdVEMediaClearDeLogo");
    for (const SLIDE_RECT& r : delogos)
        rdVEMediaAddDeLogo(m_media, r);
}

void PreviewFacade::onEngineFinished(int32_t user) {
    // Held until the call is queued: the destructor needs this lock to take its entry out, so the
    // preview cannot finish being destroyed in the meantime.
    QMutexLocker lock(&g_previewsLock);
    const QPointer<PreviewFacade> preview = g_previews.value(user);
    if (!preview)
        return;
    QMetaObject::invokeMethod(
        preview.data(),
        [preview] {
            if (preview)
                emit preview->finished();
        },
        Qt::QueuedConnection);
}

} // namespace eb
