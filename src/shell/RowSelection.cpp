/*
 * Widens a selection to whole rows in two passes: the first collects the rows where an item or its
 * transition is selected, the second selects whatever is still unselected there and counts it.
 */
#include "shell/RowSelection.h"

#include "timeline/ImageVideo.h"

namespace {
bool rowHoldsSelection(const TTimeLineItem& row) {
    if (!row.lstItem)
        return false;
    for (const TImageVideo* i : *row.lstItem)
        if (i->Selected() || (i->imgTrans() && i->imgTrans()->Selected()))
            return true;
    return false;
}
} // namespace

int SelectItemsOnSelectedRows(const QList<PTimeLineItem>* rows) {
    if (!rows)
        return 0;
    // The rows are found first, so that a row is judged by the selection before this call.
    QList<PTimeLineItem> chosen;
    for (PTimeLineItem r : *rows)
        if (r && rowHoldsSelection(*r))
            chosen.append(r);
    int n = 0;
    // Chosen rows have a non-null lstItem, since rowHoldsSelection turns the others down.
    for (PTimeLineItem r : chosen)
        for (TImageVideo* i : *r->lstItem)
            for (TImageVideo* x : {i->imgTrans(), i})
                if (x && !x->Selected()) {
                    // The flag is up only while SetSelected runs.
                    x->m_bMouseDownForSelect = true;
                    x->SetSelected(true);
                    x->m_bMouseDownForSelect = false;
                    ++n;
                }
    return n;
}
