// Lays out and paints the visible part of a long timeline of 20,000 items on 12 rows, and edits
// (move, trim, delete, split, add), undoes and redoes on timelines of 500 to 20,000 items. Prints the time of
// each step; the goal is one frame at 60 Hz (16 ms) for the worst of each at 20,000 items, a cost that does
// not grow with the item count. Beside each worst time it prints that run's page faults and
// involuntary context switches, which tell a cost of the code from the scheduler. Exits with 1 when
// a timeline does not hold the items it was built with, or an edit left it inconsistent, with 2
// when a step's worst at 20,000 items misses the goal.
#include "timeline/ImageVideo.h"
#include "timeline/ModelCheck.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineView.h"
#include "timeline/TrackRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kPaintItems = 20000;
constexpr double kGoalMs = 16.0;
bool g_missed = false; // a step's worst missed kGoalMs
// With --each, every run of every figure is printed in order (time, faults, switches), to see
// whether the worst runs come in a pattern (the first, every n-th) or at random.
bool g_printEach = false;
bool g_failed = false;

// One timed step: its wall time and what the thread went through meanwhile. Minor page faults
// are memory handed back to the system and faulted in again (or touched the first time);
// involuntary context switches are the scheduler taking the core away. A worst value with
// neither is the code's own cost.
struct Sample {
    double ms = 0;
    long faults = 0;
    long preempted = 0;
    int run = 0;
};

struct Probe {
    QElapsedTimer timer;
    rusage before{};
    void start() {
        getrusage(RUSAGE_THREAD, &before);
        timer.start();
    }
    Sample stop(int run) const {
        const double ms = timer.nsecsElapsed() / 1e6;
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        return {ms, (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt),
                after.ru_nivcsw - before.ru_nivcsw, run};
    }
};

struct Stats {
    std::vector<Sample> samples;
    void add(const Sample& s) { samples.push_back(s); }
    void print(const char* name, bool goal = false) {
        if (g_printEach)
            for (const Sample& s : samples)
                std::printf("  %s run %d: %.2f ms, %ld faults, %ld preempted\n", name, s.run, s.ms, s.faults,
                            s.preempted);
        std::sort(samples.begin(), samples.end(),
                  [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
        // The 90th percentile next to the worst tells a cost of the edit from a pause of the scheduler
        // on a busy machine; so do the worst run's page faults and involuntary switches.
        const std::size_t n = samples.size();
        const Sample& worst = samples.back();
        std::printf(
            "%-34s median %7.2f ms   p90 %7.2f ms   worst %7.2f ms (run %d, %ld faults, %ld preempted)   "
            "(%zu runs)",
            name, samples[n / 2].ms, samples[n * 9 / 10].ms, worst.ms, worst.run, worst.faults,
            worst.preempted, n);
        if (goal) {
            std::printf("   goal worst < %.0f ms: %s", kGoalMs,
                        worst.ms < kGoalMs ? "reached" : "NOT reached");
            g_missed = g_missed || worst.ms >= kGoalMs;
        }
        std::printf("\n");
    }
};

// The main window's part of a zoom: after a zoom button or the slider the view asks its host to
// show the filmstrips and waves of the items in view and to drop the pictures of those out of view;
// zoom to fit drops every item's pictures first. The main window's host hands both to the view's
// strips, as this one does.
class StripHost : public TimelineHost {
public:
    explicit StripHost(TTimelineView& view) : m_view(view) {}
    void DisplayVideoItemImage(int64_t, bool bForce) override { m_view.DisplayVideoItemImage(bForce); }
    void ClearVideoItemImage() override { m_view.ClearVideoItemImage(); }

private:
    TTimelineView& m_view;
};

// 12 rows: the main row, 3 picture-in-video, 3 text, 2 subtitle, 2 music, 1 effect.
void build(TTimelineView& view) {
    const int types[] = {6, 6, 6, 1, 1, 1, 9, 9, 4, 4, 24};
    TimelineRows& rows = view.rows();
    QList<PTimeLineItem> made;
    for (int t : types)
        made << rows.AddNewTimeLineItem(t, kTimeLineDefaultColor);
    made.prepend(g_ListItem->at(rows.FindVideoTimeLineNum()));
    const int perRow = kPaintItems / 12 + 1;
    int total = 0;
    int64_t end = 0;
    for (PTimeLineItem row : made) {
        if (row->lstItem)
            continue;
        row->lstItem = std::make_unique<TOwnedImageVideoList>();
        for (int i = 0; i < perRow && total < kPaintItems; ++i, ++total) {
            auto* item = new TImageVideo;
            item->SetMaterialType(row->nType);
            TVideoItem v;
            v.nStartTimeLine = int64_t(i) * 4000000;
            v.nEndTimeLine = v.nStartTimeLine + 3500000;
            v.strPath = QStringLiteral("clip_%1.mp4").arg(i);
            v.nWidth = 1920; // a clip's size: its filmstrip is asked for when it is in view
            v.nHeight = 1080;
            v.nEndCutTime = 3500000;
            v.nTotalTime = 10000000;
            item->RefreshVideoInfo(v);
            item->SetTimeLineItem(row);
            item->SetTimeRatio(view.TimeRatioPtr());
            row->lstItem->append(std::unique_ptr<TImageVideo>(item));
            end = std::max(end, v.nEndTimeLine);
        }
    }
    g_nTotalTime = end;
}

// A consistent timeline of n items on 12 rows for the editing figures: the main row
// packed, the other rows with gaps between their items.
void buildForEditing(TimelineRows& rows, double* ratio, int n) {
    const int types[] = {6, 6, 6, 1, 1, 1, 9, 9, 4, 4, 24};
    QList<PTimeLineItem> made;
    for (int t : types)
        made << rows.AddNewTimeLineItem(t, kTimeLineDefaultColor);
    made.prepend(g_ListItem->at(rows.FindVideoTimeLineNum()));
    const int perRow = n / 12 + 1;
    int total = 0;
    for (PTimeLineItem row : made) {
        if (!row->lstItem)
            row->lstItem = std::make_unique<TOwnedImageVideoList>();
        const bool main = row->nType == Material_TYPE_VIDEO;
        for (int i = 0; i < perRow && total < n; ++i, ++total) {
            auto* item = new TImageVideo;
            item->SetMaterialType(row->nType);
            TVideoItem v;
            v.nStartTimeLine = int64_t(i) * (main ? 3500000 : 4000000);
            v.nEndTimeLine = v.nStartTimeLine + 3500000;
            v.nEndCutTime = 3500000;
            v.nTotalTime = 10000000;
            item->RefreshVideoInfo(v);
            item->SetTimeLineItem(row);
            item->SetTimeRatio(ratio);
            row->lstItem->append(std::unique_ptr<TImageVideo>(item));
        }
    }
    rows.ReposeTimeLineItem();
}

// Move, trim, delete, split, add, undo and redo on timelines of growing size: each should stay
// flat.
void benchEditing() {
    QTemporaryDir dir;
    const QString media = dir.path() + QStringLiteral("/clip.mp4");
    if (QFile f(media); f.open(QIODevice::WriteOnly))
        f.write("x");
    tl::MaterialTile tile;
    tile.FnType = Material_TYPE_VIDEO;
    tile.FAddVideoInfo.nTotalTime = 3000000;
    tile.FAddVideoInfo.strPath = media;
    tile.FAddVideoInfo.nWidth = 64;
    tile.FAddVideoInfo.nHeight = 48;
    tile.strMaterialPath = media;
    for (int n : {500, 2000, 5000, 20000}) {
        // A model of its own: the view's rows stay aside meanwhile.
        QList<PTimeLineItem>* keep = g_ListItem;
        g_ListItem = nullptr;
        TimelineRows rows(g_ListItem);
        rows.timeRatio = 20.0;
        rows.CreateTimeLineItem();
        buildForEditing(rows, &rows.timeRatio, n);
        tl::TimelineEditor ed(rows);
        if (!tl::CheckTimelineModel(g_ListItem).isEmpty() || rows.GetTotalVideoCount() != n) {
            std::printf("FAILED: the model of %d items is not consistent\n", n);
            g_failed = true;
        }
        PTimeLineItem main = g_ListItem->at(rows.FindVideoTimeLineNum());
        PTimeLineItem music = nullptr;
        for (PTimeLineItem r : *g_ListItem)
            if (r->nType == Material_TYPE_MUSIC && r->lstItem && r->lstItem->size() > 10) {
                music = r;
                break;
            }
        Stats move, trim, del, split, add, undo, redo;
        Probe t;
        int run = 0;
        // Between two requests the editor's event loop runs (the repaint, work left for idle
        // time), as it does between a user's clicks; it is not part of a request's time.
        auto idle = [] { QCoreApplication::processEvents(); };
        // One request after the idle time before it, timed into its figure.
        auto timed = [&](Stats& figure, auto&& request) {
            idle();
            t.start();
            request();
            figure.add(t.stop(run));
        };
        // Undo and redo of each kind of edit count in their own figures.
        auto undoRedo = [&] {
            timed(undo, [&] { ed.btnRebackClick(); });
            timed(redo, [&] { ed.btnRecoverClick(); });
            ed.btnRebackClick();
        };
        for (int i = 0; i < 40; ++i) {
            run = i;
            TImageVideo* song = music->lstItem->at(5);
            const int64_t s0 = song->VideoItemInfo().nStartTimeLine;
            timed(move, [&] { ed.MoveItem(song, nullptr, s0 + (i % 2 ? -200000 : 200000)); });
            TImageVideo* clip = main->lstItem->at(main->lstItem->size() / 2);
            timed(trim, [&] {
                ed.TrimItem(clip, false, clip->VideoItemInfo().nEndTimeLine - (i % 2 ? -100000 : 100000));
            });
            timed(del, [&] { ed.DeleteItems({main->lstItem->at(main->lstItem->size() / 3)}); });
            timed(undo, [&] { ed.btnRebackClick(); });
            timed(redo, [&] { ed.btnRecoverClick(); }); // the delete again
            ed.btnRebackClick();
            // A main-row clip split in two, and a clip dropped in before a third of the row: every
            // later clip and the items that follow them change place.
            TImageVideo* half = main->lstItem->at(main->lstItem->size() / 2);
            timed(split, [&] { ed.SplitItem(half, half->VideoItemInfo().nStartTimeLine + 1000000); });
            undoRedo();
            timed(add, [&] { ed.DropMaterialOnRow(tile, main, 0, main->lstItem->size() / 3); });
            undoRedo();
            undoRedo(); // the trim, then the move
            undoRedo();
        }
        // Deletes in a row, then their undos: each step stays on its stack, so each needs memory of
        // its own (the loop above hands the same few lists round).
        Stats delRow, undoRow;
        for (int k = 0; k < 15; ++k) {
            run = k;
            timed(delRow, [&] { ed.DeleteItems({main->lstItem->at(main->lstItem->size() / 3)}); });
        }
        for (int k = 0; k < 15; ++k) {
            run = k;
            timed(undoRow, [&] { ed.btnRebackClick(); });
        }
        const bool goal = n == 20000;
        char name[64];
        std::snprintf(name, sizeof name, "move, %d items", n);
        move.print(name, goal);
        std::snprintf(name, sizeof name, "trim main clip, %d items", n);
        trim.print(name, goal);
        std::snprintf(name, sizeof name, "delete main clip, %d items", n);
        del.print(name, goal);
        std::snprintf(name, sizeof name, "split main clip, %d items", n);
        split.print(name, goal);
        std::snprintf(name, sizeof name, "add main clip, %d items", n);
        add.print(name, goal);
        std::snprintf(name, sizeof name, "undo, %d items", n);
        undo.print(name, goal);
        std::snprintf(name, sizeof name, "redo, %d items", n);
        redo.print(name, goal);
        std::snprintf(name, sizeof name, "15 deletes in a row, %d items", n);
        delRow.print(name, goal);
        std::snprintf(name, sizeof name, "15 undos in a row, %d items", n);
        undoRow.print(name, goal);
        if (!tl::CheckTimelineModel(g_ListItem).isEmpty()) {
            std::printf("FAILED: the edits left the model of %d items inconsistent\n", n);
            g_failed = true;
        }
        ed.FreeActionSteps();
        rows.FreeTimeLineItem();
        g_ListItem = keep;
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    g_printEach = app.arguments().contains(QStringLiteral("--each"));
    TTimelineView view;
    view.resize(1600, 520);
    view.CreateTimeLineItem();
    build(view);

    Probe t;
    t.start();
    view.RefreshImgTimeLine(g_nTotalTime, true);
    std::printf("timeline: %d items on %d rows (and 2 spacers), %.1f minutes, width %lld px at level %d\n",
                view.rows().GetTotalVideoCount(), int(g_ListItem->size()) - 2, g_nTotalTime / 60e6,
                static_cast<long long>(g_nTimeLineWidth), view.ZoomLevel());
    std::printf("%-34s %7.2f ms\n", "first layout", t.timer.nsecsElapsed() / 1e6);
    if (view.rows().GetTotalVideoCount() != kPaintItems) {
        std::printf("FAILED: the timeline holds %d of %d items\n", view.rows().GetTotalVideoCount(),
                    kPaintItems);
        g_failed = true;
    }

    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        QPainter p(&frame);
        view.paintRows(p, QRect(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value(),
                                frame.width(), frame.height()));
    };

    // The very first paint also loads fonts and skin pictures once per run of the program;
    // it is shown on its own so the repaint figures below are those of a running editor.
    t.start();
    paint();
    std::printf("%-34s %7.2f ms\n", "first paint after start-up", t.timer.nsecsElapsed() / 1e6);

    Stats first, cached, scroll, zoom, layout;
    int run = 0;
    for (int i = 0; i < 20; ++i) {
        run = i;
        for (PTimeLineItem r : *g_ListItem)
            if (r->lstItem)
                for (TImageVideo* item : *r->lstItem)
                    item->ReDraw();
        t.start();
        paint();
        first.add(t.stop(run));
        t.start();
        paint();
        cached.add(t.stop(run));
    }
    for (int i = 0; i < 200; ++i) {
        run = i;
        t.start();
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 173);
        view.RefreshImgTime(view.ZoomLevel(), view.TotalEditTime(), true, false);
        paint();
        scroll.add(t.stop(run));
    }
    for (int i = 0; i < 60; ++i) {
        run = i;
        t.start();
        view.tbTimeZoomChange(view.ZoomLevel() + (i < 30 ? 5 : -5));
        layout.add(t.stop(run));
        paint();
        zoom.add(t.stop(run));
    }
    // As the window zooms: a zoom button's step (the layout, the view's filmstrip and wave requests)
    // and zoom to fit, each with its paint.
    StripHost host(view);
    TimelineHost::setInstance(&host);
    const int startLevel = view.ZoomLevel();
    Stats windowStep, fit;
    for (int i = 0; i < 40; ++i) {
        run = i;
        t.start();
        view.tbTimeZoomChange(view.ZoomLevel() + (i < 20 ? 5 : -5));
        TimelineHost::instance()->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
        paint();
        windowStep.add(t.stop(run));
    }
    int shownAtFit = 0;
    for (int i = 0; i < 10; ++i) {
        run = i;
        view.tbTimeZoomChange(startLevel);
        TimelineHost::instance()->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
        paint();
        t.start();
        view.btnZoomAutoClick();
        paint();
        fit.add(t.stop(run));
        shownAtFit = 0;
        for (PTimeLineItem r : *g_ListItem)
            if (r->lstItem)
                for (TImageVideo* item : *r->lstItem)
                    shownAtFit +=
                        item->Left() - view.horizontalScrollBar()->value() < view.viewport()->width();
    }
    TimelineHost::setInstance(nullptr);

    first.print("paint visible part, all redrawn", true);
    cached.print("paint visible part, cached", true);
    scroll.print("scroll step + ruler + paint", true);
    layout.print("zoom step: scale + layout", true);
    zoom.print("zoom step + paint", true);
    windowStep.print("window's zoom step + strips + paint", true);
    std::printf("zoom to fit: level %d, %d items in view\n", view.ZoomLevel(), shownAtFit);
    fit.print("window's zoom to fit + paint", true);
    benchEditing();
    return g_failed ? 1 : g_missed ? 2 : 0;
}
