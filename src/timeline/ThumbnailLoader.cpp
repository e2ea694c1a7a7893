/*
 * Turns each request into a job that carries the item's serial, kind, file and size instead of the
 * item pointer, so the workers touch no item. File jobs go straight to the two-thread pool, while
 * engine jobs wait in a list from which runEngineJob takes one at a time. Fetched pictures meet in
 * m_finished, and deliverFinished passes them to their items through deliver. m_mutex guards both
 * lists, the pending set and the turn flag that these steps share.
 */
#include "timeline/ThumbnailLoader.h"

#include "core/DpiScale.h"
#include "core/Geometry.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "widgets/PictureUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <cmath>

namespace tl {

namespace {
// Set while the loader exists, so that WaitForEngineJobs can look for it without creating one
// through instance().
std::atomic<ThumbnailLoader*> s_loader{nullptr};
} // namespace

ThumbnailLoader& ThumbnailLoader::instance() {
    static ThumbnailLoader loader;
    return loader;
}

ThumbnailLoader::ThumbnailLoader() {
    m_pool.setMaxThreadCount(2);
    s_loader = this;
}

ThumbnailLoader::~ThumbnailLoader() {
    // The workers capture this and use the mutex and the lists, so they must end before the
    // members are destroyed.
    m_pool.waitForDone();
    s_loader = nullptr;
}

// Counts a request from its acceptance until deliver takes it, including jobs being decoded or
// waiting for the GUI thread.
int ThumbnailLoader::pending() const {
    QMutexLocker lock(&m_mutex);
    return int(m_pending.size());
}

void ThumbnailLoader::request(TImageVideo* item, Kind kind) {
    if (!item)
        return;
    const QPair<uint64_t, int> key(item->Serial(), int(kind));
    {
        QMutexLocker lock(&m_mutex);
        if (m_pending.contains(key))
            return;
        m_pending.insert(key);
    }
    const TVideoItem& v = item->VideoItemInfo();
    Job job;
    job.serial = item->Serial();
    job.kind = kind;
    if (kind == PictureIcon) {
        job.file = v.strPath;
        // WEBP pictures are read through the engine.
        job.fromEngine = QFileInfo(v.strPath).suffix().toUpper() == QLatin1String("WEBP");
        // Only the engine path uses this size; startFileJob fits icons into 200 x 200 itself.
        job.width = v.nWidth;
        job.height = v.nHeight;
        job.time = 1000000;
        if (job.fromEngine)
            FitSizeNoEnlarge(200, 200, job.width, job.height);
    } else {
        const int h = item->Height();
        const int oh = item->OriginVideoHeight();
        if (v.nFileType == Material_TYPE_ANIMATION && QFile::exists(v.strCover)) {
            job.file = v.strCover; // an animation shows its cover picture
            job.width = 2000;
            job.height = h;
        } else {
            job.fromEngine = true;
            job.file = item->strMaterialPath();
            job.time = v.nStartCutTime;
            job.height = h;
            // Keeps the source's proportions: height 60 of a 1920 x 1080 clip gives 106.67, so
            // 107. An unknown source height gives 0, and runEngineJob then delivers an empty
            // picture without asking the engine.
            job.width = oh > 0 ? int(RoundHalfToEven(double(h) * item->OriginVideoWidth() / oh)) : 0;
        }
    }
    if (job.fromEngine) {
        QMutexLocker lock(&m_mutex);
        m_engineJobs.append(job);
        scheduleEngineTurn();
    } else {
        startFileJob(job);
    }
}

void ThumbnailLoader::startFileJob(Job job) {
    m_pool.start([this, job]() mutable {
        job.result = job.kind == PictureIcon
                         ? LoadFittedGPBitmap(job.file, 200, 200, false)
                         : LoadFittedGPBitmap(job.file, job.width, std::max(1, job.height), true);
        QMutexLocker lock(&m_mutex);
        m_finished.append(job);
        QMetaObject::invokeMethod(this, &ThumbnailLoader::deliverFinished, Qt::QueuedConnection);
    });
}

// Call with m_mutex held, which guards the flag. The call is queued because runEngineJob locks the
// same non-recursive mutex.
void ThumbnailLoader::scheduleEngineTurn() {
    if (m_engineTurnQueued)
        return;
    m_engineTurnQueued = true;
    QMetaObject::invokeMethod(this, &ThumbnailLoader::runEngineJob, Qt::QueuedConnection);
}

void ThumbnailLoader::runEngineJob() {
    Job job;
    {
        QMutexLocker lock(&m_mutex);
        m_engineTurnQueued = false;
        if (m_engineJobs.isEmpty())
            return;
        job = m_engineJobs.takeFirst();
        if (!m_engineJobs.isEmpty())
            scheduleEngineTurn();
    }
    MediaPicturePort* e = tl::mediaPictures();
    if (!TImageVideo::FindBySerial(job.serial) || !e || job.width <= 0 || job.height <= 0) {
        // Delivering the empty result still clears the pending key, so the picture can be
        // requested again.
        deliver(job); // the item went meanwhile, or nothing to fetch it with
        return;
    }
    // The snapshot opens and probes the media file: a slow disk or a network share would hold
    // the window for as long, so it is taken on a worker and handed back as a file's picture is.
    // The engine that takes it stays until the pool is done (WaitForEngineJobs).
    m_pool.start([this, job, e]() mutable {
        job.result = e->GetMediaThumbnail(job.file, job.time, job.width, job.height);
        QMutexLocker lock(&m_mutex);
        m_finished.append(job);
        QMetaObject::invokeMethod(this, &ThumbnailLoader::deliverFinished, Qt::QueuedConnection);
    });
}

void ThumbnailLoader::WaitForEngineJobs() {
    if (ThumbnailLoader* loader = s_loader.load())
        loader->m_pool.waitForDone();
}

void ThumbnailLoader::deliverFinished() {
    QVector<Job> done;
    {
        QMutexLocker lock(&m_mutex);
        // Takes all results at once and frees the lock before deliver, which locks m_mutex itself.
        // Further queued calls then find an empty list.
        done.swap(m_finished);
    }
    for (const Job& j : done)
        deliver(j);
}

void ThumbnailLoader::deliver(const Job& job) {
    {
        QMutexLocker lock(&m_mutex);
        // Done before the item is looked up, so that a freed item leaves no key behind.
        m_pending.remove(QPair<uint64_t, int>(job.serial, int(job.kind)));
    }
    TImageVideo* item = TImageVideo::FindBySerial(job.serial);
    if (!item)
        return; // freed while the picture was fetched
    if (job.kind == PictureIcon)
        item->FbmpIcon = job.result;
    else
        item->FbmpFirstFrame = job.result;
    item->ReDraw();
    emit arrived();
}

// Starts engine jobs directly instead of waiting for the event loop, then goes round again so that
// the pool finishes each one and its picture is delivered. Turns still queued afterwards find no
// job and return.
void ThumbnailLoader::flush() {
    for (;;) {
        m_pool.waitForDone();
        deliverFinished();
        bool engineLeft = false;
        {
            QMutexLocker lock(&m_mutex);
            engineLeft = !m_engineJobs.isEmpty();
        }
        if (engineLeft) {
            runEngineJob();
            continue;
        }
        QMutexLocker lock(&m_mutex);
        if (m_finished.isEmpty() && m_engineJobs.isEmpty())
            break;
    }
}

} // namespace tl
