/*
 * Walks the rows once and gathers each broken rule as a line of text, neither changing the model
 * nor stopping at the first fault. A row is checked for its place among the types, then item by
 * item together with the transition and scale items hanging on it, and last for how its items lie
 * in time. The set of serials and the highest rank carry over from row to row, which is how
 * duplicates and misplaced rows show up.
 */
#include "timeline/ModelCheck.h"

#include "timeline/ImageVideo.h"

#include <QSet>
#include <algorithm>
#include <iterator>

namespace tl {

// No list at all counts as consistent. A row may lack its item list, but the rows and items
// themselves must not be null.
QStringList CheckTimelineModel(const QList<PTimeLineItem>* rows) {
    QStringList faults;
    if (!rows)
        return faults;
    auto fault = [&](const QString& s) { faults << s; };
    QSet<uint64_t> seen;
    // Clips, transitions and scale items share one set of serials, so an item used in two roles is
    // caught too. The text names the second place it was met.
    auto once = [&](const TImageVideo* item, const QString& where) {
        if (seen.contains(item->Serial()))
            fault(where + QStringLiteral(": item %1 is on the timeline twice").arg(item->Serial()));
        seen.insert(item->Serial());
    };
    // Rows of one type together, types in the fixed order.
    const int* seq = g_arrTimeLineSequence;
    const int n = int(std::size(g_arrTimeLineSequence));
    int lastRank = -1;
    int mainRows = 0;
    for (int r = 0; r < rows->size(); ++r) {
        const TTimeLineItem* row = rows->at(r);
        // The rank is the type's position in the fixed sequence; a type not found there gets n.
        const int rank = int(std::find(seq, seq + n, row->nType) - seq);
        if (rank >= n)
            fault(QStringLiteral("row %1: unknown type %2").arg(r).arg(row->nType));
        else if (rank < lastRank)
            fault(QStringLiteral("row %1: type %2 out of order").arg(r).arg(row->nType));
        // Keeps the highest rank so far, not the previous one: with ranks 0, 3, 1, 2 both the 1
        // and the 2 are reported.
        lastRank = std::max(lastRank, rank);
        if (row->nType == Material_TYPE_VIDEO)
            ++mainRows;
        if (!row->lstItem)
            continue;
        const QString where = QStringLiteral("row %1 (type %2)").arg(r).arg(row->nType);
        // A copy, so that the sort further down leaves the row's own order alone.
        QVector<const TImageVideo*> items(row->lstItem->begin(), row->lstItem->end());
        for (const TImageVideo* item : items) {
            once(item, where);
            if (item->TimeLineItem() != row)
                fault(where + QStringLiteral(": item %1 names another row").arg(item->Serial()));
            const TVideoItem& v = item->VideoItemInfo();
            // An item of zero length is a fault as well.
            if (v.nStartTimeLine < 0 || v.nEndTimeLine <= v.nStartTimeLine)
                fault(where + QStringLiteral(": item %1 has times %2..%3")
                                  .arg(item->Serial())
                                  .arg(v.nStartTimeLine)
                                  .arg(v.nEndTimeLine));
            if (TImageVideo* t = item->imgTrans()) {
                once(t, where);
                if (t->imgTransParent() != item)
                    fault(where +
                          QStringLiteral(": transition of %1 names another clip").arg(item->Serial()));
                if (row->nType != Material_TYPE_VIDEO && row->nType != Material_TYPE_PICTUREINVIDEO)
                    fault(where + QStringLiteral(": transition on a row without clips"));
                // Last means last in list order. The final clip may hold on to a transition as
                // long as it is hidden.
                if (row->lstItem->last() == item && row->nType == Material_TYPE_VIDEO && t->Visible())
                    fault(where + QStringLiteral(": transition shown after the last clip"));
                if (t->Duration() <= 0)
                    fault(where + QStringLiteral(": transition of %1 has no length").arg(item->Serial()));
            }
            for (TImageVideo* s : item->ListScale) {
                once(s, where);
                if (s->Duration() <= 0)
                    fault(where + QStringLiteral(": zoom item of %1 has no length").arg(item->Serial()));
                if (s->imgScaleParent() != item)
                    fault(where +
                          QStringLiteral(": scale item of %1 names another clip").arg(item->Serial()));
            }
        }
        if (row->nType == Material_TYPE_VIDEO) {
            // The end expected of one item is the start required of the next, so gaps and overlaps
            // both show. After 0..100, an item at 150..200 is reported with 100 expected; the next
            // is measured from 200, so one gap does not spoil the rest of the row.
            int64_t at = 0;
            for (const TImageVideo* item : items) {
                if (item->VideoItemInfo().nStartTimeLine != at)
                    fault(where + QStringLiteral(": main row not packed at item %1 (%2, expected %3)")
                                      .arg(item->Serial())
                                      .arg(item->VideoItemInfo().nStartTimeLine)
                                      .arg(at));
                at = item->VideoItemInfo().nEndTimeLine;
            }
        } else {
            // Other rows may have gaps and any list order. Once sorted by start, comparing
            // neighbours is enough to notice an overlap among items of positive length, though not
            // every overlapping pair gets its own line. An item starting exactly where the one
            // before ends is fine.
            std::sort(items.begin(), items.end(), [](const TImageVideo* a, const TImageVideo* b) {
                return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
            });
            for (int i = 1; i < items.size(); ++i)
                if (items[i]->VideoItemInfo().nStartTimeLine < items[i - 1]->VideoItemInfo().nEndTimeLine)
                    fault(where + QStringLiteral(": items %1 and %2 overlap")
                                      .arg(items[i - 1]->Serial())
                                      .arg(items[i]->Serial()));
        }
    }
    // A timeline with no main row passes.
    if (mainRows > 1)
        fault(QStringLiteral("%1 main rows").arg(mainRows));
    return faults;
}

} // namespace tl
