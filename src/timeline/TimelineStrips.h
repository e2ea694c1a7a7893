#pragma once
// The GUI-thread side of the filmstrip and waveform worker (DisplayVideoItemImage and its
// companions): takes the snapshot of the visible items, owns the one worker, and hands
// finished pictures to the items it finds again by serial. A result made from an older
// snapshot than the newest is dropped (the item may have changed since). The worker ends
// with this object, so no result can arrive after the view is gone.
#include "timeline/RefreshTimeLineThread.h"
#include "timeline/TimelineRow.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tl {

class TimelineStrips : public QObject {
    Q_OBJECT
public:
    // makeSource: the reader of frames and levels (the engine's unless a test gives one).
    explicit TimelineStrips(std::function<std::unique_ptr<StripSource>()> makeSource = {},
                            QObject* parent = nullptr);
    ~TimelineStrips() override;

    // Visible area of the rows: the canvas x of its left edge and its width.
    void DisplayVideoItemImage(const QList<PTimeLineItem>* rows, int64_t scrollPos, int clientWidth,
                               bool bDraw);
    // Every item of rows 0, 4, 5 and 6 drops its strip and waveform (zoom changes).
    static void ClearVideoItemImage(const QList<PTimeLineItem>* rows);
    void SuspendThreadRefreshTimeLine(); // before items are deleted
    void FreeThreadRefreshTimeLine();    // shutdown, project closed
    TThreadRefreshTimeLine* thread() const { return m_thread.get(); }
    // The jobs the last request handed over (tests).
    const QVector<StripJob>& lastJobs() const { return m_lastJobs; }
    // Waits for the worker and delivers what it made (tests, shutdown); false on timeout.
    bool finishPending(int timeoutMs);

signals:
    void arrived(); // a picture reached an item: repaint

private:
    void receive(const StripResult& r);

    std::function<std::unique_ptr<StripSource>()> m_makeSource;
    std::unique_ptr<TThreadRefreshTimeLine> m_thread;
    uint64_t m_generation = 0;
    bool m_bDraw = false;
    QVector<StripJob> m_lastJobs;
};

} // namespace tl
