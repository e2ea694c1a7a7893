#include "timeline/RefreshTimeLineThread.h"

#include "core/Log.h"
#include "timeline/EngineReaders.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <chrono>

#include <sys/resource.h>

namespace tl {

namespace {

// Without the engine's readers nothing can be read: every strip and wave stays empty.
class NoStripSource : public StripSource {
public:
    bool open(const QString&) override { return false; }
    QImage frame(int64_t, int, int, bool) override { return QImage(); }
    void close() override {}
    TArrWavePoint levels(const QString&, int64_t, int64_t, int) override { return {}; }
};

// The filmstrips and waveforms give way to the preview: on two busy cores the worker and the
// decoder threads it starts took more processor time than the player's own decoder in a play
// right after a project opened, and the picture stood still for seconds. On Linux the nice
// value is the thread's own and the threads it starts inherit it; an idle machine still makes
// the pictures at full speed.
constexpr int kWorkerNiceSteps = 10;

void giveWayToThePreview() {
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, std::min(19, now + kWorkerNiceSteps));
}

} // namespace

std::unique_ptr<StripSource> makeEngineStripSource() {
    if (const auto& make = engineReaders().stripSource)
        return make();
    return std::make_unique<NoStripSource>();
}

TThreadRefreshTimeLine::TThreadRefreshTimeLine(std::unique_ptr<StripSource> source,
                                               std::function<void(StripResult)> deliver)
    : m_source(std::move(source)), m_deliver(std::move(deliver)) {}

TThreadRefreshTimeLine::~TThreadRefreshTimeLine() {
    Stop();
    wait();
}

void TThreadRefreshTimeLine::setJobs(QVector<StripJob> jobs, uint64_t generation) {
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(jobs);
        m_pendingGeneration = generation;
        m_hasPending = true;
        m_pause = false;
        // A running pass starts over at its next check; a pending restart stays one.
        if (m_running)
            m_restart = true;
    }
    m_wake.notify_all();
}

void TThreadRefreshTimeLine::Pause() {
    std::lock_guard lock(m_mutex);
    m_pause = true;
    m_hasPending = false; // the pass is dropped; the next request brings a fresh snapshot
}

void TThreadRefreshTimeLine::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

bool TThreadRefreshTimeLine::idle() const {
    std::lock_guard lock(m_mutex);
    return !m_running && !m_hasPending;
}

bool TThreadRefreshTimeLine::waitIdle(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_idleChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return (!m_running && !m_hasPending) || m_stop; });
}

void TThreadRefreshTimeLine::run() {
    giveWayToThePreview();
    for (;;) {
        QVector<StripJob> jobs;
        uint64_t generation = 0;
        {
            std::unique_lock lock(m_mutex);
            m_running = false;
            m_idleChanged.notify_all();
            m_wake.wait(lock, [this] { return m_stop.load() || m_hasPending; });
            if (m_stop)
                break;
            jobs = std::move(m_pending);
            generation = m_pendingGeneration;
            m_hasPending = false;
            m_restart = false;
            m_running = true;
        }
        ++m_passes;
        for (const StripJob& job : jobs) {
            if (aborted())
                break;
            if (job.kind == StripJob::Strip)
                drawStrip(job, generation);
            else
                drawWave(job, generation);
        }
    }
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_idleChanged.notify_all();
}

void TThreadRefreshTimeLine::drawStrip(const StripJob& job, uint64_t generation) {
    const std::optional<StripPlan> plan = planStrip(job.strip);
    if (!plan || !QFile::exists(job.path))
        return;
    WriteLog(QStringLiteral("-------获取预览图开始时间:%1,结束时间:%2")
                 .arg(job.strip.cutStart)
                 .arg(job.strip.cutEnd));
    WriteLog(QStringLiteral("-------获取预览图数量:%1").arg(plan->frameCount));
    QImage strip(plan->stripWidth, job.strip.itemHeight, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    if (!m_source->open(job.path))
        return;
    {
        QPainter g(&strip);
        for (int j = plan->first; j <= plan->last; ++j) {
            if (aborted())
                break;
            // The first frame is the one at the cut: a key frame before it would show a part of
            // the source the clip does not play. The frames after it stand for their stretch.
            const QImage f = m_source->frame(stripFrameTime(job.strip, *plan, j), plan->frameWidth,
                                             job.strip.itemHeight, j == 0);
            if (!f.isNull()) // a frame the engine cannot give leaves a gap
                g.drawImage(QPoint((j - plan->first) * plan->frameWidth, 0), f);
        }
    }
    m_source->close();
    if (aborted())
        return;
    StripResult r;
    r.serial = job.serial;
    r.generation = generation;
    r.kind = StripJob::Strip;
    r.previewLeft = plan->previewLeft();
    r.preview = std::move(strip);
    m_deliver(std::move(r));
}

void TThreadRefreshTimeLine::drawWave(const StripJob& job, uint64_t generation) {
    const std::optional<WavePlan> plan = planWave(job.wave);
    if (!plan || !QFile::exists(job.path))
        return;
    TArrWavePoint points = m_source->levels(job.path, plan->startTime, plan->timePerPoint(), plan->width);
    if (aborted() || points.isEmpty())
        return;
    StripResult r;
    r.serial = job.serial;
    r.generation = generation;
    r.kind = StripJob::Wave;
    r.previewLeft = plan->left;
    r.preview = QImage(plan->width, std::max(1, job.strip.itemHeight), QImage::Format_ARGB32_Premultiplied);
    r.preview.fill(Qt::transparent);
    r.wave = BuildWaveBitmap(points, plan->width, job.waveHeight, job.volume, job.muted);
    r.points = std::move(points);
    if (aborted())
        return;
    m_deliver(std::move(r));
}

} // namespace tl
