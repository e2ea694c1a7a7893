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
    if (g_loader)
        g_loader->Cancel();
}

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
    LoadEnvironment env;
    env.folders = session.folders;
    env.folders.projectDir.clear();
    env.textToAudioDir = session.textToAudioDir;
    env.probe = session.probe;
    env.waitForNetMaterial = session.waitForNetMaterial;
    auto* loader = new ThreadLoadProject(strFile, env);
    g_loader = loader;
    auto* poll = new QTimer(loader);
    if (steps.progress) {
        QObject::connect(poll, &QTimer::timeout, loader,
                         [loader, steps] { steps.progress(loader->Percent()); });
        poll->start(100);
    }
    // While the loader reads, the interface thread brings in the memory the rows and the engine's
    // model are built in next (core/HeapWarmup.h), a slice at each idle turn of its event loop,
    // until the loader is done and the memory is handed to the allocator.
    auto warm = std::make_shared<HeapWarmup>(HeapWarmup::ForProjectFile(QFileInfo(strFile).size()));
    auto* warming = new QTimer(loader);
    QObject::connect(warming, &QTimer::timeout, loader, [warm, warming] {
        if (!warm->step())
            warming->stop();
    });
    // finished is delivered on the GUI thread (the loader object lives there).
    QObject::connect(
        loader, &QThread::finished, loader, [loader, steps, strFile, bLoadDraftProject, &session, warm] {
            warm->release();
            const LoadResult& r = loader->Result();
            if (steps.freeOldProject)
                steps.freeOldProject();
            // As freeing the old project left it, unless the file says otherwise.
            const bool keepAskFrameSize = session.settings.keepAskFrameSize;
            const bool usable = r.status == LoadStatus::Loaded;
            if (usable) {
                session.settings = r.doc.settings;
                session.settings.seekTime = 0; // the play-head starts at 0 whatever the file held
            }
            // The window draws between the building of the project and its finishing, each a
            // while for a large project.
            const WindowTurns turns;
            if (steps.buildProject)
                steps.buildProject(usable ? r.doc : ProjectDocument{});
            WindowTurns::Give();
            if (!usable || !r.keepAskFrameSizeGiven)
                session.settings.keepAskFrameSize = keepAskFrameSize;
            if (steps.setProjectFile && !bLoadDraftProject)
                steps.setProjectFile(usable ? strFile : QString());
            if (!r.error.isEmpty() && steps.showError)
                steps.showError(r.error);
            if (session.projectChanged) {
                if (*session.projectChanged && session.userActive)
                    *session.userActive = true;
                *session.projectChanged = false;
            }
            if (steps.progress)
                steps.progress(100);
            if (steps.finishProject)
                steps.finishProject(r);
            g_bIsLoadingProject = 0;
            if (steps.finished)
                steps.finished(r);
            WriteLog(QStringLiteral("[LoadProject]---end---"));
            // The document read is freed on a worker: a hundred thousand items take a while to free,
            // and the window has just been handed the project.
            auto read = std::make_shared<LoadResult>(loader->TakeResult());
            QThreadPool::globalInstance()->start([read = std::move(read)]() mutable { read.reset(); });
            loader->deleteLater();
        });
    loader->start();
    if (warm->step(0)) // a project large enough to warm for
        warming->start(0);
    return true;
}

} // namespace pj
