// Hints of the timeline's windowless parts: the row header buttons and the items.
#include "timeline/ImageVideo.h"
#include "timeline/TimelineView.h"

#include "core/DpiScale.h"

#include <QScrollBar>

QString TTimelineView::HeaderHintAt(QPoint pos) const {
    // The headers scroll with the rows vertically but stay put sideways, so only y takes a scroll
    // offset.
    const int y = pos.y() + verticalScrollBar()->value();
    const PTimeLineItem row = m_rows.GetTimeLineItemByPt(y);
    if (!row || !row->bHeaderVisible)
        return QString();
    // The header's origin lies one scaled pixel above the row's top: at factor 1 with nTop 100,
    // canvas y 110 becomes local y 11.
    const QPoint local(pos.x(), y - (row->nTop - int(RoundHalfToEven(g_fDPI))));
    const tl::HeaderLayout l = tl::headerLayout(row->nType, row->nHeaderHeight, g_fDPI, QSize(16, 16));
    if (l.icon.contains(local))
        return row->strIconHint;
    if (!l.showHide.isEmpty() && l.showHide.contains(local))
        return row->strShowHint;
    if (!l.mute.isEmpty() && l.mute.contains(local))
        return row->strMuteHint;
    if (l.lock.contains(local))
        return row->strLockHint;
    return QString();
}

QString TTimelineView::ItemHintAt(QPoint pos) const {
    const QPoint canvas(pos.x() + horizontalScrollBar()->value(), pos.y() + verticalScrollBar()->value());
    const PTimeLineItem row = m_rows.GetTimeLineItemByPt(canvas.y());
    if (!row || !row->lstItem)
        return QString();
    // The row was found by height alone; x now picks the item. Where items overlap, the first in
    // list order gives the hint.
    for (const TImageVideo* item : *row->lstItem)
        if (item->BoundsRect().contains(canvas))
            return item->Hint();
    return QString();
}
