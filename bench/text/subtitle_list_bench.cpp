// 2,000 imported cues in the subtitle list: adding the rows, one sorting layout and one paint of
// the visible part. The goal is under 100 ms for the layout. Exits with 1 when the list does not
// hold every cue, with 2 when the layout misses its goal.
#include "text/SrtCues.h"
#include "text/SubtitleList.h"
#include "timeline/ImageVideo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kCues = 2000;
    QString srt;
    for (int i = 0; i < kCues; ++i)
        srt += QStringLiteral("%1\r\n00:%2:%3,000 --> 00:%2:%3,900\r\nwords of cue %1\r\n\r\n")
                   .arg(i + 1)
                   .arg(i / 60 % 60, 2, 10, QChar('0'))
                   .arg(i % 60, 2, 10, QChar('0'));
    QElapsedTimer t;
    t.start();
    const QList<TSRTSubtitleInfo> cues = ParseSrtText(srt);
    std::printf("parse %d cues                %8.2f ms\n", int(cues.size()), t.nsecsElapsed() / 1e6);

    std::vector<std::unique_ptr<TImageVideo>> items;
    std::mt19937 random(7);
    for (const TSRTSubtitleInfo& c : cues) {
        items.push_back(std::make_unique<TImageVideo>());
        TVideoItem v;
        v.nStartTimeLine = c.startTime * 1000 + int64_t(random() % 1000); // shuffled order to sort
        v.nEndTimeLine = c.endTime * 1000;
        items.back()->RefreshVideoInfo(v);
    }
    std::shuffle(items.begin(), items.end(), random);
    TSubtitleList list;
    list.resize(420, 600);
    t.restart();
    for (auto& item : items)
        list.AddSubtitleRow(QString(), item.get());
    std::printf("add %d rows                  %8.2f ms\n", int(items.size()), t.nsecsElapsed() / 1e6);
    t.restart();
    list.ReposSubtitleRows(true, list.Rows().at(kCues / 2));
    const double layoutMs = t.nsecsElapsed() / 1e6;
    const bool reached = layoutMs < 100;
    std::printf("one sorting layout pass       %8.2f ms   (goal < 100 ms: %s)\n", layoutMs,
                reached ? "reached" : "NOT reached");
    QImage canvas(list.size(), QImage::Format_ARGB32);
    t.restart();
    list.render(&canvas);
    std::printf("paint the visible rows        %8.2f ms\n", t.nsecsElapsed() / 1e6);
    const int rows = int(list.Rows().size());
    list.FreeAllSubtitleItems();
    if (cues.size() != kCues || rows != kCues) {
        std::printf("FAILED: %d cues parsed, %d rows listed of %d\n", int(cues.size()), rows, kCues);
        return 1;
    }
    return reached ? 0 : 2;
}
