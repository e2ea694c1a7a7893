/*
 * Runs one tool at a time and ties its life to the start animation. Launch() creates the run,
 * wires its signals and starts it; readiness closes the animation, and the end of the run clears
 * m_run before afterRun goes out. A cancel from the animation window comes back through
 * CancelRun(). m_run doubles as the busy flag.
 */
#include "startpage/ToolLauncher.h"

#include "startpage/StartToolsAnimationFrm.h"
#include "startpage/ThreadRunSubFunction.h"
#include "startpage/ToolChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString g_strExtractAudioFile;
bool g_bRestartScreenRecord = false;
bool g_bRestartVideoConvert = false;

TToolLauncher::TToolLauncher(QObject* parent) : QObject(parent) {}

TToolLauncher::~TToolLauncher() {
    StopRun();
    // The animation window is created without a parent, so deleting the launcher would not remove
    // it.
    CloseStartToolsAnimation();
}

QString TToolLauncher::programDir() const {
    return m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
}

QString TToolLauncher::ToolPath(const QString& exe) const {
    if (exe.isEmpty())
        return QString();
    const QFileInfo info(QDir(programDir()).filePath(exe));
    // The file must also be executable; otherwise the path is empty and Launch() refuses the
    // request.
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

bool TToolLauncher::Launch(TRequest request) {
    const QString path = ToolPath(request.exe);
    if (m_run || path.isEmpty())
        return false;
    m_run = new TThreadRunSubFunction(path, request.args, request.code, request.fromStartPage,
                                      request.showAnimation, programDir(), this);
    m_run->prepare = std::move(request.prepare);
    TThreadRunSubFunction* run = m_run;
    // The handlers are connected before Start(), because a run can already fail while it is
    // starting. They capture run itself, since m_run is cleared before the run object is gone.
    connect(run->channel(), &TToolChannel::ready, this, [this, run] {
        if (run->toolUp())
            return;
        run->SetToolUp();
        CloseStartToolsAnimation();
        // Readiness is told once; the channel stays for the host's collapse requests.
        emit toolReady(run);
    });
    connect(run->channel(), &TToolChannel::collapse, this, &TToolLauncher::hostCollapse);
    connect(run, &TThreadRunSubFunction::finished, this, [this, run] {
        // Cleared before afterRun, so a receiver may launch the next tool from inside that signal.
        // The old run is still sending its own signal here, hence deleteLater() below.
        m_run = nullptr;
        CloseStartToolsAnimation();
        const sp::TToolOutcome outcome =
            sp::OutcomeOfExit(int(run->exitCode()), run->crashed(), run->startGuid());
        emit afterRun(run, outcome);
        run->deleteLater();
    });
    emit beforeRun(run);
    if (request.showAnimation)
        ShowStartToolsAnimation(request.code);
    run->Start();
    return true;
}

void TToolLauncher::CancelRun() {
    if (!m_run || m_run->toolUp())
        return;
    m_run->CancelRun();
    // Sent in addition to the channel's cancel, which cannot reach a preparation step that is
    // still working.
    emit cancelRequested();
}

void TToolLauncher::ShowStartToolsAnimation(int nType) {
    if (m_animation)
        return; // the first window and its picture stay
    m_animation = new TfrmStartToolsAnimation;
    m_animation->setAttribute(Qt::WA_DeleteOnClose);
    m_animation->SetAnimationType(nType);
    connect(m_animation, &TfrmStartToolsAnimation::cancelRequested, this, &TToolLauncher::CancelRun);
    // A timeout only takes the window away; the tool goes on starting.
    connect(m_animation, &TfrmStartToolsAnimation::timedOut, this, &TToolLauncher::CloseStartToolsAnimation);
    m_animation->show();
    m_animation->raise();
}

void TToolLauncher::CloseStartToolsAnimation() {
    if (m_animation)
        m_animation->close();
    // Clearing the pointer at once lets a new animation open even if the closed window has not
    // been deleted yet.
    m_animation = nullptr;
}

void TToolLauncher::StopRun() {
    if (m_run)
        m_run->Stop(3000);
}
