#pragma once
// The two entries for project files: SaveProject, the one writer, and LoadProject, the
// one way a project file (or an empty project) replaces the timeline.
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"
#include "project/ProjectReader.h"

#include <QList>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class HeapWarmup;
struct TTimeLineItem;
class TimelineRows;

namespace pj {

// What the main window supplies to both entries.
struct ProjectSession {
    ProjectSettings settings; // kept current by the main window; a load fills it
    PathFolders folders;      // online material and program folders
    QString textToAudioDir;
    // Probes a clip whose file lacks its size or audio flag (the media list's prober).
    std::function<bool(const QString& path, TAddVideoInfo& info)> probe;
    // Waits on the loader thread for an online material not yet on disk (WaitForNetMaterial
    // with the catalogue); empty while there is no catalogue: missing materials go offline.
    std::function<void(const QString& path, int trackType, int materialType)> waitForNetMaterial;
    bool* projectChanged = nullptr; // g_bProjectChanged
    bool* userActive = nullptr;     // g_bUserActive
};

// The heap the window's thread builds a project of this file in, brought in at the idle turns of
// its event loop from now on, while the file is read elsewhere (core/HeapWarmup.h); the load
// releases it to the allocator before the build. Without that memory brought in ahead, a build of
// 100,000 subtitles spent several times as long in the allocator.
std::shared_ptr<HeapWarmup> WarmHeapForProject(const QString& file);

// What a load reads a file with: the session's folders (the project's own from the file) and its
// media prober and wait for online materials. The check before an open reads with it too.
LoadEnvironment LoadEnvironmentOf(const ProjectSession& session);

// GUI thread: the snapshot a worker saves (draft, close, archive), with the writer's facts
// (product version, screen, output frame, system texts).
ProjectDocument TakeProjectSnapshot(const QList<TTimeLineItem*>* rows, const ProjectSession& session);

// A project file from the timeline, all on the calling thread: a snapshot of the rows,
// serialised once, written as target says (atomically; NewOnly never over an existing file).
// The window saves through ProjectSaveQueue instead, which writes on a worker. bClearChanged clears the
// changed flag only after a successful write; a failure leaves it set and returns the reason for the user.
SaveOutcome SaveProject(const QString& strFile, bool bClearChanged, bool bPackPaths,
                        const QList<TTimeLineItem*>* rows, ProjectSession& session,
                        SaveTarget target = SaveTarget::Replace);

// Reads a project file on its own thread; the result is handed to the GUI thread.
class ThreadLoadProject : public QThread {
public:
    ThreadLoadProject(QString strConfigFile, LoadEnvironment env);
    void Cancel() { m_cancel = true; }
    bool IsCancelled() const { return m_cancel; }
    int Percent() const { return m_percent; }
    const LoadResult& Result() const { return m_result; } // valid once finished
    LoadResult TakeResult() { return std::move(m_result); }
    const QString& File() const { return m_file; }

protected:
    void run() override;

private:
    QString m_file;
    LoadEnvironment m_env;
    LoadResult m_result;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_percent{0};
};

// The window work of a load, all run on the GUI thread in this order.
struct LoadSteps {
    // Saves the open project if it must be (IsCanLoadNewProject); false stops the load.
    std::function<bool()> saveOldProject;
    // Empties the timeline and the engine timeline (FreeAllData).
    std::function<void()> freeOldProject;
    // Builds rows, items and engine objects from the snapshot (empty for a new project).
    std::function<void(const ProjectDocument&)> buildProject;
    // Sets the current project file; called only after the old project was saved and freed.
    std::function<void(const QString&)> setProjectFile;
    // Shows a message to the user.
    std::function<void(const QString&)> showError;
    // Progress 0..100 while the file is read.
    std::function<void(int)> progress;
    // Finishes the project built (its rows laid out, its texts queued, the engine's timing) while
    // the load still counts as under way: it may hand the thread to the event loop between slices,
    // and what is asked meanwhile (another open, a hand-over, a save, a draft tick) finds a load
    // under way, as during the read and the build.
    std::function<void(const LoadResult&)> finishProject;
    // The end of every load, successful or not, once it no longer counts as under way (close the
    // progress window, start drafts).
    std::function<void(const LoadResult&)> finished;
    // The heap warmed for the build while the file was read ahead (WarmHeapForProject); none: the
    // load warms it while its worker reads.
    std::shared_ptr<HeapWarmup> warmup;
};

// Starts a load. Returns false when a load is running already. The file is read on a
// worker; every step of `steps` runs on the GUI thread. A missing file or an empty path
// gives an empty project. bLoadDraftProject keeps the current project file.
bool LoadProject(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently, ProjectSession& session,
                 LoadSteps steps);
// True while a load runs.
bool IsLoadingProject();
// Asks a running load to stop, while its file is read or its project built or finished; it ends
// with an empty project.
void CancelLoadProject();

} // namespace pj
