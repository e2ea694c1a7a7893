#pragma once
// Drag data dropped on the timeline: the enter, move and drop events a real drag delivers (its
// blocking system loop cannot run on the offscreen platform); and a mouse drag on its rows.
#include "timeline/TimelineView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

namespace vetest {

// At a point of the timeline's viewport; true when the timeline took the drop.
inline bool dropOnTimeline(TTimelineView* view, const QMimeData& mime, QPoint vpPos) {
    QWidget* vp = view->viewport();
    QDragEnterEvent enter(vpPos, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(vpPos, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(vpPos, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &drop);
    QApplication::processEvents();
    return drop.isAccepted();
}

// A press at from, eight moves with the button held and a release at to, as a hand drags
// (points of the timeline's viewport).
inline void dragOnTimeline(TTimelineView* view, QPoint from, QPoint to) {
    QWidget* vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = from + (to - from) * i / 8;
        QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

} // namespace vetest
