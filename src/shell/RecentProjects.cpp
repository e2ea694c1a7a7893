#include "shell/RecentProjects.h"

#include <QThread>

namespace menus {

RecentProjectsCache::RecentProjectsCache(QString recentFile, QObject* parent)
    : QObject(parent), m_recentFile(std::move(recentFile)) {}

RecentProjectsCache::~RecentProjectsCache() {
    // A check still running ends before the cache goes; its queued answer is dropped with it.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

void RecentProjectsCache::refresh() {
    if (m_worker) {
        m_again = true;
        return;
    }
    const QString file = m_recentFile;
    // The worker owns a copy of the path and hands its answer back queued to this object.
    m_worker = QThread::create([this, file] {
        QList<RecentEntry> found = ReadRecentMenuEntries(file);
        QMetaObject::invokeMethod(
            this, [this, found = std::move(found)] { finishCheck(found); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

void RecentProjectsCache::finishCheck(const QList<RecentEntry>& found) {
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    m_entries = found;
    emit changed();
    if (m_again) {
        m_again = false;
        refresh();
    }
}

void RecentProjectsCache::clear() {
    m_entries.clear();
    emit changed();
    refresh();
}

} // namespace menus
