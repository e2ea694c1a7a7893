#pragma once
// Saves of the open project off the window's thread. The window takes the snapshot (a copy of the
// timeline's values, milliseconds even for a large project); turning it into JSON and the checked
// write with its sync, which take seconds for tens of thousands of items, run on one worker here.
// Saves run one after another in the order they were asked for, and each outcome comes back on
// the window's thread in that order, so the last save asked for is the one the file holds.
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pj {

// One save: everything the worker needs, copied on the window's thread.
struct ProjectSaveJob {
    ProjectDocument doc;
    PathFolders folders;
    bool packPaths = false;
    QString file;
    SaveTarget target = SaveTarget::Replace;
};

// The worker's body: the JSON of the snapshot, written as the job's target says. Any thread.
SaveOutcome RunProjectSave(const ProjectSaveJob& job);

class ProjectSaveQueue : public QObject {
public:
    // Called on the window's thread with the save's outcome.
    using Done = std::function<void(const SaveOutcome&)>;

    ProjectSaveQueue();
    // Every save asked for is written before the queue goes (a save is never dropped); outcomes not
    // yet delivered are not delivered then.
    ~ProjectSaveQueue() override;

    // Queues a save behind those asked for before; done follows on this thread once it is written.
    void Start(ProjectSaveJob job, Done done);
    // True from Start until that save's outcome was delivered.
    bool IsBusy() const { return m_undelivered > 0; }
    // Blocks until every save asked for is written, then delivers their outcomes in order. For a
    // caller that cannot run the event loop; the window waits with it running (its busy wait).
    void WaitAll();
    // Delivers the outcomes of the saves written so far, oldest first (the worker's queued notice
    // does this too).
    void DeliverFinished();

private:
    struct Entry {
        ProjectSaveJob job;
        Done done;
        SaveOutcome outcome;
    };
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_waiting;  // asked for, not yet written
    std::deque<Entry> m_finished; // written, outcome not yet delivered
    bool m_writing = false;       // the worker holds a job
    bool m_stop = false;
    std::thread m_worker;
    int m_undelivered = 0; // window's thread only
};

} // namespace pj
