// Building the engine's model and play and pause of the timeline preview over 10 to 20,000 clips
// on the main track (the pattern clip, 0.2 s each). For each count: the build of the whole model
// with its cost per item (goal: a constant under 0.1 ms an item, so that 5,000 items are playable
// in under 1 s and 20,000 in under 4 s), the time spent inside PlayMaterial and PauseMaterial (the
// bridge's own work per click; the goal is a constant, not one that grows with the items), and the
// time from the play click to the first new frame in the player. Prints figures only.
#include "engine/EngineBridge.h"
#include "support/MediaFixtures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int64_t kItemLength = 200000; // µs

struct Stats {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char* name, int items) {
        std::sort(ms.begin(), ms.end());
        std::printf("%5d items  %-28s median %8.3f ms   worst %8.3f ms   (%zu runs)\n", items, name,
                    ms[ms.size() / 2], ms.back(), ms.size());
    }
};

// Waits for the player's next frame; the time it took, in ms (-1 after 5 s without one).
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

void run(int items, const std::string& clip) {
    QList<PTimeLineItem> rows;
    auto* row = new TTimeLineItem;
    row->nType = Material_TYPE_VIDEO;
    row->bUse = -1;
    row->lstItem = std::make_unique<TOwnedImageVideoList>();
    rows.append(row);
    g_ListItem = &rows;
    g_nSeekTime = 0;

    PlayerWidget player;
    player.resize(320, 240);
    eb::EngineBridge bridge;
    bridge.SetPlayerSize(320, 240);
    bridge.CreateVirualVideo(&player, 4.0f / 3.0f);
    for (int i = 0; i < items; ++i) {
        auto* item = new TImageVideo;
        item->SetMaterialType(Material_TYPE_VIDEO);
        item->SetstrMaterialPath(QString::fromStdString(clip));
        TVideoItem v;
        v.strPath = item->strMaterialPath();
        v.nStartTimeLine = i * kItemLength;
        v.nEndTimeLine = v.nStartTimeLine + kItemLength;
        v.nEndCutTime = kItemLength;
        v.nWidth = 160;
        v.nHeight = 120;
        item->RefreshVideoInfo(v);
        item->SetTimeLineItem(row);
        row->lstItem->append(std::unique_ptr<TImageVideo>(item));
    }
    QElapsedTimer build;
    build.start();
    bridge.InitPlayAllMaterial();
    const double buildMs = build.nsecsElapsed() / 1e6;
    // Playable: the first play after the build shows its first frame.
    bridge.SeekToTime(true, 0);
    bridge.PlayMaterial();
    const double playableMs = waitForFrame(player, build);
    bridge.PauseMaterial(false, true);
    std::printf("%5d items  %-28s %8.1f ms   %.3f ms an item (goal under 0.1 ms: %s)\n", items,
                "build the whole model", buildMs, buildMs / items,
                buildMs / items < 0.1 ? "reached" : "NOT reached");
    if (items >= 5000) {
        const double goalMs = items >= 20000 ? 4000 : 1000;
        std::printf("%5d items  %-28s %8.1f ms   (goal with the project's reading under %.0f ms: %s)\n",
                    items, "build to the first frame", playableMs, goalMs,
                    playableMs >= 0 && playableMs < goalMs ? "this part reached" : "NOT reached");
    }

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
        std::printf("%5d items  no frame arrived after play\n", items);

    bridge.FreeVirualVideo();
    delete row; // and its items
    g_ListItem = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vetest::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    if (!vetest::makePatternClip(clip)) {
        std::printf("could not make the test clip\n");
        return 0;
    }
    for (int items : {10, 100, 1000, 5000, 20000})
        run(items, clip);
    return 0;
}
