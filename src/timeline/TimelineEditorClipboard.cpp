// Copy, cut and paste: a copy keeps the records only; paste builds new items.
#include "core/Log.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/ItemLimit.h"
#include "timeline/TimelineEngine.h"

#include <algorithm>

namespace tl {

void TimelineEditor::CopyItems(const QList<TImageVideo*>& items) {
    m_copied.clear();
    for (TImageVideo* i : items) {
        if (!i || !i->TimeLineItem() || !onRowList(i->TimeLineItem(), i))
            continue;
        Copied c;
        c.rowType = i->TimeLineItem()->nType;
        c.v = i->VideoItemInfo();
        c.add = i->AddVideoInfo;
        c.edit = *i->VideoEditInfo();
        c.texts = i->ArrTextInfo;
        c.rc = i->rcMediaPos();
        c.kind = i->MaterialType();
        c.path = i->strMaterialPath();
        c.type = i->strMaterialType();
        c.display = i->strDisplayText();
        m_copied << c;
    }
    std::sort(m_copied.begin(), m_copied.end(),
              [](const Copied& a, const Copied& b) { return a.v.nStartTimeLine < b.v.nStartTimeLine; });
}

bool TimelineEditor::CutItems(const QList<TImageVideo*>& items) {
    CopyItems(items);
    return DeleteItems(items);
}

int TimelineEditor::PasteItems(int64_t nTime, TImageVideo** last) {
    if (last)
        *last = nullptr;
    if (m_copied.isEmpty() || !m_rows.list())
        return 0;
    // All of the copy or nothing: a paste never stops part way at the item limit.
    if (!RoomForItems(m_rows, int(m_copied.size())))
        return 0;
    // Clips of the main row go in after the clip under the play head; the items of the other
    // rows at the clicked time (the play head without one), keeping their distances from the
    // earliest of them.
    const int64_t at = nTime < 0 ? g_nSeekTime : nTime;
    int64_t base = -1;
    for (const Copied& c : m_copied)
        if (c.rowType != Material_TYPE_VIDEO && (base < 0 || c.v.nStartTimeLine < base))
            base = c.v.nStartTimeLine;
    Transaction txn(*this, ACTION_TYPE_ADD);
    PTimeLineItem main = mainRow();
    if (main && main->lstItem)
        txn.touchMainRow();
    QList<std::pair<TImageVideo*, PTimeLineItem>> made;
    int mainIndex = -1;
    if (main && main->lstItem)
        if (TImageVideo* under = m_rows.FindVideoItemByTime(Material_TYPE_VIDEO, g_nSeekTime))
            mainIndex = main->lstItem->indexOf(under) + 1;
    for (const Copied& c : m_copied) {
        const int64_t d = c.v.nEndTimeLine - c.v.nStartTimeLine;
        int64_t start = c.rowType == Material_TYPE_VIDEO ? 0 : at + (c.v.nStartTimeLine - base);
        PTimeLineItem row = nullptr;
        int index = -1;
        if (c.rowType == Material_TYPE_VIDEO) {
            if (!main || main->bLock)
                continue;
            row = main;
            index = mainIndex < 0 ? -1 : mainIndex++;
        } else {
            // At the clicked time on a free row of the type, else after what lies there.
            row = GetAutoAddToTimeLine(start, d, c.rowType);
            if (!row)
                if (PTimeLineItem first = m_rows.FindTimeLineByType(c.rowType)) {
                    CheckCopyItemTimePos(d, first, start);
                    if (auto s = FreeStartOnRow(first, start, d); s)
                        start = *s, row = first;
                }
            if (!row)
                row = m_rows.AutoAddNewTimeLine(c.rowType);
            if (!row)
                continue;
        }
        auto item = std::make_unique<TImageVideo>();
        item->SetMaterialType(c.kind);
        TVideoItem v = c.v;
        v.nStartTimeLine = start;
        v.nEndTimeLine = start + d;
        item->RefreshVideoInfo(v);
        item->SetVideoEditInfo(&c.edit);
        item->AddVideoInfo = c.add;
        item->ArrTextInfo = c.texts;
        item->SetrcMediaPos(c.rc);
        item->SetstrMaterialPath(c.path);
        item->SetstrMaterialType(c.type);
        item->SetstrDisplayText(c.display);
        item->SetbUse(row->bUse != 0);
        TImageVideo* p = putOnOrDrop(std::move(item), row, index);
        if (!p)
            continue;
        if (const QString icon = iconFor(row->nType, c.add, c.kind == Material_TYPE_TEXT); !icon.isEmpty())
            p->SetIconImage(icon);
        txn.added(p);
        made << std::pair(p, row);
        if (c.rowType == Material_TYPE_VIDEO)
            repackMain();
    }
    if (made.isEmpty()) {
        removeEmptyRows();
        return 0;
    }
    txn.commit();
    finish(nullptr);
    if (last)
        *last = made.last().first;
    return int(made.size());
}

} // namespace tl
