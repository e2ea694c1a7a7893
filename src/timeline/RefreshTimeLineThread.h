#pragma once
// Filmstrips of clips and waveforms of audio items, made in the background for the visible
// part of the timeline only.
//
// The GUI thread takes a value snapshot of what is to be drawn (one StripJob per visible
// item: its file, times and sizes) and hands it to the one worker, TThreadRefreshTimeLine.
// The worker never touches an item, a row or the engine's timeline: it reads frames and
// sound levels of the files through a StripSource, builds the pictures and hands each
// result back to the GUI thread, where the receiver finds the item again by its serial.
//
// A new snapshot while a pass runs only replaces the pending one and raises the restart
// flag: the pass stops at its next check (between frames) and starts over once with the
// newest snapshot, however many requests came meanwhile. Pause ends the pass and waits;
// stop ends the thread. The worker waits on a condition variable; nothing suspends it
// from outside.
#include "timeline/StripMath.h"

#include <QImage>
#include <QThread>
#include <QVector>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tl {

// Reads pictures and sound levels of media files; called on the worker thread only.
class StripSource {
public:
    virtual ~StripSource() = default;
    // Opens a reader for the file; false when it cannot be read.
    virtual bool open(const QString& path) = 0;
    // The frame at a source time as a w × h picture; null when none could be read. exact: the frame
    // shown at that time; otherwise the key frame at or before it may stand in (faster).
    virtual QImage frame(int64_t time, int width, int height, bool exact) = 0;
    virtual void close() = 0;
    // count levels (0..125), one per timePerPoint µs from start; empty when unreadable.
    virtual TArrWavePoint levels(const QString& path, int64_t start, int64_t timePerPoint, int count) = 0;
};
// The engine's frame reader and level meter (files only: no timeline object is used), from the
// engine's readers; one that reads nothing while they are not set.
std::unique_ptr<StripSource> makeEngineStripSource();

struct StripJob {
    enum Kind { Strip, Wave } kind = Strip;
    uint64_t serial = 0;
    QString path;
    StripInput strip; // Strip
    WaveInput wave;   // Wave
    int waveHeight = 0;
    double volume = 1.0;
    bool muted = false;
};

struct StripResult {
    uint64_t serial = 0;
    uint64_t generation = 0; // of the snapshot it was made from
    StripJob::Kind kind = StripJob::Strip;
    int64_t previewLeft = 0;
    QImage preview; // the strip (audio: an empty strip that carries the width)
    QImage wave;
    TArrWavePoint points;
};

class TThreadRefreshTimeLine : public QThread {
    Q_OBJECT
public:
    // deliver runs on the worker thread; it must only post the result on.
    TThreadRefreshTimeLine(std::unique_ptr<StripSource> source, std::function<void(StripResult)> deliver);
    ~TThreadRefreshTimeLine() override; // stops and joins

    // A new snapshot: starts a pass, or restarts the running one once.
    void setJobs(QVector<StripJob> jobs, uint64_t generation);
    void Pause(); // ends the running pass; the next setJobs resumes
    void Stop();  // ends the thread (joined by wait() or the destructor)
    bool Restart() const { return m_restart.load(); }
    bool Paused() const { return m_pause.load(); }
    int passesStarted() const { return m_passes.load(); }
    // True while no pass runs and none is pending.
    bool idle() const;
    // Waits until idle (tests); false after the timeout in ms.
    bool waitIdle(int timeoutMs);

protected:
    void run() override;

private:
    bool aborted() const { return m_restart.load() || m_pause.load() || m_stop.load(); }
    void drawStrip(const StripJob& job, uint64_t generation);
    void drawWave(const StripJob& job, uint64_t generation);

    std::unique_ptr<StripSource> m_source;
    std::function<void(StripResult)> m_deliver;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idleChanged;
    QVector<StripJob> m_pending; // guarded by m_mutex
    uint64_t m_pendingGeneration = 0;
    bool m_hasPending = false;
    bool m_running = false;
    std::atomic<bool> m_restart{false};
    std::atomic<bool> m_pause{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_passes{0};
};

} // namespace tl
