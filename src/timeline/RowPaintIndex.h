#pragma once
// The items of each row by their place on the canvas, so that a paint visits only what it shows:
// a long project holds tens of thousands of items and a paint shows a few hundred. A row's index
// is kept while its list and its items' bounds stay as they were (OwnedList::stamp,
// TTimeLineItem::nBoundsStamp) and read again otherwise.
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

#include <QList>
#include <unordered_map>
#include <vector>

namespace tl {

class RowPaintIndex {
public:
    // The row's items whose bounds meet the canvas columns left..right, in list order (the order
    // they are painted in).
    void itemsIn(PTimeLineItem row, int left, int right, std::vector<TImageVideo*>& out);
    // Forgets the rows no longer in the list.
    void keepOnly(const QList<PTimeLineItem>& rows);

private:
    struct Row {
        const TOwnedImageVideoList* list = nullptr;
        uint64_t listStamp = 0;
        uint64_t boundsStamp = 0;
        std::vector<std::pair<int, int>> byLeft; // (left, index in the list), by left
        int widest = 0;
    };
    std::unordered_map<PTimeLineItem, Row> m_rows;
};

} // namespace tl
