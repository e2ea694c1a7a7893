#pragma once
// The stop request and GUI-thread hand-off shared by the catalogue's loader threads. A stop
// wakes every wait at once: the start delay, the poll between kinds and a hand-off that the
// GUI thread has not run yet.
#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TNetLoaderStop {
public:
    void Request() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
    }
    bool IsRequested() const { return m_stop.load(); }
    const std::atomic<bool>* Flag() const { return &m_stop; }

    // Waits ms milliseconds; false when a stop came first.
    bool WaitMs(int ms) {
        std::unique_lock<std::mutex> g(m_lock);
        return !m_wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
    }

    // Runs the step on the context's thread while the caller waits. False when a stop came
    // first: the step, if it still runs, must then touch only what the context owns (it is
    // dropped with the context).
    bool Synchronize(QObject* context, std::function<void()> step) {
        if (m_stop || !context)
            return false;
        auto done = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(
            context,
            [step = std::move(step), done] {
                step();
                done->release();
            },
            Qt::QueuedConnection);
        while (!done->tryAcquire(1, 20))
            if (m_stop)
                return false;
        return true;
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
};
