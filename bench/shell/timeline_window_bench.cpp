// Zooms a project of 20,000 clips (the count may be given as the first argument) in the real main
// window on the offscreen platform: the zoom buttons' steps and zoom to fit, each as the window
// runs it, with the view's first repaint after it, and then the work the zoom left behind (the
// thumbnail loader's first frames, the filmstrips and their repaints) until all of it is done. The
// goal is well under 100 ms for the call with its repaint, and little work after it. Beside each
// figure it prints what the zoom asked for: the first frames handed to the thumbnail loader and the
// filmstrips handed to the strip worker. The first zoom to fit comes right after the project opens,
// when no clip has its first frame yet.
//
// It exits with 1 when the timeline does not hold the project's items or a zoom did not change the
// timeline's scale, with 2 when a zoom's call with its repaint, or the work it left, took 100 ms or
// more.
#include "PatternProjectFile.h"
#include "StartWindowAnswerer.h"
#include "core/FoundationGlobals.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"
#include "timeline/ImageVideo.h"
#include "timeline/ThumbnailLoader.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineStrips.h"
#include "timeline/TimelineView.h"
#include "timeline/TrackRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int64_t kClip = 2000000; // the pattern clip's length, µs
bool g_failed = false;

void fail(const char* what) {
    std::printf("FAILED: %s\n", what);
    g_failed = true;
}

// Counts what the event loop hands out while it lives: every event, and the view's paints.
struct EventCount : QObject {
    QWidget* viewport = nullptr;
    int events = 0;
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        ++events;
        if (o == viewport && e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

bool workLeft(TTimelineView* view) {
    tl::TThreadRefreshTimeLine* worker = view->strips().thread();
    return tl::ThumbnailLoader::instance().pending() > 0 || (worker && !worker->idle());
}

// Runs the event loop until the thumbnail loader and the strip worker have nothing left and
// their results are delivered (at most 60 s).
void settle(TTimelineView* view) {
    QElapsedTimer limit;
    limit.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (workLeft(view) && limit.elapsed() < 60000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Lets the event loop run for ms (the zoom buttons take one click in 500 ms).
void idle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Run {
    double callMs = 0;  // the zoom's call and the view's repaint after it
    double afterMs = 0; // the work it left, until done
    int frames = 0;     // first frames asked of the thumbnail loader
    int strips = 0;     // filmstrips handed to the worker
    int events = 0, paints = 0;
};

constexpr double kGoalMs = 100;
bool g_missed = false; // a zoom past kGoalMs

struct Figure {
    std::vector<Run> runs;
    void print(const char* name) {
        std::vector<double> call, after;
        for (const Run& r : runs) {
            call.push_back(r.callMs);
            after.push_back(r.afterMs);
        }
        std::sort(call.begin(), call.end());
        std::sort(after.begin(), after.end());
        std::printf(
            "%-40s call + repaint median %7.1f worst %7.1f ms; work after median %7.1f worst %7.1f ms "
            "(%zu runs)\n",
            name, call[call.size() / 2], call.back(), after[after.size() / 2], after.back(), runs.size());
        const bool reached = call.back() < kGoalMs && after.back() < kGoalMs;
        std::printf("%-40s goal (each under %.0f ms): %s\n", name, kGoalMs,
                    reached ? "reached" : "NOT reached");
        g_missed = g_missed || !reached;
    }
};

// One zoom as the window runs it, timed: the call and the repaint, then the work left behind.
Run timed(TTimelineView* view, EventCount& count, const std::function<void()>& zoom) {
    Run r;
    const double ratio = view->TimeRatio();
    QElapsedTimer t;
    t.start();
    zoom();
    view->viewport()->repaint();
    r.callMs = t.nsecsElapsed() / 1e6;
    r.frames = tl::ThumbnailLoader::instance().pending(); // the zoom's and the repaint's
    r.strips = int(view->strips().lastJobs().size());
    count.events = count.paints = 0;
    t.restart();
    settle(view);
    r.afterMs = t.nsecsElapsed() / 1e6;
    r.events = count.events;
    r.paints = count.paints;
    if (view->TimeRatio() == ratio)
        fail("a zoom did not change the timeline's scale");
    return r;
}

void printRun(const char* name, int i, const Run& r, const TTimelineView* view) {
    std::printf("  %s %d: level %d, call + repaint %.1f ms, work after %.1f ms (%d events, %d repaints), "
                "%d first frames asked, %d filmstrips asked\n",
                name, i, view->ZoomLevel(), r.callMs, r.afterMs, r.events, r.paints, r.frames, r.strips);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    IsolatedUserFolders folders;
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    const QString project = dir.filePath("Zoom.pve");
    if (!vetest::makePatternClip(clip.toStdString()))
        return fail("the clip could not be made"), 1;
    bench::WritePatternProjectFile(project, clip, items, kClip);

    StartWindowAnswerer answerer;
    auto* w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    w->resize(1600, 1000);
    w->show();
    QElapsedTimer t;
    t.start();
    while (!w->isEditing() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!w->isEditing())
        return fail("the main window did not reach its editor"), 1;
    t.restart();
    if (!w->OpenProjectFile(project))
        return fail("the project did not open"), 1;
    TTimelineView* view = w->sbOption;
    const int held = view->rows().GetTotalVideoCount();
    const int openLevel = view->ZoomLevel();
    std::printf("%d items opened in %.0f ms; the timeline holds %d items, view %d px wide, level %d\n", items,
                t.nsecsElapsed() / 1e6, held, view->viewport()->width(), view->ZoomLevel());
    if (held != items)
        return fail("the timeline does not hold the project's items"), 1;
    t.restart();
    settle(view);
    std::printf("work after the open: %.0f ms\n", t.nsecsElapsed() / 1e6);

    EventCount count;
    count.viewport = view->viewport();
    app.installEventFilter(&count);

    Figure fit, step;
    for (int i = 0; i < 5; ++i) {
        idle(550);
        const Run r = timed(view, count, [&] { view->btnZoomAutoClick(); });
        printRun("zoom to fit", i, r, view);
        fit.runs.push_back(r);
        // Back in, as a user zooms to a part again.
        idle(550);
        view->tbTimeZoomChange(view->ZoomLevel() + 40);
        view->DisplayVideoItemImage(false);
        settle(view);
    }
    // The steps start at the level the project opened at.
    view->tbTimeZoomChange(openLevel);
    view->DisplayVideoItemImage(false);
    settle(view);
    for (int i = 0; i < 10; ++i) {
        idle(550);
        const Run r = timed(view, count, [&] {
            if (i < 5)
                view->btnZoomOutClick();
            else
                view->btnZoomInClick();
        });
        printRun("zoom step", i, r, view);
        step.runs.push_back(r);
    }
    app.removeEventFilter(&count);
    // The pictures came: every clip in view wide enough to show one has its first frame.
    const QRect shown(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value(),
                      view->viewport()->width(), view->viewport()->height());
    int inView = 0, withFrame = 0;
    for (PTimeLineItem row : *g_ListItem)
        if (row->lstItem)
            for (TImageVideo* item : *row->lstItem)
                if (item->HasPicture() && item->Width() >= TImageVideo::kMinPictureWidth &&
                    item->BoundsRect().intersects(shown)) {
                    ++inView;
                    withFrame += !item->FbmpFirstFrame.isNull();
                }
    std::printf("%d of %d clips in view show their first frame\n", withFrame, inView);
    if (inView == 0 || withFrame != inView)
        fail("the clips in view did not get their first frames");
    fit.print("zoom to fit");
    step.print("zoom step");

    w->popFile_ExitAppClick(nullptr);
    delete w;
    return g_failed ? 1 : g_missed ? 2 : 0;
}
