// A project of 10 to 20,000 clips on the main track (the pattern clip, 0.2 s each) opened from its
// file to the first frame in the player, through the program's own path: the project reader, the
// timeline editor's rows (BuildTimeline), the engine bridge's model (LoadAllScenes, then the timing
// once more as the finished load does) and the player's first frame. Each size is timed in a cold
// process of its own (the bench starts itself once per size: a size opened after smaller ones in
// one process found the allocator's and the libraries' pages ready). Goals: 5,000 items in under
// 1 s and 20,000 in under 1.5 s from the file to the frame. The
// main window's whole path (the check of the file, the loading window, the rows' layout) is timed
// by bench/shell/project_open_window_bench. Then the time spent inside PlayMaterial
// and PauseMaterial (the bridge's own work per click; the goal is a constant, not one that grows
// with the items) and the time from the play click to the first new frame. With --reopen it opens,
// edits and closes one project ten times as the main window closes it and prints the memory left
// after each close (goal: within 100 MB of the start after ten).
//
// It checks that it measured what it names: the reader and the editor hold every item, the
// bridge made a scene for each, and the first frame shows the clip (its white bar), not a black
// picture. Otherwise it says so and exits with 1; it exits with 2 when it measured and a goal
// (the time to the first frame at 5,000 or 20,000 items, the memory after ten projects) is missed.
#include "ClipProject.h"
#include "core/AllocatorRelease.h"
#include "core/HeapWarmup.h"
#include "engine/EngineBridge.h"
#include "engine/EngineEnvironment.h"
#include "project/ProjectFile.h"
#include "project/ProjectJsonTree.h"
#include "project/ProjectReader.h"
#include "project/ProjectTimelineBinding.h"
#include "support/MediaFixtures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackRows.h"
#include "timeline/UndoCellPool.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t kItemLength = 200000; // µs
bool g_failed = false;
bool g_missed = false; // measured, and a goal missed

void fail(const char* what, int items) {
    std::printf("%5d items  FAILED: %s\n", items, what);
    g_failed = true;
}

struct Stats {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char* name, int items) {
        std::sort(ms.begin(), ms.end());
        std::printf("%5d items  %-28s median %8.3f ms   worst %8.3f ms   (%zu runs)\n", items, name,
                    ms[ms.size() / 2], ms.back(), ms.size());
    }
};

// The pattern clip's first frame is black with a white bar an eighth of its width from the
// middle: a frame showing it has a few per cent bright pixels, a black frame none.
bool showsTheClip(const QImage& frame) {
    if (frame.isNull())
        return false;
    const QImage f = frame.convertToFormat(QImage::Format_RGB32);
    int bright = 0;
    for (int y = 0; y < f.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(f.constScanLine(y));
        for (int x = 0; x < f.width(); ++x)
            bright += qGray(line[x]) > 180;
    }
    const double share = double(bright) / (f.width() * f.height());
    return share > 0.01 && share < 0.2;
}

// Waits for the player to show the clip at time t (a black frame of that time may come first,
// drawn before the clip's picture was there; blackFirst counts those); the time it took since the
// timer started, in ms (-1 after 10 s without it).
double waitForClipAt(PlayerWidget& player, int64_t t, const QElapsedTimer& since, int& blackFirst) {
    blackFirst = 0;
    auto shown = [&] {
        if (player.frameTime() != t || player.frame().isNull())
            return false;
        if (showsTheClip(player.frame()))
            return true;
        ++blackFirst;
        return false;
    };
    if (shown())
        return since.nsecsElapsed() / 1e6;
    QEventLoop loop;
    double ms = -1;
    auto c = QObject::connect(&player, &PlayerWidget::framePresented, &loop, [&] {
        if (!shown())
            return;
        ms = since.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return ms;
}

// Waits for the player's next frame, whatever its time.
double waitForFrame(PlayerWidget& player, const QElapsedTimer& since) {
    QEventLoop loop;
    double ms = -1;
    auto c = QObject::connect(&player, &PlayerWidget::framePresented, &loop, [&] {
        ms = since.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return ms;
}

int itemsOn(const QList<TTimeLineItem*>& rows) {
    int n = 0;
    for (TTimeLineItem* row : rows)
        n += row->lstItem ? int(row->lstItem->size()) : 0;
    return n;
}

// The parts of the main window a project opens into: the player, the timeline's rows, the editor
// and the engine's bridge mirroring it, with nothing loaded yet.
struct ProjectWindow {
    PlayerWidget player;
    TimelineRows rows{g_ListItem};
    tl::TimelineEditor editor{rows};
    eb::EngineBridge bridge;
    ProjectWindow(int width, int height) {
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        player.resize(width, height);
        rows.timeRatio = 10.0;
        rows.CreateTimeLineItem();
        TimelineEngine::setInstance(&bridge);
        bridge.MirrorTimeline(&editor);
        bridge.SetPlayerSize(width, height);
    }
    // The file read, the rows built, the engine's model and the timing, as the program opens a
    // project; the items made.
    int open(const QString& folder, const QString& file, float aspect) {
        pj::LoadEnvironment env;
        env.folders = pj::PathFolders{folder + "/online/", folder + "/program/", QString()};
        const pj::LoadResult loaded = pj::ReadProjectFile(file, env);
        bridge.CreateVirualVideo(&player, aspect);
        const int made = pj::BuildTimeline(loaded.doc, editor);
        bridge.LoadAllScenes();
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
        return made;
    }
    // The main window's close, in its order.
    void close() {
        bridge.FreeVirualVideo();
        TimelineEngine::setInstance(nullptr);
        editor.FreeActionSteps();
        editor.ClearCopyList();
        rows.FreeTimeLineItem();
    }
};

void run(int items, const QString& folder, const QString& clip) {
    const QString file = bench::WriteClipProject(folder, clip, items, vetest::PatternClip::kWidth,
                                                 vetest::PatternClip::kHeight, kItemLength, 2000000);
    if (file.isEmpty())
        return fail("the project file could not be written", items);

    g_bIsLoadingProject = 0;
    ProjectWindow window(320, 240);
    PlayerWidget& player = window.player;
    tl::TimelineEditor& editor = window.editor;
    eb::EngineBridge& bridge = window.bridge;

    // As the program opens a project: the file read (on a worker there), the rows built, the
    // engine's model, the timing once more, and the play-head's frame.
    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    pj::LoadEnvironment env;
    env.folders = pj::PathFolders{folder + "/online/", folder + "/program/", QString()};
    // The file is read on a worker while this thread brings in the memory the rows and the model
    // take next (HeapWarmup), as the program's loader does.
    pj::LoadResult loaded;
    HeapWarmup warmup(HeapWarmup::ForProjectFile(QFileInfo(file).size()));
    {
        std::atomic<bool> read{false};
        std::thread reader([&] {
            loaded = pj::ReadProjectFile(file, env);
            read = true;
        });
        while (!read && warmup.step()) {
        }
        reader.join();
    }
    warmup.release();
    const double readMs = step.nsecsElapsed() / 1e6;
    step.restart();
    bridge.CreateVirualVideo(&player, 4.0f / 3.0f);
    const int made = pj::BuildTimeline(loaded.doc, editor);
    editor.PackLoadedMainRow();
    const double rowsMs = step.nsecsElapsed() / 1e6;
    step.restart();
    const bool modelBuilt = bridge.LoadAllScenes();
    const double modelMs = step.nsecsElapsed() / 1e6;
    step.restart();
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    bridge.PreviewSeek(0);
    int blackFirst = 0;
    const double frameMs = waitForClipAt(player, 0, step, blackFirst);
    const double totalMs = total.nsecsElapsed() / 1e6;

    std::printf("%5d items  %-28s %8.1f ms   (%.0f MB of memory brought in beside it)\n", items,
                "read the project file", readMs, warmup.warmed() / 1048576.0);
    std::printf("%5d items  %-28s %8.1f ms\n", items, "the editor's rows", rowsMs);
    std::printf("%5d items  %-28s %8.1f ms   %.3f ms an item\n", items, "the engine's model", modelMs,
                modelMs / items);
    std::printf("%5d items  %-28s %8.1f ms%s\n", items, "timing and the first frame", frameMs,
                blackFirst ? "   (a black frame of the same time came first)" : "");
    if (items >= 5000) {
        const double goalMs = items >= 20000 ? 1500 : 1000;
        const bool reached = frameMs >= 0 && totalMs < goalMs;
        std::printf("%5d items  %-28s %8.1f ms   (goal under %.0f ms: %s)\n", items,
                    "file to the first frame", totalMs, goalMs, reached ? "reached" : "NOT reached");
        if (!reached)
            g_missed = true;
    } else {
        std::printf("%5d items  %-28s %8.1f ms\n", items, "file to the first frame", totalMs);
    }

    if (loaded.status != pj::LoadStatus::Loaded || made != items || itemsOn(bridge.Rows()) != items)
        fail("the editor does not hold every item of the file", items);
    // The reader's own parser read this file itself (it did not leave it to QJsonDocument) and
    // gave the values QJsonDocument gives.
    if (QFile f(file); f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        const auto own = pj::JsonTree::Parse(bytes);
        if (!own)
            fail("the reader's parser left the file to QJsonDocument", items);
        else if (!pj::JsonTree::Same(own->rootValue(),
                                     pj::JsonTree::FromDocument(QJsonDocument::fromJson(bytes))->rootValue()))
            fail("the reader's parser does not read the file as QJsonDocument does", items);
    } else {
        fail("the project file could not be read again", items);
    }
    if (!modelBuilt || bridge.Handles().Count() < items)
        fail("the engine's model does not hold a scene for every item", items);
    // VANTELO_BENCH_FRAME names a PNG file for the first frame, to look at.
    if (const QByteArray shot = qgetenv("VANTELO_BENCH_FRAME"); !shot.isEmpty())
        player.frame().save(QString::fromLocal8Bit(shot));
    if (frameMs < 0)
        fail("no frame shows the clip", items);

    Stats play, pause, firstFrame;
    for (int run = 0; run < 15; ++run) {
        bridge.SeekToTime(true, (run * 7 % std::max(1, items)) * kItemLength);
        QElapsedTimer t;
        t.start();
        bridge.PlayMaterial();
        play.add(t.nsecsElapsed() / 1e6);
        const double frame = waitForFrame(player, t);
        if (frame >= 0)
            firstFrame.add(frame);
        QElapsedTimer p;
        p.start();
        bridge.PauseMaterial(false, true);
        pause.add(p.nsecsElapsed() / 1e6);
    }
    play.print("inside PlayMaterial", items);
    pause.print("inside PauseMaterial", items);
    if (!firstFrame.ms.empty())
        firstFrame.print("play click to first frame", items);
    else
        fail("no frame arrived after play", items);

    window.close();
    g_nSeekTime = 0;
    g_nTotalTime = 0;
}

// The process's resident memory in MB.
double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Opens the project of n items, deletes one clip (an edit: the undo step and the room the editor
// keeps ready for the next one) and closes it again ten times, as a user who goes back to the start
// page between projects. The close is the main window's: the virtual video freed, the undo steps,
// the copied items and the rows freed, then the release it runs before the start page shows
// (ReleaseClosedProjectMemory). Prints the resident memory after each close, before and after that
// release, and the memory left after ten projects against the start. It fails when a closed project
// left an owner holding entries (the bridge's handles, the undo steps or their spare room).
void reopen(int items, const QString& folder, const QString& clip) {
    const QString file = bench::WriteClipProject(folder, clip, items, vetest::PatternClip::kWidth,
                                                 vetest::PatternClip::kHeight, kItemLength, 2000000);
    if (file.isEmpty())
        return fail("the project file could not be written", items);
    malloc_trim(0);
    const double fresh = residentMb();
    std::printf("%5d items  opened, edited and closed ten times; resident memory before: %.0f MB\n", items,
                fresh);
    double last = fresh;
    for (int round = 1; round <= 10; ++round) {
        int handlesLeft = 0;
        {
            ProjectWindow window(320, 240);
            PlayerWidget& player = window.player;
            tl::TimelineEditor& editor = window.editor;
            eb::EngineBridge& bridge = window.bridge;
            const int made = window.open(folder, file, 4.0f / 3.0f);
            bridge.PreviewSeek(0);
            QElapsedTimer since;
            since.start();
            int blackFirst = 0;
            if (made != items || bridge.Handles().Count() < items ||
                waitForClipAt(player, 0, since, blackFirst) < 0)
                fail("an opened project did not hold its items or show the clip", items);
            // One edit, and the idle turn after it in which the editor readies room for the next.
            PTimeLineItem main = nullptr;
            for (PTimeLineItem r : *g_ListItem)
                if (r->nType == Material_TYPE_VIDEO && r->lstItem && !r->lstItem->isEmpty())
                    main = r;
            if (main)
                editor.DeleteItems({main->lstItem->at(main->lstItem->size() / 2)});
            QCoreApplication::processEvents();
            if (editor.g_ListAction.empty() || tl::largestSpareRoom() < size_t(items) / 2)
                fail("the edit left no undo step or no room ready for the next", items);
            window.close();
            handlesLeft = bridge.Handles().Count();
            if (handlesLeft != 0 || !editor.g_ListAction.empty() || !editor.g_ListRecover.empty() ||
                tl::largestSpareRoom() != 0)
                fail("a closed project left the bridge's handles, undo steps or their room behind", items);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const double closed = residentMb();
        eb::ReleaseClosedProjectMemory();
        last = residentMb();
        // What the program still has allocated: the rest of the resident memory is the C library's
        // (pages it could not give back because something small still lives on them).
        const struct mallinfo2 mi = mallinfo2();
        const double inUse = double(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0);
        std::printf("%5d items  after close %2d: %7.0f MB, after the release on the way to the start page "
                    "%7.0f MB (allocated %5.0f MB)\n",
                    items, round, closed, last, inUse);
    }
    std::printf("%5d items  left after ten projects: %.0f MB over the start (goal: within 100 MB, %s)\n",
                items, last - fresh, last - fresh <= 100 ? "reached" : "NOT reached");
    if (last - fresh > 100)
        g_missed = true;
}

// A project of one 4K clip (3840 × 2160, H.264, 4 s) opened paused in a 960 × 540 player, as a
// user who opens it and looks: the resident memory before, with the first frame shown, after a
// paused jump to 1.5 s and the decoding ahead that follows it, and after the close with its release.
void pausedUhd(const QString& folder) {
    const std::string clip = (folder + "/uhd.mp4").toStdString();
    if (!vetest::makeLongClip(clip, 4, 3840, 2160))
        return fail("the 4K clip could not be made", 1);
    const QString file =
        bench::WriteClipProject(folder, QString::fromStdString(clip), 1, 3840, 2160, 4000000, 4000000);
    if (file.isEmpty())
        return fail("the project file could not be written", 1);
    malloc_trim(0);
    const double fresh = residentMb();
    double shown = 0, looked = 0;
    {
        ProjectWindow window(960, 540);
        PlayerWidget& player = window.player;
        eb::EngineBridge& bridge = window.bridge;
        const int made = window.open(folder, file, 16.0f / 9.0f);
        QElapsedTimer since;
        since.start();
        bridge.PreviewSeek(0);
        if (made != 1 || waitForFrame(player, since) < 0 || player.frame().isNull())
            fail("the 4K project showed no frame", 1);
        shown = residentMb();
        bridge.PreviewSeek(1500000);
        if (waitForFrame(player, since) < 0)
            fail("the paused jump showed no frame", 1);
        QElapsedTimer ahead;
        ahead.start();
        while (ahead.elapsed() < 3000) // the decoding ahead of a paused preview
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        looked = residentMb();
        window.close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const double closed = residentMb();
    eb::ReleaseClosedProjectMemory();
    std::printf("4K paused  before %.0f MB, first frame %.0f MB, after a paused jump and 3 s of decoding "
                "ahead %.0f MB, closed %.0f MB, after the release %.0f MB\n",
                fresh, shown, looked, closed, residentMb());
}

} // namespace

// Runs the bench once per size, each in a new process of its own; 1 when one of them failed, else
// 2 when one missed a goal.
int eachInItsOwnProcess(const char* self, const QList<int>& counts) {
    int failed = 0;
    for (int items : counts) {
        std::fflush(stdout);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QString::fromLocal8Bit(self), {QStringLiteral("--one"), QString::number(items)});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() == 1)
            failed = 1;
        else if (p.exitCode() != 0 && failed == 0)
            failed = 2;
    }
    return failed;
}

int main(int argc, char** argv) {
    KeepFewAllocatorArenas(); // as the program does
    const bool one = argc > 2 && QByteArray(argv[1]) == "--one";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vetest::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    if (!vetest::makePatternClip(clip)) {
        std::printf("FAILED: could not make the test clip\n");
        return 1;
    }
    QList<int> counts{10, 100, 1000, 5000, 20000};
    // With counts given, only those (for example 5000 20000), each in a process of its own;
    // --reopen N opens and closes a project of N items ten times and prints the memory left after
    // each close; --paused4k prints what a paused 4K project holds. (--one N: one size, here.)
    bool reopening = false;
    if (one) {
        counts = {std::max(1, std::atoi(argv[2]))};
    } else if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i) {
            if (QByteArray(argv[i]) == "--paused4k")
                pausedUhd(QString::fromStdString(dir.path()));
            else if (QByteArray(argv[i]) == "--reopen")
                reopening = true;
            else
                counts << std::max(1, std::atoi(argv[i]));
        }
    }
    if (!one && !reopening) {
        const int each = eachInItsOwnProcess(argv[0], counts);
        return g_failed || each == 1 ? 1 : each;
    }
    for (int items : counts) {
        if (reopening)
            reopen(items, QString::fromStdString(dir.path()), QString::fromStdString(clip));
        else
            run(items, QString::fromStdString(dir.path()), QString::fromStdString(clip));
    }
    return g_failed ? 1 : g_missed ? 2 : 0;
}
