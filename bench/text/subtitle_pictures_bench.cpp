// A large subtitle file through the main window as a user brings it in: the editor opens an empty
// project in a maximised window on a 1920 x 1080 screen, the file is imported at the play-head (one
// undo step), and the picture job draws every cue's player picture (at the player's size; the export
// draws the full-frame ones it needs) off the GUI thread, each batch making its captions. Prints the
// import's time, the whole picture job's time (cues per second and processor milliseconds per cue
// along the way, to show whether the cost per cue grows with the count; the processor time is
// inflated less than the wall time by the machine's load), the peak memory above the empty
// editor, the size of the crash-restore draft the window's timer writes, what the engine's picture
// cache holds, and the memory left once the project is closed. While the job runs, Play is pressed
// now and then as a user's click (queued behind what the window's thread has in hand) and the time
// until the play-head moves is taken; the window thread's share of a core is printed along the
// way and over the job (its processor time while playing left out). Goals for 100,000 cues: peak
// under 1 GB above the empty editor, the whole job under 10 minutes on 2 cores (run it under
// `taskset -c 0,1`), every play started within 1 s, the window's thread under a fifth of a core.
// VANTELO_BENCH_CUES sets the count (default 100,000). Exits non-zero when it measured nothing (no
// cue imported, not every cue drawn, no play pressed) or when a goal is missed.
// Measured on the build machine (RelWithDebInfo without sanitizers, `taskset -c 0,1`, load average
// 7 to 17 from other builds; the runs in bench/NOTES.md, "A large subtitle import's pictures"):
// 20,000 cues in 114 s (175 cues/s, 11.2 ms of processor time a cue), peak 470 MB above the empty
// editor, draft 649 bytes a cue; 100,000 cues (load 2-5, glyph outlines kept per thread): 530
// and 566 s, 10.5 and 11.2 ms a cue. Peak at 100,000 cues with the items' icons shared, the words
// of each text record kept as a string and the allocator's arenas as the program keeps them: 842 MB
// above the empty editor (before: 1,704 and 1,710 MB); with the shadow drawn from the outline's own
// pixels, 412 s at 7.9 ms a cue. Before the pictures were written unsynced and lightly compressed:
// 15.4 ms of processor time a cue, a third more wall time.
#include "bench/text/DesktopScreen.h"
#include "bench/text/ProcessMemory.h"
#include "bench/text/SubtitleBenchFile.h"
#include "core/AllocatorRelease.h"
#include "engine/EngineBridge.h"
#include "player/PlayerPanel.h"
#include "shell/MainFrm.h"
#include "shell/NeighbourServices.h"
#include "shell/Satellites.h"
#include "shell/StartWindowAnswerer.h"
#include "support/ShellTestSupport.h"
#include "text/SubtitlePictures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "videoengine/decode/PictureCache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

namespace {

// Resident and peak resident memory of the process, in MB (from /proc).
// Processor time of the whole process so far (every thread, user and system), in seconds: the
// job's cost per cue, which the machine's load does not inflate as it does the wall time.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor time of the calling thread (the window's thread when called from main), in seconds.
double threadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Play pressed while the job runs, as a user's click: queued behind whatever the window's thread has
// in hand, timed until the play-head moves, then Stop. Seconds to the play's start; negative when
// it never started within the limit.
double playStartSeconds(TfrmMain* w) {
    vp::PreviewTransport& transport = w->m_playerPanel->transport();
    const int64_t from = w->m_engine->CurrentPlaybackTime();
    QElapsedTimer t;
    t.start();
    QMetaObject::invokeMethod(
        w, [&transport] { transport.btnPlayClick(); }, Qt::QueuedConnection);
    const bool started = QTest::qWaitFor(
        [&] {
            return w->m_engine->PlayStatus() == eb::PLAY_STATUS_PLAYING &&
                   w->m_engine->CurrentPlaybackTime() > from;
        },
        10000);
    const double seconds = t.nsecsElapsed() / 1e9;
    QTest::qWait(500); // a moment of play, then Stop as the user does
    transport.btnStopClick();
    return started ? seconds : -1;
}

void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5"); // the peak resident size starts again from the present one
}

QList<TImageVideo*> subtitles() {
    QList<TImageVideo*> out;
    if (g_ListItem)
        for (PTimeLineItem r : *g_ListItem)
            if (r->nType == Material_TYPE_TEXT_AUDIO && r->lstItem)
                for (TImageVideo* item : *r->lstItem)
                    out << item;
    return out;
}

int drawnCount(const QList<TImageVideo*>& items) {
    int n = 0;
    for (TImageVideo* i : items)
        n += !i->ArrTextInfo.isEmpty() && !i->ArrTextInfo.first().strSaveImg.isEmpty();
    return n;
}

} // namespace

int main(int argc, char** argv) {
    KeepFewAllocatorArenas(); // as the program does
    const int cues = qEnvironmentVariableIsSet("VANTELO_BENCH_CUES")
                         ? qEnvironmentVariableIntValue("VANTELO_BENCH_CUES")
                         : 100000;
    IsolatedUserFolders folders;
    // A desktop's screen and the window maximised on it: the pictures come out as large as a user's.
    if (!bench::UseDesktopSizedScreen(folders.path())) {
        std::printf("the desktop-sized screen could not be described\n");
        return 1;
    }
    QApplication app(argc, argv);
    StartWindowAnswerer answerer;
    auto* w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    w->showMaximized();
    if (!QTest::qWaitFor([&] { return w->isEditing(); }, 20000)) {
        std::printf("the editor did not open a project\n");
        return 1;
    }
    QTest::qWait(1000);
    const QString file = bench::writeCueFile(folders.path() + QStringLiteral("/cues.srt"), cues);
    malloc_trim(0);
    const long empty = bench::ProcMegabytes("VmRSS:");
    resetPeak();
    std::printf("subtitle pictures through the main window: %d cues, empty editor %ld MB\n", cues, empty);
    std::printf("desktop screen %dx%d, window %dx%d, player %dx%d, full frame %dx%d\n",
                bench::kDesktopScreen.width(), bench::kDesktopScreen.height(), w->width(), w->height(),
                w->pnPlay ? w->pnPlay->width() : 0, w->pnPlay ? w->pnPlay->height() : 0,
                w->GetFullScreenSizeByRatio().width(), w->GetFullScreenSizeByRatio().height());
    if (w->width() < bench::kDesktopScreen.width() * 9 / 10) {
        std::printf("the window is not at the desktop's size\n");
        return 1;
    }

    QElapsedTimer total;
    total.start();
    const double cpuAtStart = cpuSeconds();
    w->ImportSRT(file, 0, false);
    const double importSeconds = total.nsecsElapsed() / 1e9;
    const QList<TImageVideo*> items = subtitles();
    std::printf("import: %lld cues in %.1f s, %d waiting for their pictures\n",
                static_cast<long long>(items.size()), importSeconds, w->SubtitlePictures()->Pending());
    if (items.isEmpty())
        return 1;

    // The job runs on; the GUI thread takes its batches. Its rate is printed as it goes, with the
    // window thread's share of a core; Play is pressed now and then (first after 5 s, then every
    // minute) and its start timed. The plays' own time and the window thread's processor time while
    // playing are left out of the job's share: painting the played frames is the play's cost.
    QElapsedTimer job;
    job.start();
    const double windowCpuAtStart = threadCpuSeconds(); // the pictures' part, after the import
    int drawn = drawnCount(items), lastDrawn = drawn;
    double lastAt = 0, lastCpu = cpuSeconds(), lastWindowCpu = windowCpuAtStart;
    double playWall = 0, playWindowCpu = 0, worstPlayStart = 0, nextPlayAt = 5;
    int plays = 0, playsNotStarted = 0;
    const double limit = 3600;
    while (w->SubtitlePictures()->Pending() > 0 && job.nsecsElapsed() / 1e9 < limit) {
        QTest::qWait(200);
        double at = job.nsecsElapsed() / 1e9;
        if (at >= nextPlayAt && w->SubtitlePictures()->Pending() > 0) {
            const double cpu0 = threadCpuSeconds();
            const double s = playStartSeconds(w);
            const double took = job.nsecsElapsed() / 1e9 - at;
            playWall += took;
            playWindowCpu += threadCpuSeconds() - cpu0;
            ++plays;
            if (s < 0)
                ++playsNotStarted;
            else
                worstPlayStart = std::max(worstPlayStart, s);
            std::printf("  %7.0f s: play started after %.0f ms (%d pictures waiting)\n", at,
                        s < 0 ? -1.0 : s * 1000, w->SubtitlePictures()->Pending());
            nextPlayAt = at + 60;
            at = job.nsecsElapsed() / 1e9;
        }
        if (at - lastAt >= 10) {
            drawn = drawnCount(items);
            const double cpu = cpuSeconds(), windowCpu = threadCpuSeconds();
            std::printf("  %7.0f s: %7d drawn, %6.0f cues/s lately, %5.2f ms of processor time a cue, "
                        "the window's thread %.2f of a core\n",
                        at, drawn, (drawn - lastDrawn) / (at - lastAt),
                        drawn > lastDrawn ? (cpu - lastCpu) * 1000 / (drawn - lastDrawn) : 0.0,
                        (windowCpu - lastWindowCpu) / (at - lastAt));
            std::fflush(stdout);
            lastDrawn = drawn;
            lastAt = at;
            lastCpu = cpu;
            lastWindowCpu = windowCpu;
        }
    }
    QTest::qWait(500);
    drawn = drawnCount(items);
    const double jobSeconds = total.nsecsElapsed() / 1e9;
    const long peak = bench::ProcMegabytes("VmHWM:");
    std::printf(
        "whole picture job (import and every picture): %.1f s, %.0f cues/s   (goal < 600 s on 2 cores)\n",
        jobSeconds, drawn / jobSeconds);
    std::printf("processor time (all threads): %.1f s, %.2f ms a cue\n", cpuSeconds() - cpuAtStart,
                (cpuSeconds() - cpuAtStart) * 1000 / std::max(1, drawn));
    const double jobWall = job.nsecsElapsed() / 1e9;
    const double windowCpu = threadCpuSeconds() - windowCpuAtStart;
    const double windowShare = (windowCpu - playWindowCpu) / std::max(1e-9, jobWall - playWall);
    std::printf("the window's thread: %.1f s of processor time over %.1f s, %.2f of a core without the "
                "plays   (goal < 0.20); with them %.2f\n",
                windowCpu, jobWall, windowShare, windowCpu / jobWall);
    std::printf(
        "play during the job: %d presses, slowest start %.0f ms, %d never started   (goal < 1000 ms)\n",
        plays, worstPlayStart * 1000, playsNotStarted);
    std::printf("peak memory above the empty editor: %ld MB   (goal < 1024 MB)\n", peak - empty);
    // The crash-restore draft of the project as the window's timer writes it.
    w->TimerSaveDraftTimer();
    w->WaitForDraftWorker();
    std::printf("auto-saved draft: %.1f MB, %.0f bytes a cue (the cue file: %.1f MB)\n",
                QFileInfo(g_strDraftFile).size() / 1048576.0, double(QFileInfo(g_strDraftFile).size()) / cues,
                QFileInfo(file).size() / 1048576.0);
    std::printf("picture cache: %d pictures, %zu MB (bound %zu MB)\n", ve::pictureCacheSize(),
                ve::pictureCacheBytes() >> 20, ve::pictureCacheBudget() >> 20);
    w->FreeAllData();
    malloc_trim(0);
    std::printf(
        "after closing the project: %ld MB resident (%ld above the empty editor), picture cache %zu MB\n",
        bench::ProcMegabytes("VmRSS:"), bench::ProcMegabytes("VmRSS:") - empty,
        ve::pictureCacheBytes() >> 20);
    const bool measured = drawn == int(items.size()) && int(items.size()) == cues && plays > 0;
    if (!measured)
        std::printf("measured nothing whole: %d of %d cues imported, %d drawn, %d plays\n", int(items.size()),
                    cues, drawn, plays);
    // The goals hold for 100,000 cues (and so for fewer).
    const bool reached = jobSeconds < 600 && peak - empty < 1024 && windowShare < 0.20 &&
                         playsNotStarted == 0 && worstPlayStart < 1.0;
    std::printf("goals %s\n", reached ? "reached" : "MISSED");
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
    return measured && reached ? 0 : 1;
}
