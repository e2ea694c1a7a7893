#pragma once
// Facts about items that the editor's source files share; private to them.
#include "timeline/EditMath.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"

#include <QSet>
#include <QVector>
#include <map>

namespace tl {

inline bool onRowList(PTimeLineItem row, const TImageVideo* item) {
    return row && row->lstItem && row->lstItem->contains(item);
}
// The item is in the list of the row it names.
inline bool onItsRow(const TImageVideo* item) {
    return item && onRowList(item->TimeLineItem(), item);
}
inline int64_t startOf(const TImageVideo* i) {
    return i->VideoItemInfo().nStartTimeLine;
}
inline int64_t endOf(const TImageVideo* i) {
    return i->VideoItemInfo().nEndTimeLine;
}
inline double speedOf(const TImageVideo* i) {
    const double s = i->VideoEditInfo()->fSpeed;
    return s > 0 ? s : 1.0;
}
// Rows whose items follow the main-row clip they start on.
inline bool followsMainClips(int rowType) {
    return rowType == Material_TYPE_TEXT || rowType == Material_TYPE_FILTER ||
           rowType == Material_TYPE_OVERLAY || rowType == Material_TYPE_TEXT_AUDIO;
}
// New timeline times of an item, redrawn.
void setTimes(TImageVideo* item, int64_t start, int64_t end);
// The spans of a row's items, but those ignored.
QVector<Span> spansOf(PTimeLineItem row, const QSet<const TImageVideo*>& ignore);
// The spans of one row by start, for many placements in a row: the rows keep their items apart,
// so a new span is free when it meets neither the span before it nor the one after it.
class RowSpanIndex {
public:
    explicit RowSpanIndex(PTimeLineItem row) : m_row(row) {
        if (row && row->lstItem)
            for (const TImageVideo* i : *row->lstItem)
                m_spans.emplace(startOf(i), endOf(i));
    }
    PTimeLineItem row() const { return m_row; }
    bool isFree(int64_t start, int64_t end) const {
        auto next = m_spans.lower_bound(start);
        if (next != m_spans.end() && next->first < end)
            return false;
        return next == m_spans.begin() || std::prev(next)->second <= start;
    }
    void add(int64_t start, int64_t end) { m_spans.emplace(start, end); }

private:
    PTimeLineItem m_row;
    std::multimap<int64_t, int64_t> m_spans;
};
// Icon of a new item by row type; the cover when it exists.
QString iconFor(int rowType, const TAddVideoInfo& add, bool textOnMain);

} // namespace tl
