#include "project/ProjectCommands.h"

#include "core/HeapWarmup.h"
#include "core/Log.h"
#include "core/WindowTurns.h"
#include "project/ProjectSaveQueue.h"
#include "project/ProjectSystemTexts.h"
#include "project/ProjectTimelineBinding.h"
#include "project/ProjectWriter.h"
#include "timeline/TimelineGlobals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <optional>

namespace pj {

ProjectDocument TakeProjectSnapshot(const QList<TTimeLineItem*>* rows, const ProjectSession& session) {
    ProjectSettings settings = session.settings;
    FillWriterFacts(settings);
    return SnapshotTimeline(rows, settings);
}

SaveOutcome SaveProject(const QString& strFile, bool bClearChanged, bool bPackPaths,
                        const QList<TTimeLineItem*>* rows, ProjectSession& session, SaveTarget target) {
    ProjectSaveJob job;
    job.doc = TakeProjectSnapshot(rows, session);
    job.folders = session.folders;
    job.packPaths = bPackPaths;
    job.file = strFile;
    job.target = target;
    const SaveOutcome out = RunProjectSave(job);
    if (!out.ok)
        return out; // the changed flag stays set
    if (session.projectChanged && *session.projectChanged && session.userActive)
        *session.userActive = true;
    if (bClearChanged && session.projectChanged)
        *session.projectChanged = false;
    return out;
}

std::shared_ptr<HeapWarmup> WarmHeapForProject(const QString& file) {
    auto warm = std::make_shared<HeapWarmup>(HeapWarmup::ForProjectFile(QFileInfo(file).size()));
    if (!warm->step(0)) // a project too small to warm for
        return warm;
    // A slice at each idle turn of the event loop, until the target is reached or the memory is
    // handed to the allocator (or the warm-up is dropped).
    auto* warming = new QTimer(QCoreApplication::instance());
    warming->setInterval(0);
    QObject::connect(warming, &QTimer::timeout, warming, [weak = std::weak_ptr<HeapWarmup>(warm), warming] {
        const std::shared_ptr<HeapWarmup> w = weak.lock();
        if (!w || !w->step()) {
            warming->stop();
            warming->deleteLater();
        }
    });
    warming->start();
    return warm;
}

LoadEnvironment LoadEnvironmentOf(const ProjectSession& session) {
    LoadEnvironment env;
    env.folders = session.folders;
    env.folders.projectDir.clear(); // the file's own folder
    env.textToAudioDir = session.textToAudioDir;
    env.probe = session.probe;
    env.waitForNetMaterial = session.waitForNetMaterial;
    return env;
}

ThreadLoadProject::ThreadLoadProject(QString strConfigFile, LoadEnvironment env)
    : m_file(std::move(strConfigFile)), m_env(std::move(env)) {
    m_env.cancelled = [this] { return m_cancel.load(); };
    m_env.progress = [this](int p) { m_percent = p; };
}

void ThreadLoadProject::run() {
    m_result = ReadProjectFile(m_file, m_env);
}

namespace {
QPointer<ThreadLoadProject> g_loader;
}

bool IsLoadingProject() {
    return g_bIsLoadingProject != 0;
}

void CancelLoadProject() {
    if (g_loader) {
        g_loader->Cancel();
        WindowTurns::Stop(); // the project being built for it, if it is
    }
}

namespace {
// An open that was cancelled: no project and nothing to tell (the items read are kept to be freed).
void markCancelled(LoadResult& r) {
    r.status = LoadStatus::Cancelled;
    r.error.clear();
}
} // namespace

bool LoadProject(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently, ProjectSession& session,
                 LoadSteps steps) {
    Q_UNUSED(bAddToRecently); // the finishing step adds it to the recent list
    if (g_bIsLoadingProject)
        return false;
    WriteLog(QStringLiteral("[LoadProject]---start---"));
    // The open project is saved and freed before anything else changes; a failed save
    // keeps it open and the current file name as it was.
    if (steps.saveOldProject && !steps.saveOldProject()) {
        WriteLog(QStringLiteral("[LoadProject]the open project could not be saved"));
        return false;
    }
    g_bIsLoadingProject = kTrue;
    auto* loader = new ThreadLoadProject(strFile, LoadEnvironmentOf(session));
    g_loader = loader;
    auto* poll = new QTimer(loader);
    if (steps.progress) {
        QObject::connect(poll, &QTimer::timeout, loader,
                         [loader, steps] { steps.progress(loader->Percent()); });
        poll->start(100);
    }
    // While the loader reads, the interface thread brings in the memory the rows and the engine's
    // model are built in next, unless the caller started that while it read the file ahead.
    const std::shared_ptr<HeapWarmup> warm = steps.warmup ? steps.warmup : WarmHeapForProject(strFile);
    // finished is delivered on the GUI thread (the loader object lives there).
    QObject::connect(
        loader, &QThread::finished, loader, [loader, steps, strFile, bLoadDraftProject, &session, warm] {
            warm->release();
            LoadResult r = loader->TakeResult();
            // A Cancel pressed as the read ended ends the open all the same.
            if (r.status == LoadStatus::Loaded && loader->IsCancelled())
                markCancelled(r);
            if (steps.freeOldProject)
                steps.freeOldProject();
            // As freeing the old project left it, unless the file says otherwise.
            const bool keepAskFrameSize = session.settings.keepAskFrameSize;
            if (r.status == LoadStatus::Loaded) {
                session.settings = r.doc.settings;
                session.settings.seekTime = 0; // the play-head starts at 0 whatever the file held
            }
            // The window draws between the building of the project and its finishing, each a
            // while for a large project, and answers the loading window's Cancel.
            std::optional<WindowTurns> turns(std::in_place);
            if (steps.buildProject)
                steps.buildProject(r.status == LoadStatus::Loaded ? r.doc : ProjectDocument{});
            WindowTurns::Give();
            // Cancelled while the project was built or finished: what was built goes, and the open
            // ends as one cancelled while its file was read, in an empty project.
            const auto endIfCancelled = [&] {
                if (!turns || !WindowTurns::Stopped())
                    return false;
                turns.reset();
                markCancelled(r);
                if (steps.freeOldProject)
                    steps.freeOldProject();
                if (steps.buildProject)
                    steps.buildProject(ProjectDocument{});
                return true;
            };
            // The steps after the build, for the result as it stands; once more for an empty project
            // when the finishing was cancelled.
            const auto settle = [&](bool again) {
                const bool usable = r.status == LoadStatus::Loaded;
                if (!usable || !r.keepAskFrameSizeGiven)
                    session.settings.keepAskFrameSize = keepAskFrameSize;
                if (steps.setProjectFile && !bLoadDraftProject)
                    steps.setProjectFile(usable ? strFile : QString());
                if (!r.error.isEmpty() && steps.showError)
                    steps.showError(r.error);
                if (session.projectChanged) {
                    if (*session.projectChanged && session.userActive && !again)
                        *session.userActive = true;
                    *session.projectChanged = false;
                }
                if (steps.progress)
                    steps.progress(100);
                if (steps.finishProject)
                    steps.finishProject(r);
            };
            endIfCancelled();
            settle(false);
            if (endIfCancelled())
                settle(true);
            g_bIsLoadingProject = 0;
            if (steps.finished)
                steps.finished(r);
            WriteLog(QStringLiteral("[LoadProject]---end---"));
            // The document read is freed on a worker: a hundred thousand items take a while to free,
            // and the window has just been handed the project.
            auto read = std::make_shared<LoadResult>(std::move(r));
            QThreadPool::globalInstance()->start([read = std::move(read)]() mutable { read.reset(); });
            loader->deleteLater();
        });
    loader->start();
    return true;
}

} // namespace pj
