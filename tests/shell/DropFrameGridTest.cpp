// A sticker dragged from the library onto the timeline starts and ends on the project's frame
// grid, wherever the pointer lets it go: dropped with its end at the video's end it ends with the
// video, and the export has the video's frames, not one more (a black one but for the sticker).
#include "EditingWindow.h"
#include "ExportDialogDriver.h"
#include "core/OutputGlobals.h"
#include "timeline/TimeScale.h"

#include <QDir>
#include <QProcess>

namespace DropFrameGridTest_cpp {

using namespace editing;

namespace {

struct DropFrameGrid : EditingWindow {};

// The pictures of a file's video stream, counted by ffprobe.
int probedFrames(const QString& file) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                 "stream=nb_read_frames", "-of", "csv=p=0", file});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    const int frames = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? frames : -1;
}

} // namespace

TEST_F(DropFrameGrid, AStickerDroppedAnywhereStartsAndEndsOnAFrame) {
    MessageBoxAnswerer messages;
    ASSERT_EQ(g_VideoParam.fFps, 25.0f);
    constexpr int64_t kFrame = S / 25;
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, true, false))); // 50 frames
    tl::MaterialTile sticker = fileTile(media().picture, S, false, true);
    sticker.FnType = Material_TYPE_ANIMATION;
    const PTimeLineItem main = rowOf(Material_TYPE_VIDEO);
    ASSERT_NE(main, nullptr);
    // Zoomed in until a frame is a few pixels wide, so that drops away from the clip's edges and
    // the play head are not snapped to them.
    view->tbTimeZoomChange(tl::kZoomMin); // the zoom slider at one end, then the other
    const double atMin = view->TimeRatio();
    view->tbTimeZoomChange(tl::kZoomMax);
    if (atMin < view->TimeRatio())
        view->tbTimeZoomChange(tl::kZoomMin);
    ASSERT_LT(view->TimeRatio() * 1000.0 * 8, 4.0 * kFrame) << "ms per pixel " << view->TimeRatio();
    // Pointer places a pixel apart around 0.5 s and around where the sticker's end meets the
    // video's (which the drag snaps it to): a pixel stands for some milliseconds, not a frame.
    int checked = 0;
    for (const int64_t t : {S / 2 + 7 * kFrame / 3, S})
        for (const int dx : {-2, -1, 0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << t << " µs " << dx << " px");
            const PTimeLineItem last = g_ListItem->last();
            ASSERT_TRUE(dropTile(sticker, at(t, last) + QPoint(dx, last->nHeight)));
            const QList<TImageVideo*> items = itemsOf(Material_TYPE_ANIMATION);
            ASSERT_EQ(items.size(), 1);
            const TVideoItem& v = items.first()->VideoItemInfo();
            EXPECT_EQ(v.nStartTimeLine % kFrame, 0) << v.nStartTimeLine;
            EXPECT_EQ(v.nEndTimeLine % kFrame, 0) << v.nEndTimeLine;
            EXPECT_EQ(v.nEndTimeLine - v.nStartTimeLine, S) << "whole frames of its length";
            ASSERT_TRUE(editor().btnRebackClick());
            ASSERT_TRUE(itemsOf(Material_TYPE_ANIMATION).isEmpty());
            ++checked;
        }
    EXPECT_EQ(checked, 12);

    // Dragged along its row by a few pixels, it moves by whole frames.
    {
        const PTimeLineItem last = g_ListItem->last();
        ASSERT_TRUE(dropTile(sticker, at(S / 2, last) + QPoint(0, last->nHeight)));
        ASSERT_EQ(itemsOf(Material_TYPE_ANIMATION).size(), 1);
        TImageVideo* item = itemsOf(Material_TYPE_ANIMATION).first();
        const int64_t before = item->VideoItemInfo().nStartTimeLine;
        const QPoint grab = at(before + S / 2, item->TimeLineItem());
        vetest::dragOnTimeline(view, grab, grab + QPoint(23, 0));
        const TVideoItem& v = item->VideoItemInfo();
        EXPECT_GT(v.nStartTimeLine, before);
        EXPECT_EQ(v.nStartTimeLine % kFrame, 0) << v.nStartTimeLine;
        EXPECT_EQ(v.nEndTimeLine % kFrame, 0) << v.nEndTimeLine;
        while (!itemsOf(Material_TYPE_ANIMATION).isEmpty())
            ASSERT_TRUE(editor().btnRebackClick());
    }

    // Its end dragged onto the video's end: it ends there, and the export has 50 frames.
    const PTimeLineItem last = g_ListItem->last();
    ASSERT_TRUE(dropTile(sticker, at(S, last) + QPoint(1, last->nHeight)));
    ASSERT_EQ(itemsOf(Material_TYPE_ANIMATION).size(), 1);
    EXPECT_EQ(itemsOf(Material_TYPE_ANIMATION).first()->VideoItemInfo().nEndTimeLine, 2 * S);
    const QString folder = folders.path() + "/Exports/";
    QDir().mkpath(folder);
    QString message;
    ASSERT_EQ(ExportFromWindow(w, folder, QStringLiteral("grid"), QSize(160, 120), &message), 1)
        << message.toStdString() << messages.texts.join(" | ").toStdString();
    EXPECT_EQ(probedFrames(folder + "grid.mp4"), 50);
}

} // namespace DropFrameGridTest_cpp
