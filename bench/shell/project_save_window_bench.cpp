// Saves a project of 20,000 clips (the count may be given as the first argument) from the real main
// window, maximised on an offscreen desktop-sized screen of 1920 x 1080, and times the window's longest stall
// while it does: a 5 ms timer on the window's thread notes the gaps between its ticks, from just before the
// command until its end is reported. Two ways the program saves: File > Save (the write runs on while the
// user works on) and leaving the project with unsaved changes (the window waits, busy, for the write). Beside
// them: the snapshot the window's thread takes, and the stall the same save would cost were the JSON and the
// write done on the window's thread. The goal: the window answers within 100 ms.
//
// It exits with 1 when the timeline does not hold the project's items, the save ended before its
// command returned (nothing ran on a worker), the timer did not tick while the save ran, the file
// saved does not read back with every item, or the window's longest stall during a File > Save or
// a leaving save is over the goal's 100 ms.
#include "PatternProjectFile.h"
#include "StartWindowAnswerer.h"
#include "bench/text/DesktopScreen.h"
#include "project/ProjectReader.h"
#include "project/ProjectSaveQueue.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/Satellites.h"
#include "shell/ShellGlobals.h"
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "timeline/TrackRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int64_t kClip = 2000000; // the pattern clip's length, µs
constexpr double kGoalMs = 100;    // the window answers input within this during a save
bool g_failed = false;

void fail(const char* what) {
    std::printf("FAILED: %s\n", what);
    g_failed = true;
}

// The gaps between the ticks of a 5 ms timer on the window's thread.
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++ticks;
        });
    }
    void start() {
        ticks = 0;
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The longest gap, the last one (up to now) included.
    double stop() {
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        m_timer.stop();
        return m_longest / 1e6;
    }
    int ticks = 0;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0;
};

void idle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

qsizetype itemsInFile(const QString& file) {
    const pj::LoadResult r = pj::ReadProjectFile(file, {});
    qsizetype n = 0;
    if (r.status == pj::LoadStatus::Loaded)
        for (const pj::ProjectTrack& t : r.doc.tracks)
            n += t.items.size();
    return n;
}

} // namespace

int main(int argc, char** argv) {
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = 3;
    IsolatedUserFolders folders;
    if (!bench::UseDesktopSizedScreen(folders.path()))
        return fail("the desktop-sized screen could not be described"), 1;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    const QString project = dir.filePath("Save.pve");
    if (!vetest::makePatternClip(clip.toStdString()))
        return fail("the clip could not be made"), 1;
    bench::WritePatternProjectFile(project, clip, items, kClip);

    StartWindowAnswerer answerer;
    auto* w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    w->showMaximized();
    QElapsedTimer t;
    t.start();
    while (!w->isEditing() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!w->isEditing())
        return fail("the main window did not reach its editor"), 1;
    if (!w->OpenProjectFile(project))
        return fail("the project did not open"), 1;
    const int held = w->sbOption->rows().GetTotalVideoCount();
    std::printf("%d items opened; the timeline holds %d items; desktop screen %d x %d, window %d x %d\n",
                items, held, bench::kDesktopScreen.width(), bench::kDesktopScreen.height(), w->width(),
                w->height());
    if (w->width() < bench::kDesktopScreen.width() * 9 / 10)
        return fail("the window is not maximised on the desktop-sized screen"), 1;
    if (held != items)
        return fail("the timeline does not hold the project's items"), 1;
    idle(2000); // the first frames and filmstrips of the open

    StallMeter meter;
    double worstSave = 0, worstLeave = 0;
    for (int round = 0; round < rounds; ++round) {
        // File > Save: the command returns at once; its end comes through the event loop.
        MarkProjectChanged();
        meter.start();
        QElapsedTimer call;
        call.start();
        w->OnMenuCommand(menus::Command::SaveProject);
        const double callMs = call.nsecsElapsed() / 1e6;
        if (!w->IsProjectSaving())
            fail("the save ended inside its command: nothing ran on a worker");
        while (w->IsProjectSaving())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double totalMs = call.nsecsElapsed() / 1e6;
        const int ticks = meter.ticks;
        const double stall = meter.stop();
        worstSave = std::max(worstSave, stall);
        std::printf(
            "  File > Save %d: command %.1f ms (the snapshot), saved after %.0f ms, longest stall %.1f ms "
            "(%d ticks)\n",
            round, callMs, totalMs, stall, ticks);
        if (ticks < 2)
            fail("the timer did not tick while the save ran");
        if (g_bProjectChanged)
            fail("the save did not end as saved");
        idle(200);

        // Leaving the project (the gate before another project, the close): the window waits, busy.
        MarkProjectChanged();
        meter.start();
        call.restart();
        const bool left = w->IsCanLoadNewProject(true);
        const double leaveMs = call.nsecsElapsed() / 1e6;
        const int leaveTicks = meter.ticks;
        const double leaveStall = meter.stop();
        worstLeave = std::max(worstLeave, leaveStall);
        std::printf("  leaving %d: saved after %.0f ms, longest stall %.1f ms (%d ticks)\n", round, leaveMs,
                    leaveStall, leaveTicks);
        if (!left)
            fail("the project could not be saved on leaving");
        if (leaveTicks < 2)
            fail("the timer did not tick while the leaving save ran");
        idle(200);
    }
    if (itemsInFile(project) != items)
        fail("the saved file does not read back with every item");

    // For comparison: the same save with its JSON and write on the window's thread.
    pj::ProjectSession session;
    QElapsedTimer snap;
    snap.start();
    pj::ProjectSaveJob job;
    job.doc = pj::TakeProjectSnapshot(g_ListItem, session);
    const double snapshotMs = snap.nsecsElapsed() / 1e6;
    job.file = dir.filePath("InPlace.pve");
    snap.restart();
    const pj::SaveOutcome inPlace = pj::RunProjectSave(job);
    const double inPlaceMs = snap.nsecsElapsed() / 1e6;
    if (!inPlace.ok)
        fail("the comparison save failed");
    std::printf(
        "snapshot alone %.1f ms; JSON and checked write on the window's thread would stall it %.0f ms\n",
        snapshotMs, inPlaceMs);
    std::printf("longest stall of the window: File > Save %.1f ms, leaving %.1f ms (%d items, %d rounds)   "
                "(goal: under %.0f ms)\n",
                worstSave, worstLeave, items, rounds, kGoalMs);
    if (worstSave > kGoalMs)
        fail("the window stalled past the goal during File > Save");
    if (worstLeave > kGoalMs)
        fail("the window stalled past the goal while leaving the project");

    w->popFile_ExitAppClick(nullptr);
    delete w;
    return g_failed ? 1 : 0;
}
