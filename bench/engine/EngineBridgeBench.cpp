// A project of 10 to 20,000 clips on the main track (the pattern clip, 0.2 s each) opened from its
// file to the first frame in the player, through the program's own path: the project reader, the
// timeline editor's rows (BuildTimeline), the engine bridge's model (LoadAllScenes, then the timing
// once more as the finished load does) and the player's first frame. Goals: 5,000 items in under
// 1 s and 20,000 in under 4 s from the file to the frame. Then the time spent inside PlayMaterial
// and PauseMaterial (the bridge's own work per click; the goal is a constant, not one that grows
// with the items) and the time from the play click to the first new frame. With --reopen it opens
// and closes one project ten times and prints the memory left after each close.
//
// It checks that it measured what it names: the reader and the editor hold every item, the
// bridge made a scene for each, and the first frame shows the clip (its white bar), not a black
// picture. Otherwise it says so and exits with 1.
#include "engine/EngineBridge.h"
#include "project/ProjectFile.h"
#include "project/ProjectReader.h"
#include "project/ProjectTimelineBinding.h"
#include "support/MediaFixtures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackRows.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t kItemLength = 200000; // µs
bool g_failed = false;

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

// The project file of n clips on the main track, one after the other.
QString writeProject(const QString& folder, const QString& clip, int items) {
    pj::ProjectDocument doc;
    pj::ProjectTrack main;
    main.type = pj::kTypeVideo;
    for (int i = 0; i < items; ++i) {
        pj::ProjectItem it;
        it.materialType = pj::kTypeVideo;
        it.media.strPath = clip;
        it.materialPath = clip;
        it.media.nTotalTime = 2000000;
        it.media.nWidth = vetest::PatternClip::kWidth;
        it.media.nHeight = vetest::PatternClip::kHeight;
        it.media.dbAspect = double(it.media.nWidth) / it.media.nHeight;
        it.media.bHasAudioTrack = -1;
        it.video.nFileType = pj::kTypeVideo;
        it.video.strPath = clip;
        it.video.nStartTimeLine = i * kItemLength;
        it.video.nEndTimeLine = it.video.nStartTimeLine + kItemLength;
        it.video.nStartCutTime = 0;
        it.video.nEndCutTime = kItemLength;
        it.video.nTotalTime = it.media.nTotalTime;
        it.displayText = QStringLiteral("clip.mp4");
        main.items.append(it);
    }
    doc.tracks.append(main);
    doc.settings.totalTime = items * kItemLength;
    const QString file = QStringLiteral("%1/project%2.pve").arg(folder).arg(items);
    const pj::PathFolders folders{folder + "/online/", folder + "/program/", folder + "/"};
    if (!pj::WriteProjectFile(doc, file, folders, false).ok)
        return {};
    return file;
}

int itemsOn(const QList<TTimeLineItem*>& rows) {
    int n = 0;
    for (TTimeLineItem* row : rows)
        n += row->lstItem ? int(row->lstItem->size()) : 0;
    return n;
}

void run(int items, const QString& folder, const QString& clip) {
    const QString file = writeProject(folder, clip, items);
    if (file.isEmpty())
        return fail("the project file could not be written", items);

    g_nSeekTime = 0;
    g_nTotalTime = 0;
    g_bIsLoadingProject = 0;
    PlayerWidget player;
    player.resize(320, 240);
    TimelineRows rows(g_ListItem);
    rows.timeRatio = 10.0;
    rows.CreateTimeLineItem();
    tl::TimelineEditor editor(rows);
    eb::EngineBridge bridge;
    TimelineEngine::setInstance(&bridge);
    bridge.MirrorTimeline(&editor);
    bridge.SetPlayerSize(320, 240);

    // As the program opens a project: the file read (on a worker there), the rows built, the
    // engine's model, the timing once more, and the play-head's frame.
    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    pj::LoadEnvironment env;
    env.folders = pj::PathFolders{folder + "/online/", folder + "/program/", QString()};
    const pj::LoadResult loaded = pj::ReadProjectFile(file, env);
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

    std::printf("%5d items  %-28s %8.1f ms\n", items, "read the project file", readMs);
    std::printf("%5d items  %-28s %8.1f ms\n", items, "the editor's rows", rowsMs);
    std::printf("%5d items  %-28s %8.1f ms   %.3f ms an item\n", items, "the engine's model", modelMs,
                modelMs / items);
    std::printf("%5d items  %-28s %8.1f ms%s\n", items, "timing and the first frame", frameMs,
                blackFirst ? "   (a black frame of the same time came first)" : "");
    if (items >= 5000) {
        const double goalMs = items >= 20000 ? 4000 : 1000;
        std::printf("%5d items  %-28s %8.1f ms   (goal under %.0f ms: %s)\n", items,
                    "file to the first frame", totalMs, goalMs,
                    frameMs >= 0 && totalMs < goalMs ? "reached" : "NOT reached");
    } else {
        std::printf("%5d items  %-28s %8.1f ms\n", items, "file to the first frame", totalMs);
    }

    if (loaded.status != pj::LoadStatus::Loaded || made != items || itemsOn(bridge.Rows()) != items)
        fail("the editor does not hold every item of the file", items);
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

    bridge.FreeVirualVideo();
    TimelineEngine::setInstance(nullptr);
    editor.FreeActionSteps();
    rows.FreeTimeLineItem();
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

// Opens the project of n items and closes it again ten times, as a user who goes back to the start
// page between projects, and prints the resident memory after each close: as it is, and once the
// C library has given back what it keeps free (malloc_trim). Memory that stays after the trim is
// held by an owner that outlived its project.
void reopen(int items, const QString& folder, const QString& clip) {
    const QString file = writeProject(folder, clip, items);
    if (file.isEmpty())
        return fail("the project file could not be written", items);
    malloc_trim(0);
    const double fresh = residentMb();
    std::printf("%5d items  opened and closed ten times; resident memory before: %.0f MB\n", items, fresh);
    double last = fresh;
    for (int round = 1; round <= 10; ++round) {
        {
            g_nSeekTime = 0;
            g_nTotalTime = 0;
            PlayerWidget player;
            player.resize(320, 240);
            TimelineRows rows(g_ListItem);
            rows.timeRatio = 10.0;
            rows.CreateTimeLineItem();
            tl::TimelineEditor editor(rows);
            eb::EngineBridge bridge;
            TimelineEngine::setInstance(&bridge);
            bridge.MirrorTimeline(&editor);
            bridge.SetPlayerSize(320, 240);
            pj::LoadEnvironment env;
            env.folders = pj::PathFolders{folder + "/online/", folder + "/program/", QString()};
            const pj::LoadResult loaded = pj::ReadProjectFile(file, env);
            bridge.CreateVirualVideo(&player, 4.0f / 3.0f);
            const int made = pj::BuildTimeline(loaded.doc, editor);
            bridge.LoadAllScenes();
            bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
            bridge.PreviewSeek(0);
            QElapsedTimer since;
            since.start();
            int blackFirst = 0;
            if (made != items || bridge.Handles().Count() < items ||
                waitForClipAt(player, 0, since, blackFirst) < 0)
                fail("an opened project did not hold its items or show the clip", items);
            bridge.FreeVirualVideo();
            TimelineEngine::setInstance(nullptr);
            editor.FreeActionSteps();
            rows.FreeTimeLineItem();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const double closed = residentMb();
        malloc_trim(0);
        last = residentMb();
        std::printf("%5d items  after close %2d: %7.0f MB, after the C library's trim %7.0f MB\n", items,
                    round, closed, last);
    }
    std::printf("%5d items  left after ten projects: %.0f MB over the start\n", items, last - fresh);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vetest::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    if (!vetest::makePatternClip(clip)) {
        std::printf("FAILED: could not make the test clip\n");
        return 1;
    }
    QList<int> counts{10, 100, 1000, 5000, 20000};
    // With counts given, only those (for example 5000 20000); --reopen N opens and closes a project
    // of N items ten times and prints the memory left after each close.
    bool reopening = false;
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i) {
            if (QByteArray(argv[i]) == "--reopen")
                reopening = true;
            else
                counts << std::max(1, std::atoi(argv[i]));
        }
    }
    for (int items : counts) {
        if (reopening)
            reopen(items, QString::fromStdString(dir.path()), QString::fromStdString(clip));
        else
            run(items, QString::fromStdString(dir.path()), QString::fromStdString(clip));
    }
    return g_failed ? 1 : 0;
}
