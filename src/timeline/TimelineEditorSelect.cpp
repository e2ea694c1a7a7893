// Selecting items: one, all of the unlocked rows, or those a band meets.
#include "timeline/EditorItems.h"
#include "timeline/ImageVideo.h"

namespace tl {

QList<TImageVideo*> TimelineEditor::SelectedItems(bool withChildren) const {
    QList<TImageVideo*> out;
    if (m_rows.list())
        for (PTimeLineItem r : *m_rows.list())
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem) {
                    if (withChildren) {
                        if (i->imgTrans() && i->imgTrans()->Selected())
                            out << i->imgTrans();
                        for (TImageVideo* s : i->ListScale)
                            if (s->Selected())
                                out << s;
                    }
                    if (i->Selected())
                        out << i;
                }
    return out;
}

void TimelineEditor::UnSelectedVideoTimeLineItem(TImageVideo* imgIgnore) {
    if (m_rows.list())
        for (PTimeLineItem r : *m_rows.list())
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem) {
                    if (i->imgTrans() && i->imgTrans()->Selected())
                        i->imgTrans()->SetSelected(false);
                    for (TImageVideo* s : i->ListScale)
                        if (s->Selected())
                            s->SetSelected(false);
                    if (i != imgIgnore && i->Selected())
                        i->SetSelected(false);
                }
    if (!imgIgnore)
        g_SelectVideoTimeLineItem = nullptr;
}

void TimelineEditor::SelectedAllVideoTimeLineItem() {
    if (!m_rows.list())
        return;
    for (PTimeLineItem r : *m_rows.list())
        if (!r->bLock && r->lstItem)
            for (TImageVideo* i : *r->lstItem) {
                for (TImageVideo* x : {i->imgTrans(), i})
                    if (x && !x->Selected()) {
                        x->m_bMouseDownForSelect = true; // no edit panel for a select-all
                        x->SetSelected(true);
                        x->m_bMouseDownForSelect = false;
                    }
            }
}

int TimelineEditor::SelectInRect(const QRect& band) {
    int n = 0;
    TImageVideo* first = nullptr;
    if (!m_rows.list())
        return 0;
    for (PTimeLineItem r : *m_rows.list()) {
        if (r->bLock || !r->lstItem)
            continue; // locked rows are skipped by the band
        for (TImageVideo* i : *r->lstItem) {
            const bool in = i->BoundsRect().intersects(band);
            if (in != i->Selected()) {
                i->m_bMouseDownForSelect = true;
                i->SetSelected(in);
                i->m_bMouseDownForSelect = false;
            }
            if (in) {
                ++n;
                if (!first)
                    first = i;
            }
        }
    }
    // The selected item is one the band left selected: an item the band took out of the selection
    // would stay the one the edit commands (crop, mosaic, edit) open while another is highlighted.
    if (!g_SelectVideoTimeLineItem || !g_SelectVideoTimeLineItem->Selected())
        g_SelectVideoTimeLineItem = first;
    return n;
}

} // namespace tl
