#pragma once
// The player's shown frame in window tests: the mean colour difference of two frames, the frame
// once it has stopped changing, and the index an index clip's frame shows.
#include "support/MediaFixtures.h"
#include "videoengine/preview/Player.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <cstdlib>

namespace vetest {

// Mean difference of two frames over their colours, every third pixel (255 at most; 255 when
// either is missing or the sizes differ).
inline double frameDifference(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 255;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); y += 3)
        for (int x = 0; x < a.width(); x += 3, ++n) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q))) /
                   3.0;
        }
    return n ? sum / n : 255;
}

// Share of the pixels (every third) whose colour differs at all between two frames (1 when either
// is missing or the sizes differ).
inline double changedShare(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 1;
    int changed = 0, n = 0;
    for (int y = 0; y < a.height(); y += 3)
        for (int x = 0; x < a.width(); x += 3, ++n)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return n ? double(changed) / n : 1;
}

// The player's frame once two looks in a row agree (null when it never settles within timeoutMs).
inline QImage settledPlayerFrame(const PlayerWidget* player, int timeoutMs = 5000) {
    QImage last;
    const bool settled = QTest::qWaitFor(
        [&] {
            const QImage f = player->frame();
            const bool same = !f.isNull() && !last.isNull() && frameDifference(f, last) < 0.5;
            last = f;
            return same;
        },
        timeoutMs);
    return settled ? last : QImage();
}

// The player's frame once the engine's player behind it is idle (ve::Player::idle: nothing asked
// for is still on its way) and that frame's signal has reached this thread; null when the player is
// still busy after timeoutMs. Unlike settledPlayerFrame, a frame asked for before a step cannot
// pass for the step's own when it comes late on a loaded machine.
inline QImage idlePlayerFrame(const PlayerWidget* player, const ve::Player& engine, int timeoutMs = 10000) {
    if (!QTest::qWaitFor([&] { return engine.idle(); }, timeoutMs))
        return {};
    QCoreApplication::processEvents(); // the widget's queued repaint and framePresented
    return player->frame();
}

// The index shown by an index clip (2:1) that fills the frame's width, letterboxed in the middle of
// the player's frame; -1 without a frame or when no index can be read.
inline int shownFrameIndex(const QImage& frame) {
    if (frame.isNull())
        return -1;
    const int h = frame.width() / 2;
    const QImage pic =
        frame.copy(0, (frame.height() - h) / 2, frame.width(), h).convertToFormat(QImage::Format_ARGB32);
    return readFrameIndex(pic.constBits(), pic.width(), pic.height(), int(pic.bytesPerLine()));
}

} // namespace vetest
