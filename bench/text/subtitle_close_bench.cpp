// Closing a large subtitle project back to the start page, as the title bar's close button does:
// the editor opens an empty project in a desktop-sized window, a file of n cues is imported (one
// undo step), and the project is closed (saved under its date in the save folder, freed, the start
// page shown). Prints what the project held above the empty editor, the close's time until the
// start page shows, the close's peak above what was resident when it began (the goal: no more than
// the project held) and what stays resident on the start page against the first start page of the
// process. VANTELO_BENCH_CUES sets the count (default 100,000); VANTELO_BENCH_DRAWN=1 waits for
// every cue's picture before closing (by default the close comes while the picture job runs, as a
// user closes a large file long before its pictures are in). Exits with 1 when it measured
// nothing (no cue imported, the start page never came back), with 2 when the close's peak is
// above what the project held.
#include "bench/text/DesktopScreen.h"
#include "bench/text/ProcessMemory.h"
#include "bench/text/SubtitleBenchFile.h"
#include "core/AllocatorRelease.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "startpage/StartPage.h"
#include "support/ShellTestSupport.h"
#include "text/SubtitlePictures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <malloc.h>

namespace {

void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5"); // the peak resident size starts again from the present one
}

int subtitleCount() {
    int n = 0;
    if (g_ListItem)
        for (PTimeLineItem r : *g_ListItem)
            if (r->nType == Material_TYPE_TEXT_AUDIO && r->lstItem)
                n += int(r->lstItem->size());
    return n;
}

} // namespace

int main(int argc, char** argv) {
    KeepFewAllocatorArenas(); // as the program does
    const int cues = qEnvironmentVariableIsSet("VANTELO_BENCH_CUES")
                         ? qEnvironmentVariableIntValue("VANTELO_BENCH_CUES")
                         : 100000;
    const bool waitForPictures = qEnvironmentVariableIntValue("VANTELO_BENCH_DRAWN") == 1;
    IsolatedUserFolders folders;
    if (!bench::UseDesktopSizedScreen(folders.path())) {
        std::printf("the desktop-sized screen could not be described\n");
        return 1;
    }
    QApplication app(argc, argv);

    // The start page, each time it shows: its resident memory is read before it is answered with
    // a new project (the first time at start, the second after the close).
    QList<long> startPageMegabytes;
    QElapsedTimer closing;
    double closeSeconds = -1;
    long closePeak = -1;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* page = qobject_cast<TStartPage*>(QApplication::activeModalWidget());
        if (!page || !page->isVisible())
            return;
        if (closing.isValid() && closeSeconds < 0) {
            closeSeconds = closing.nsecsElapsed() / 1e9;
            closePeak = bench::ProcMegabytes("VmHWM:");
        }
        startPageMegabytes << bench::ProcMegabytes("VmRSS:");
        page->ChooseNewProject(0);
    });
    answer.start();

    auto* w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    w->showMaximized();
    if (!QTest::qWaitFor([&] { return w->isEditing(); }, 20000)) {
        std::printf("the editor did not open a project\n");
        return 1;
    }
    QTest::qWait(1000);
    std::printf("subtitle close through the main window: %d cues; desktop screen %dx%d, window %dx%d, "
                "player %dx%d, full frame %dx%d\n",
                cues, bench::kDesktopScreen.width(), bench::kDesktopScreen.height(), w->width(), w->height(),
                w->pnPlay ? w->pnPlay->width() : 0, w->pnPlay ? w->pnPlay->height() : 0,
                w->GetFullScreenSizeByRatio().width(), w->GetFullScreenSizeByRatio().height());
    const QString file = bench::writeCueFile(folders.path() + QStringLiteral("/cues.srt"), cues);
    malloc_trim(0);
    const long empty = bench::ProcMegabytes("VmRSS:");

    w->ImportSRT(file, 0, false);
    const int imported = subtitleCount();
    if (waitForPictures)
        QTest::qWaitFor([&] { return w->SubtitlePictures()->Pending() == 0; }, 3600 * 1000);
    else
        QTest::qWait(2000); // a few batches of pictures in, the job running
    const long open = bench::ProcMegabytes("VmRSS:");
    std::printf("the project: %d cues, %d waiting for their pictures, %ld MB resident (%ld above the empty "
                "editor of %ld MB)\n",
                imported, w->SubtitlePictures()->Pending(), open, open - empty, empty);

    resetPeak();
    closing.start();
    w->ReturnToStartGuide(0, 0, QString());
    const bool back = QTest::qWaitFor([&] { return closeSeconds >= 0; }, 1800 * 1000);
    // The start page is answered with a new project: the empty editor again.
    QTest::qWaitFor([&] { return w->isEditing(); }, 20000);
    if (!back || imported != cues || startPageMegabytes.size() < 2) {
        std::printf("measured nothing whole: %d of %d cues imported, start page %s\n", imported, cues,
                    back ? "back" : "never back");
        return 1;
    }
    std::printf("close to the start page: %.1f s\n", closeSeconds);
    const bool peakReached = closePeak - open <= open - empty;
    std::printf(
        "close's peak: %ld MB, %ld above its start   (goal: at most the %ld MB the project held: %s)\n",
        closePeak, closePeak - open, open - empty, peakReached ? "reached" : "NOT reached");
    std::printf("on the start page: %ld MB after the close, %ld MB at the first start page (%ld MB more)\n",
                startPageMegabytes.last(), startPageMegabytes.first(),
                startPageMegabytes.last() - startPageMegabytes.first());
    std::printf("the empty editor again: %ld MB (%ld above the first)\n", bench::ProcMegabytes("VmRSS:"),
                bench::ProcMegabytes("VmRSS:") - empty);
    // The window gives back what the close's save and the pictures on their way still held a few
    // seconds after the start page showed.
    QTest::qWait(4000);
    const long settled = bench::ProcMegabytes("VmRSS:");
    std::printf("4 s later: %ld MB (%ld above the first empty editor; the first start page %ld MB)\n",
                settled, settled - empty, startPageMegabytes.first());
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
    return peakReached ? 0 : 2;
}
