#pragma once
// Fetches the pictures timeline items show (a picture file's icon, a clip's first frame)
// outside painting. Painting asks for what it lacks and draws without it; the picture
// arrives later, the item is marked for redrawing and arrived() tells the view to repaint.
// Files are decoded and engine snapshots taken on worker threads (a snapshot opens and probes
// the media file, which a slow disk holds for seconds); the pictures are handed to the items on
// the GUI thread. Engine snapshots are started one per event-loop turn. Items are found again by
// serial, so a request for an item freed meanwhile is dropped.
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QVector>
#include <cstdint>

class TImageVideo;

namespace tl {

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    enum Kind { PictureIcon, FirstFrame };
    static ThumbnailLoader& instance();
    ~ThumbnailLoader() override;

    // Queues a fetch for the item; a second request of the same kind while one is
    // pending is merged.
    void request(TImageVideo* item, Kind kind);
    int pending() const;
    // Finishes every queued fetch now (tests, shutdown).
    void flush();
    // Waits for the snapshots under way: called before the engine that takes them goes.
    static void WaitForEngineJobs();

signals:
    void arrived();

private:
    ThumbnailLoader();
    struct Job {
        uint64_t serial = 0;
        Kind kind = PictureIcon;
        QString file;
        int64_t time = 0;
        int width = 0;
        int height = 0;
        bool fromEngine = false;
        QImage result;
    };
    void startFileJob(Job job);
    void scheduleEngineTurn();
    void runEngineJob();
    void deliver(const Job& job);
    void deliverFinished();

    QThreadPool m_pool;
    mutable QMutex m_mutex;
    QVector<Job> m_finished;   // decoded by the pool, waiting for the GUI thread
    QVector<Job> m_engineJobs; // waiting for their turn to be started
    QSet<QPair<uint64_t, int>> m_pending;
    bool m_engineTurnQueued = false;
};

} // namespace tl
