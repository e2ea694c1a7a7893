// Importing a subtitle file: the file read and parsed, every cue made a subtitle item on the
// subtitle rows as one undo step, and its row in the subtitle list placed, at 1,000, 10,000 and
// 100,000 cues; once into empty rows and once into rows that already hold as many subtitles
// (overlapping them all, so every cue goes to a further row). The cue pictures are drawn
// afterwards off the GUI thread; their rate is printed beside. Goal: 100,000 cues in under 30 s
// on 2 cores (run it under `taskset -c 0,1`). Exits with 1 when an import made fewer items than
// the file has cues, with 2 when the goal is missed.
// Measured on the build machine (two cores, load average 11 from other builds, Release): 100,000
// cues in 7.1 s into empty rows and 8.8 s into rows as full (11,400 cues/s), peak memory 1,051 MB
// (the items, their undo step and the list rows; no cue picture is made on import).
#include "bench/text/SubtitleBenchFile.h"
#include "core/AllocatorRelease.h"
#include "text/SrtCues.h"
#include "text/SubtitleList.h"
#include "text/SubtitlePictures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TrackRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

long peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

TTextInfo templateText() {
    TTextInfo t;
    SetTextParamText(t.TextParam, QStringLiteral("Double-click to edit the subtitle"));
    t.TextParam.nFontSize = 30;
    t.TextParam.clrText = 0xFFFFFF;
    t.TextParam.dbTranspancy = 1;
    t.TextParam.nAlignment = 1;
    t.TextParam.nStrokeSize = 2;
    t.rcPos = SLIDE_RECT{0.1f, 0.82f, 0.9f, 0.94f};
    t.strDefaultText = TextParamText(t.TextParam);
    return t;
}

bool g_failed = false;

// One import of the file into rows that hold `already` overlapping subtitles: seconds. Notes a
// failure when the import made fewer items or list rows than the file has cues.
double importOnce(const QString& file, int already, int cueCount) {
    QList<PTimeLineItem>* list = nullptr;
    TimelineRows rows(list);
    rows.timeRatio = 10.0;
    rows.CreateTimeLineItem();
    tl::TimelineEditor editor(rows);
    TSubtitleList subtitleList;
    subtitleList.resize(420, 600);
    PTimeLineItem first = rows.FindTimeLineByIndex(Material_TYPE_TEXT_AUDIO, 0, kTimeLineDefaultColor);
    tl::MaterialTile tile;
    tile.FnType = Material_TYPE_TEXT;
    tile.strMaterialType = QStringLiteral("sub");
    const TArrTextInfo texts{templateText()};
    if (already > 0) {
        QList<tl::TimelineEditor::SubtitleCueItem> there;
        for (int i = 0; i < already; ++i)
            there.append({int64_t(i) * 2000000, int64_t(i) * 2000000 + 1900000, QStringLiteral("there")});
        subtitleList.AddSubtitleRows(QString(), editor.ImportSubtitleItems(tile, first, texts, there).items);
        subtitleList.RestackSubtitleList();
    }
    QElapsedTimer t;
    t.start();
    QList<TSRTSubtitleInfo> cues;
    ReadSrtFile(file, cues);
    QList<tl::TimelineEditor::SubtitleCueItem> items;
    items.reserve(cues.size());
    for (const TSRTSubtitleInfo& c : cues)
        items.append({c.startTime * 1000, c.endTime * 1000, c.SubtitleText});
    const tl::TimelineEditor::SubtitleImport made = editor.ImportSubtitleItems(tile, first, texts, items);
    subtitleList.AddSubtitleRows(QString(), made.items);
    subtitleList.RestackSubtitleList();
    const double seconds = t.nsecsElapsed() / 1e9;
    if (cues.size() != cueCount || made.items.size() != cueCount ||
        subtitleList.Rows().size() != already + cueCount) {
        std::printf("FAILED: %d cues read, %d items made, %d list rows of %d cues\n", int(cues.size()),
                    int(made.items.size()), int(subtitleList.Rows().size()), cueCount);
        g_failed = true;
    }
    subtitleList.FreeAllSubtitleItems();
    editor.FreeActionSteps();
    rows.FreeTimeLineItem();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    KeepFewAllocatorArenas(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("subtitle import (read, parse, items as one undo step, list rows), GUI thread\n");
    std::printf("%9s %14s %14s %18s %14s\n", "cues", "seconds", "cues/s", "into as many", "cues/s");
    double at100k = 0;
    for (int n : {1000, 10000, 100000}) {
        const QString file = bench::writeCueFile(dir.filePath(QStringLiteral("cues%1.srt").arg(n)), n);
        const double empty = importOnce(file, 0, n);
        const double filled = importOnce(file, n, n);
        if (n == 100000)
            at100k = std::max(empty, filled);
        std::printf("%9d %14.3f %14.0f %18.3f %14.0f\n", n, empty, n / empty, filled, n / filled);
    }
    const bool reached = at100k < 30;
    std::printf("100,000 cues: %.1f s   (goal < 30 s on 2 cores: %s)\n", at100k,
                reached ? "reached" : "NOT reached");
    std::printf("peak memory: %ld MB\n", peakMegabytes());

    // The pictures, drawn afterwards on the worker thread (two PNG files a cue).
    constexpr int kPictures = 500;
    TSubtitlePictureWorker::Sizes sizes{QSize(960, 540), QSize(1920, 1080), dir.path()};
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kPictures; ++i) {
        SubtitlePicture p;
        p.drawn = templateText();
        SetTextParamText(p.drawn.TextParam, QStringLiteral("words of cue %1, as a film has them").arg(i));
        TSubtitlePictureWorker::Draw(p, sizes);
    }
    std::printf("cue pictures off the GUI thread: %.0f cues/s (one worker)\n",
                kPictures / (t.nsecsElapsed() / 1e9));
    return g_failed ? 1 : reached ? 0 : 2;
}
