// Lays out and paints the visible part of a long timeline of 20,000 items on 12 rows, and edits
// (move, trim, delete, split, add), undoes and redoes on timelines of 500 to 20,000 items. Prints the time of
// each step; the goal is one frame at 60 Hz (16 ms) for the worst of each at 20,000 items, a cost that does
// not grow with the item count. Never fails.
#include "timeline/ImageVideo.h"
#include "timeline/ModelCheck.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEditor.h"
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
#include <vector>

namespace {

constexpr int kPaintItems = 20000;
constexpr double kGoalMs = 16.0;

struct Stats {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char* name, bool goal = false) {
        std::sort(ms.begin(), ms.end());
        // The 90th percentile next to the worst tells a cost of the edit from a pause of the scheduler
        // on a busy machine.
        const double median = ms[ms.size() / 2], p90 = ms[ms.size() * 9 / 10], worst = ms.back();
        std::printf("%-34s median %7.2f ms   p90 %7.2f ms   worst %7.2f ms   (%zu runs)", name, median, p90,
                    worst, ms.size());
        if (goal)
            std::printf("   goal worst < %.0f ms: %s", kGoalMs, worst < kGoalMs ? "reached" : "NOT reached");
        std::printf("\n");
    }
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
        if (!tl::CheckTimelineModel(g_ListItem).isEmpty())
            std::printf("model of %d items is not consistent\n", n);
        PTimeLineItem main = g_ListItem->at(rows.FindVideoTimeLineNum());
        PTimeLineItem music = nullptr;
        for (PTimeLineItem r : *g_ListItem)
            if (r->nType == Material_TYPE_MUSIC && r->lstItem && r->lstItem->size() > 10) {
                music = r;
                break;
            }
        Stats move, trim, del, split, add, undo, redo;
        QElapsedTimer t;
        // Undo and redo of each kind of edit count in their own figures.
        auto undoRedo = [&] {
            t.restart();
            ed.btnRebackClick();
            undo.add(t.nsecsElapsed() / 1e6);
            t.restart();
            ed.btnRecoverClick();
            redo.add(t.nsecsElapsed() / 1e6);
            ed.btnRebackClick();
        };
        for (int i = 0; i < 40; ++i) {
            TImageVideo* song = music->lstItem->at(5);
            const int64_t s0 = song->VideoItemInfo().nStartTimeLine;
            t.start();
            ed.MoveItem(song, nullptr, s0 + (i % 2 ? -200000 : 200000));
            move.add(t.nsecsElapsed() / 1e6);
            TImageVideo* clip = main->lstItem->at(main->lstItem->size() / 2);
            t.restart();
            ed.TrimItem(clip, false, clip->VideoItemInfo().nEndTimeLine - (i % 2 ? -100000 : 100000));
            trim.add(t.nsecsElapsed() / 1e6);
            t.restart();
            ed.DeleteItems({main->lstItem->at(main->lstItem->size() / 3)});
            del.add(t.nsecsElapsed() / 1e6);
            t.restart();
            ed.btnRebackClick();
            undo.add(t.nsecsElapsed() / 1e6);
            t.restart();
            ed.btnRecoverClick(); // the delete again
            redo.add(t.nsecsElapsed() / 1e6);
            ed.btnRebackClick();
            // A main-row clip split in two, and a clip dropped in before a third of the row: every
            // later clip and the items that follow them change place.
            TImageVideo* half = main->lstItem->at(main->lstItem->size() / 2);
            t.restart();
            ed.SplitItem(half, half->VideoItemInfo().nStartTimeLine + 1000000);
            split.add(t.nsecsElapsed() / 1e6);
            undoRedo();
            t.restart();
            ed.DropMaterialOnRow(tile, main, 0, main->lstItem->size() / 3);
            add.add(t.nsecsElapsed() / 1e6);
            undoRedo();
            undoRedo(); // the trim, then the move
            undoRedo();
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
    TTimelineView view;
    view.resize(1600, 520);
    view.CreateTimeLineItem();
    build(view);

    QElapsedTimer t;
    t.start();
    view.RefreshImgTimeLine(g_nTotalTime, true);
    std::printf("timeline: %d items on %d rows (and 2 spacers), %.1f minutes, width %lld px at level %d\n",
                view.rows().GetTotalVideoCount(), int(g_ListItem->size()) - 2, g_nTotalTime / 60e6,
                static_cast<long long>(g_nTimeLineWidth), view.ZoomLevel());
    std::printf("%-34s %7.2f ms\n", "first layout", t.nsecsElapsed() / 1e6);

    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        QPainter p(&frame);
        view.paintRows(p, QRect(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value(),
                                frame.width(), frame.height()));
    };

    // The very first paint also loads fonts and skin pictures once per run of the program;
    // it is shown on its own so the repaint figures below are those of a running editor.
    t.restart();
    paint();
    std::printf("%-34s %7.2f ms\n", "first paint after start-up", t.nsecsElapsed() / 1e6);

    Stats first, cached, scroll, zoom, layout;
    for (int i = 0; i < 20; ++i) {
        for (PTimeLineItem r : *g_ListItem)
            if (r->lstItem)
                for (TImageVideo* item : *r->lstItem)
                    item->ReDraw();
        t.restart();
        paint();
        first.add(t.nsecsElapsed() / 1e6);
        t.restart();
        paint();
        cached.add(t.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < 200; ++i) {
        t.restart();
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 173);
        view.RefreshImgTime(view.ZoomLevel(), view.TotalEditTime(), true, false);
        paint();
        scroll.add(t.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < 60; ++i) {
        t.restart();
        view.tbTimeZoomChange(view.ZoomLevel() + (i < 30 ? 5 : -5));
        layout.add(t.nsecsElapsed() / 1e6);
        paint();
        zoom.add(t.nsecsElapsed() / 1e6);
    }
    first.print("paint visible part, all redrawn", true);
    cached.print("paint visible part, cached", true);
    scroll.print("scroll step + ruler + paint", true);
    layout.print("zoom step: scale + layout", true);
    zoom.print("zoom step + paint", true);
    benchEditing();
    return 0;
}
