// Whole-project changes of the items' records that are no edits: a loaded project's rows put on the
// emptied timeline, and the places every item takes when the project's picture shape changes (the
// undo steps went with the old shape). The engine objects are built by the caller right after.
#include "timeline/EditorItems.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <QHash>

namespace tl {

QList<PTimeLineItem> TimelineEditor::LoadRows(std::vector<LoadedRow> loaded) {
    QList<PTimeLineItem> made;
    QHash<int32_t, int> seen; // rows of each kind so far
    for (LoadedRow& l : loaded) {
        const int index = seen.value(l.type, 0);
        seen.insert(l.type, index + 1);
        PTimeLineItem row = m_rows.GetTimeLineCount(l.type) > index
                                ? m_rows.FindTimeLineByIndex(l.type, index, kTimeLineDefaultColor)
                                : m_rows.AddNewTimeLineItem(l.type, kTimeLineDefaultColor);
        if (!row)
            continue;
        row->bUse = l.used ? kTrue : 0;
        row->bLock = l.locked ? kTrue : 0;
        row->bMute = l.muted ? kTrue : 0;
        for (std::unique_ptr<TImageVideo>& owned : l.items) {
            TImageVideo* item = owned.get();
            if (!item)
                continue;
            item->SetTimeLineItem(row);
            item->SetTimeLineType(row->nType);
            item->SetTimeRatio(m_pTimeRatio);
            if (TImageVideo* trans = item->imgTrans()) {
                trans->SetTimeLineItem(row);
                trans->SetTimeRatio(m_pTimeRatio);
            }
            for (TImageVideo* zoom : item->ListScale)
                zoom->SetTimeLineItem(row);
            item->SetbUse(l.used); // a hidden row's items are painted hidden
            // A picture the file gives no rectangle (a file other programs or older versions
            // wrote, which leave out what equals the reader's default) is drawn at its row's own
            // place: it holds that place, so the panel's scale, its position and the player's
            // frame start from where the player shows it, not from an empty rectangle.
            if (IsSlideRectEmpty(item->rcMediaPos()) &&
                (row->nType == Material_TYPE_VIDEO || row->nType == Material_TYPE_PICTUREINVIDEO ||
                 row->nType == Material_TYPE_ANIMATION))
                placeOnRow(item, row->nType);
            row->items().append(std::move(owned));
        }
        if (!made.contains(row))
            made.append(row);
    }
    // New rows were put where their kind goes; the rows stand in the order the project gives,
    // which is the order the user left them in.
    standInOrder(made);
    m_rows.ReposeTimeLineItem();
    // The project's cover is the first main clip's first frame, however the project came: that
    // clip asks for it now. The others ask when they are painted, so a project of thousands of
    // clips queues no picture for clips nobody sees.
    for (const PTimeLineItem& row : made)
        if (row->nType == Material_TYPE_VIDEO) {
            if (!row->items().isEmpty() && row->items().first())
                row->items().first()->ReGetPreviewImg(false);
            break;
        }
    settleUndoCellsWhenIdle(); // the first edit of a long project finds its undo room ready
    return made;
}

void TimelineEditor::standInOrder(const QList<PTimeLineItem>& order) {
    QList<PTimeLineItem>* list = m_rows.list();
    if (!list || order.size() < 2)
        return;
    // The places the rows hold now are taken by them in the given order; every other row (the
    // spacers) stays where it is.
    int next = 0;
    for (PTimeLineItem& place : *list)
        if (order.contains(place))
            place = order[next++];
    for (int type : g_arrTimeLineSequence)
        if (isRowType(type))
            m_rows.RefreshTimeLineIndex(type);
    m_rows.InputBlankTimeLineItem();
    m_rows.InputDOwnBlankTimeLineItem();
}

bool TimelineEditor::PlaceForNewShape(TImageVideo* item, const SLIDE_RECT* rect, const TArrTextInfo* texts) {
    if (!onItsRow(item))
        return false;
    if (rect)
        item->SetrcMediaPos(*rect);
    if (texts)
        item->ArrTextInfo = *texts;
    item->ReDraw();
    return true;
}

} // namespace tl
