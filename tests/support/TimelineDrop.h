#pragma once
// Drag data dropped on the timeline: the enter, move and drop events a real drag delivers (its
// blocking system loop cannot run on the offscreen platform).
#include "timeline/TimelineView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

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

} // namespace vetest
