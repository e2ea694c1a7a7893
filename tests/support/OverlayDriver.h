#pragma once
// What a user does on the player's overlay: a drag with the left button (a press, one move with
// the button held, a release) on the selection frame or its rotate handle. Shared by the window
// suites that place or turn a picture on the player.
#include "player/PlayerUpLayerFrm.h"
#include "player/ShapeEx.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace overlaytest {

// A drag on a widget from one of its points to another (both in its own coordinates).
inline void dragOn(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// The selection frame dragged from its centre by d (overlay pixels).
inline void dragFrame(TfrmPlayerUpLayer* up, QPoint d) {
    QWidget* frame = up->spImage();
    const QPoint centre = frame->rect().center();
    dragOn(frame, centre, centre + d);
}

// The frame's rotate handle dragged from where it stands to a point of the overlay.
inline void dragHandle(TfrmPlayerUpLayer* up, QPoint to) {
    QWidget* hand = up->imgHand();
    dragOn(hand, hand->rect().center(), hand->mapFrom(up, to));
}

} // namespace overlaytest
