/*
 * Keeps the frame strips of clips and the waveforms of audio items in step with the part of the
 * timeline in view. A display request turns the visible items into a list of jobs for one worker
 * thread, made on first use, and gives the list a new generation number. Results are queued back
 * to this object, which drops those of an older generation. Jobs name their item by serial instead
 * of by pointer, since the item may be freed while its job is under way.
 */
#include "timeline/TimelineStrips.h"

#include "timeline/ImageVideo.h"

#include <QCoreApplication>
#include <QPointer>

namespace tl {

TimelineStrips::TimelineStrips(std::function<std::unique_ptr<StripSource>()> makeSource, QObject* parent)
    : QObject(parent), m_makeSource(std::move(makeSource)) {
    // Only the factory is chosen here; the source itself is made together with the thread, at the
    // first display request.
    if (!m_makeSource)
        m_makeSource = [] { return makeEngineStripSource(); };
}

TimelineStrips::~TimelineStrips() {
    FreeThreadRefreshTimeLine();
}

void TimelineStrips::DisplayVideoItemImage(const QList<PTimeLineItem>* rows, int64_t scrollPos,
                                           int clientWidth, bool bDraw) {
    QVector<StripJob> jobs;
    if (rows)
        for (PTimeLineItem row : *rows) {
            const int t = row->nType;
            const bool clips = t == Material_TYPE_VIDEO || t == Material_TYPE_PICTUREINVIDEO;
            const bool audio = t == Material_TYPE_MUSIC || t == Material_TYPE_RECORDAUDIO;
            if (!row->lstItem || (!clips && !audio))
                continue;
            for (TImageVideo* item : *row->lstItem) {
                // Distance from the left edge of the view, negative when the item begins before
                // it: left 500 at scroll 800 gives -300, so visibleStart below is 300 pixels into
                // the item.
                const int64_t leftInView = int64_t(item->Left()) - scrollPos;
                // Items up to 20 pixels past the right edge still count: in a view 1000 wide, one
                // starting at 1020 gets a job and one at 1021 does not.
                const bool visible = leftInView + item->Width() >= 0 && leftInView <= clientWidth + 20;
                // An item too narrow to show a picture inside its border (zoomed out to thousands
                // of clips) gets none made.
                if (!visible || item->Width() < TImageVideo::kMinPictureWidth) {
                    if (!item->FbmpPreview.isNull() || !item->FbmpWave.isNull())
                        item->ClearPreviewImg(); // out of view: frees its pictures
                    continue;
                }
                const TVideoItem& v = item->VideoItemInfo();
                StripJob job;
                job.serial = item->Serial();
                job.path = item->strMaterialPath();
                job.strip.itemWidth = item->Width();
                job.strip.itemHeight = item->Height();
                // A far-off left edge on a long timeline is clamped to the int range instead of
                // wrapping round to a false position.
                job.strip.itemLeftInView = int(std::clamp<int64_t>(leftInView, INT32_MIN, INT32_MAX));
                job.strip.visibleStart = -leftInView;
                job.strip.clientWidth = clientWidth;
                job.strip.cutStart = v.nStartCutTime;
                job.strip.cutEnd = v.nEndCutTime;
                job.strip.duration = item->Duration();
                if (clips) {
                    const int kind = item->MaterialType();
                    // Pictures show their icon, offline items their mark: no strip.
                    if ((kind != Material_TYPE_VIDEO && kind != Material_TYPE_ANIMATION) || v.bImage ||
                        item->m_bOffline || v.nHeight == 0)
                        continue;
                    job.kind = StripJob::Strip;
                    job.strip.originWidth = item->OriginVideoWidth();
                    job.strip.originHeight = item->OriginVideoHeight();
                    job.strip.animation = v.nFileType == Material_TYPE_ANIMATION;
                    // A clip no wider than one frame shows its first frame, which the thumbnail
                    // loader gives it once for every scale: its strip would be that frame again,
                    // read anew on every zoom.
                    if (const std::optional<StripPlan> plan = planStrip(job.strip);
                        item->ShowsFirstFrame() && !job.strip.animation && plan && plan->frameCount == 1) {
                        if (!item->FbmpPreview.isNull())
                            item->ClearPreviewImg(); // a strip of an earlier scale
                        continue;
                    }
                } else {
                    if (!item->IsHasWave() || item->m_bOffline)
                        continue;
                    job.kind = StripJob::Wave;
                    job.wave.itemWidth = item->Width();
                    job.wave.visibleStart = -leftInView;
                    job.wave.clientWidth = clientWidth;
                    job.wave.cutStart = v.nStartCutTime;
                    job.wave.cutEnd = v.nEndCutTime;
                    // A wave area squeezed to nothing still asks for one pixel, so the worker gets
                    // no zero or negative height.
                    job.waveHeight = std::max(1, item->GetWaveDrawHeight());
                    job.volume = item->VideoEditInfo()->fVolume;
                    // Either mute is enough, the item's own or its row's.
                    job.muted = item->VideoEditInfo()->bMute || row->bMute;
                }
                jobs.append(job);
            }
        }
    m_lastJobs = jobs;
    m_bDraw = bDraw;
    if (!m_thread) {
        QPointer<TimelineStrips> self(this);
        // The queued call brings the result over to this object's thread, where receive() may
        // change items and redraw them.
        m_thread = std::make_unique<TThreadRefreshTimeLine>(m_makeSource(), [self](StripResult r) {
            // Queued to this object: dropped by Qt when it is gone.
            if (self)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, r = std::move(r)] {
                        if (self)
                            self->receive(r);
                    },
                    Qt::QueuedConnection);
        });
        m_thread->start();
    }
    // An empty list is sent too: its new generation makes results still under way for items that
    // have left the view out of date.
    m_thread->setJobs(jobs, ++m_generation);
}

void TimelineStrips::ClearVideoItemImage(const QList<PTimeLineItem>* rows) {
    if (!rows)
        return;
    for (PTimeLineItem row : *rows) {
        const int t = row->nType;
        if (!row->lstItem || (t != Material_TYPE_VIDEO && t != Material_TYPE_MUSIC &&
                              t != Material_TYPE_RECORDAUDIO && t != Material_TYPE_PICTUREINVIDEO))
            continue;
        for (TImageVideo* item : *row->lstItem)
            if (!item->FbmpPreview.isNull() || !item->FbmpWave.isNull())
                item->ClearPreviewImg(); // only those that hold one: nothing else changes
    }
}

void TimelineStrips::SuspendThreadRefreshTimeLine() {
    if (m_thread)
        m_thread->Pause();
}

void TimelineStrips::FreeThreadRefreshTimeLine() {
    if (!m_thread)
        return;
    // The thread must have ended before reset() frees its object, hence the wait. A later display
    // request makes a new thread.
    m_thread->Stop();
    m_thread->wait();
    m_thread.reset();
}

// Waits for the worker, then delivers its queued results at once, without waiting for the event
// loop. Results already queued are delivered after a time-out as well; the return value tells
// whether the worker became idle in time.
bool TimelineStrips::finishPending(int timeoutMs) {
    if (!m_thread)
        return true;
    const bool ok = m_thread->waitIdle(timeoutMs);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return ok;
}

void TimelineStrips::receive(const StripResult& r) {
    if (r.generation != m_generation)
        return; // made for an older snapshot
    TImageVideo* item = TImageVideo::FindBySerial(r.serial);
    if (!item || !item->TimeLineItem())
        return; // freed or taken off the timeline meanwhile
    item->SetPreviewLeft(r.previewLeft);
    // Only a wave result carries points for the item; a strip result leaves the item's points as
    // they are.
    if (r.kind == StripJob::Wave)
        item->SetWavePoint(r.points);
    item->SetPreviewImg(r.preview, r.wave, false);
    item->ReDraw();
    emit arrived();
}

} // namespace tl
