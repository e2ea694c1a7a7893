// The player widget takes frames from a foreign thread and paints them fitted on black.
#include "videoengine/widget/PlayerWidget.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace PlayerWidgetTest_cpp {

namespace {

int argc = 1;
char name[] = "test";
char* argv[] = {name, nullptr};

// Made once and left to the end of the process, as the other widget tests do.
void app() {
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

TEST(PlayerWidgetTest, PaintsFramesFromAnotherThreadFittedOnBlack) {
    app();
    PlayerWidget widget;
    widget.resize(200, 100);
    widget.show();
    int32_t w = 0, h = 0;
    widget.preferredSize(w, h);
    EXPECT_EQ(w, qRound(200 * widget.devicePixelRatioF()));
    EXPECT_EQ(h, qRound(100 * widget.devicePixelRatioF()));

    QSignalSpy spy(&widget, &PlayerWidget::framePresented);
    // A red 4:3 frame (premultiplied BGRA) from an engine-like thread.
    std::vector<uint8_t> red(40 * 30 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 0;
        red[i + 1] = 0;
        red[i + 2] = 255;
        red[i + 3] = 255;
    }
    std::thread([&] { widget.presentFrame(red.data(), 40, 30, 40 * 4, 123456); }).join();
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy.first().first().toLongLong(), 123456);
    EXPECT_EQ(widget.frameTime(), 123456);

    const QImage shot = widget.grab().toImage();
    const qreal r = shot.width() / 200.0;
    // 4:3 at full height is about 133 px wide, centred: black bars left and right.
    EXPECT_EQ(shot.pixelColor(qRound(100 * r), qRound(50 * r)), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(qRound(10 * r), qRound(50 * r)), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(qRound(190 * r), qRound(50 * r)), QColor(Qt::black));
}

} // namespace

} // namespace PlayerWidgetTest_cpp
