#pragma once
// What the end-to-end run does with the mouse on the real main window: clicks and drags on the
// timeline's items, clicks on tool-bar buttons and library tiles, the rows looked up by kind.
// Shared by the test and its child process.
#include "media/ImageEx.h"
#include "media/LocalMediaList.h"
#include "support/TimelineDrop.h"
#include "timeline/DropRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <cmath>

namespace e2e {

// The first row of a kind (Material_TYPE_...), or null.
inline PTimeLineItem rowOfType(int type) {
    if (!g_ListItem)
        return nullptr;
    for (PTimeLineItem row : *g_ListItem)
        if (row && row->nType == type)
            return row;
    return nullptr;
}

inline int itemCount(PTimeLineItem row) {
    return row && row->lstItem ? int(row->lstItem->size()) : 0;
}

// The viewport point of a time on the timeline at a height of its canvas.
inline QPoint timeInViewport(TTimelineView* view, int64_t t, int canvasY) {
    const int x = int(std::lround(double(t) / 1000.0 / view->TimeRatio()));
    return QPoint(x - view->horizontalScrollBar()->value(), canvasY - view->verticalScrollBar()->value());
}

using vetest::dropOnTimeline;

// A local file's library tile dragged onto the timeline, with the drag data the library gives it.
inline bool dropTileOnTimeline(TTimelineView* view, TImageEx* tile, QPoint vpPos) {
    tl::MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.FAddVideoInfo = tile->VideoInfo();
    t.FstrDisplayText = QFileInfo(t.FAddVideoInfo.strPath).fileName();
    t.strMaterialPath = t.FAddVideoInfo.strPath;
    QMimeData mime;
    mime.setData(QLatin1String(tl::kMaterialMimeType), tl::encodeMaterialDrag({t}));
    return dropOnTimeline(view, mime, vpPos);
}

inline TImageVideo* itemAt(PTimeLineItem row, int index) {
    return index < itemCount(row) ? row->lstItem->at(index) : nullptr;
}

// A point of an item in the timeline's viewport: fx across its width, in the middle of its height.
inline QPoint itemPoint(TTimelineView* view, const TImageVideo* item, double fx = 0.5) {
    const QPoint canvas(item->Left() + int(item->Width() * fx), item->Top() + item->Height() / 2);
    return canvas - QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
}

// A click on an item selects it, as the user's click does.
inline void clickItem(TTimelineView* view, const TImageVideo* item, double fx = 0.5) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemPoint(view, item, fx));
    QApplication::processEvents();
}

// Drags with the left button from one viewport point to another in small steps.
inline void dragInView(TTimelineView* view, QPoint from, QPoint to) {
    QWidget* vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

// Clicks a widget in its middle (the tool-bar buttons react on release).
inline void clickWidget(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

// The library's tile of a file, or null.
inline TImageEx* tileOf(TLocalMediaList* list, const QString& path) {
    for (TImageEx* tile : list->tiles())
        if (QFileInfo(tile->VideoInfo().strPath) == QFileInfo(path))
            return tile;
    return nullptr;
}

} // namespace e2e
