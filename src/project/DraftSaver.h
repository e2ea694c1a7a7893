#pragma once
// Drafts: every 30 s while a project is open a worker writes a copy of it into the
// drafts folder, with "Info.ini" beside it naming the draft and the project file. A
// normal exit or any save deletes the folder, so a folder found at start-up means the
// last run ended abnormally.
//
// The worker writes a snapshot taken on the GUI thread, never the live timeline. The new
// draft is written atomically before the old one is deleted, so a kill at any moment
// leaves at least one whole draft. "Info.ini" is UTF-8 so that any path survives.
#include "project/ProjectModel.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

namespace pj {

inline constexpr int kDraftIntervalMs = 30000;

struct DraftRecord {
    QString draftFile;
    QString projectFile;
};

// Writes draftDir + "Info.ini" ([Main] DraftFile, ProjectFile, Time) whole or not at all, UTF-8.
// False with the reason in error when it could not be written (the previous one stays).
bool WriteDraftInfo(const QString& draftDir, const DraftRecord& record, const QDateTime& when,
                    QString* error = nullptr);
// The record of draftDir + "Info.ini" with only the paths that still exist; false when
// there is no "Info.ini" or neither path exists (the previous run ended normally, or its
// files are gone).
bool ReadDraftInfo(const QString& draftDir, DraftRecord& record);

// One draft: what the worker needs, all copied on the GUI thread.
struct DraftJob {
    ProjectDocument doc;
    PathFolders folders;
    QString draftDir;    // with its trailing '/'
    QString projectFile; // g_strProjectFile at the tick
    QString oldDraft;    // g_strDraftFile at the tick
    QDateTime when;
};

struct DraftOutcome {
    bool ok = false;
    QString draftFile; // the new draft (ok), or the old one that stays (failed)
    QString error;
    int systemError = 0; // the system's error number of the failed write (failed)
    QDateTime when;      // the moment the new draft holds (ok): the job's snapshot time
};

// The worker's body: the new draft, then Info.ini, then the old draft goes. Each file is written
// whole or not at all; when either fails the previous draft and its Info.ini stay as they were.
DraftOutcome WriteDraft(const DraftJob& job);

// ThreadSaveDraftProjiect: runs WriteDraft on its own thread.
class ThreadSaveDraftProjiect : public QThread {
public:
    explicit ThreadSaveDraftProjiect(DraftJob job) : m_job(std::move(job)) {}
    const DraftOutcome& Outcome() const { return m_outcome; } // once finished

protected:
    void run() override { m_outcome = WriteDraft(m_job); }

private:
    DraftJob m_job;
    DraftOutcome m_outcome;
};

// The draft timer's ticks. GUI thread only.
class DraftTicker {
public:
    // Makes the job for a tick (GUI thread: the snapshot is taken here).
    std::function<DraftJob()> makeJob;
    // The end of a draft, on the GUI thread (g_strDraftFile, the save-status text).
    std::function<void(const DraftOutcome&)> done;
    // How WriteNow waits for its worker: the window runs its event loop meanwhile (busy, not
    // frozen) and returns once the worker has finished. Without it WriteNow blocks.
    std::function<void(QThread& worker)> waitFor;

    ~DraftTicker();
    // One tick: starts a worker unless one still runs. True when a worker was started.
    bool Tick();
    bool IsRunning() const { return m_thread != nullptr || m_now != nullptr; }
    // Waits for a running worker to end and delivers its outcome (before a save or exit).
    void WaitForWorker();
    // A draft now (a save just failed: its content is kept as a draft when this succeeds), written
    // on a worker and waited for through waitFor. Waits for a running worker first; the outcome
    // goes to done as well.
    DraftOutcome WriteNow();

private:
    void finish();
    QPointer<ThreadSaveDraftProjiect> m_thread;
    ThreadSaveDraftProjiect* m_now = nullptr; // WriteNow's worker while it is waited for
    // A worker's end may still be queued when the ticker goes: it then finds this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace pj
