#include "project/ProjectSaveQueue.h"

#include "core/Log.h"
#include "project/ProjectWriter.h"

#include <QMetaObject>

namespace pj {

SaveOutcome RunProjectSave(const ProjectSaveJob& job) {
    WriteLog(QStringLiteral("[SaveProject]---start--- %1").arg(job.file));
    WriteLog(QStringLiteral("[SaveProject]自动保存时间线数量：%1").arg(job.doc.tracks.size()));
    const SaveOutcome out =
        WriteProjectBytesToFile(WriteProjectBytes(job.doc, job.folders, job.packPaths), job.file, job.target);
    if (out.ok)
        WriteLog(QStringLiteral("[SaveProject]---end---"));
    return out;
}

ProjectSaveQueue::ProjectSaveQueue() = default;

ProjectSaveQueue::~ProjectSaveQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true; // the worker still writes what is waiting, then ends
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void ProjectSaveQueue::Start(ProjectSaveJob job, Done done) {
    ++m_undelivered;
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(Entry{std::move(job), std::move(done), SaveOutcome{}});
    }
    if (!m_worker.joinable())
        m_worker = std::thread([this] { work(); });
    m_changed.notify_all();
}

void ProjectSaveQueue::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
        if (m_waiting.empty())
            return; // stopping, and nothing is left to write
        Entry entry = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_writing = true;
        lock.unlock();
        entry.outcome = RunProjectSave(entry.job);
        entry.job.doc = ProjectDocument(); // the snapshot is not needed any more
        lock.lock();
        m_finished.push_back(std::move(entry));
        m_writing = false;
        m_changed.notify_all();
        // Delivered on the window's thread; a notice still queued when the queue goes is dropped
        // with it.
        QMetaObject::invokeMethod(
            this, [this] { DeliverFinished(); }, Qt::QueuedConnection);
    }
}

void ProjectSaveQueue::WaitAll() {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting.empty() && !m_writing; });
    }
    DeliverFinished();
}

void ProjectSaveQueue::DeliverFinished() {
    // One at a time: an outcome's handler may run the event loop (a message box), where the next
    // notice delivers the next outcome; each is taken off under the lock, so each goes once.
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(m_mutex);
            if (m_finished.empty())
                return;
            entry = std::move(m_finished.front());
            m_finished.pop_front();
        }
        --m_undelivered;
        if (entry.done)
            entry.done(entry.outcome);
    }
}

} // namespace pj
