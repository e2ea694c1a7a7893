/*
 * Hands out ids from one counter shared by both lists, so no id occurs in both, and moves the
 * single selection as ids are added, picked or deleted.
 */
#include "clipedit/MosaicLists.h"

namespace ce {

int MosaicLists::load(List l) {
    list(l).append(m_next);
    return m_next++;
}

void MosaicLists::finishLoading() {
    m_selMosaic = m_mosaic.isEmpty() ? -1 : m_mosaic.first();
    m_selDelogo = -1;
    if (!m_delogo.isEmpty()) {
        m_selDelogo = m_delogo.first();
        m_selMosaic = -1;
    }
}

int MosaicLists::add(List l) {
    const int id = load(l);
    select(l, id);
    return id;
}

void MosaicLists::select(List l, int id) {
    // An id absent from this list leaves both selections as they were.
    if (!list(l).contains(id))
        return;
    sel(l) = id;
    sel(l == List::Mosaic ? List::Delogo : List::Mosaic) = -1;
}

int MosaicLists::deleteSelected() {
    int deleted = -1;
    if (m_selMosaic >= 0) {
        if (!m_mosaic.removeOne(m_selMosaic))
            return -1;
        deleted = m_selMosaic;
        // The newest remaining id is taken, not the adjacent one: deleting 1 from 0, 1, 2 selects
        // 2.
        m_selMosaic = m_mosaic.isEmpty() ? -1 : m_mosaic.last();
    } else if (m_selDelogo >= 0) {
        if (!m_delogo.removeOne(m_selDelogo))
            return -1;
        deleted = m_selDelogo;
        m_selDelogo = -1;
        if (m_delogo.isEmpty()) {
            if (!m_mosaic.isEmpty())
                m_selMosaic = m_mosaic.last();
        } else {
            m_selDelogo = m_delogo.last();
        }
    }
    // Reached after the last mosaic goes, or when nothing was selected: then an id becomes
    // selected though -1 is returned.
    if (m_selMosaic < 0 && m_selDelogo < 0) {
        if (!m_mosaic.isEmpty())
            m_selMosaic = m_mosaic.last();
        else if (!m_delogo.isEmpty())
            m_selDelogo = m_delogo.last();
    }
    return deleted;
}

void MosaicLists::clear() {
    m_mosaic.clear();
    m_delogo.clear();
    // m_next keeps counting, so ids from before the clear are not reused.
    m_selMosaic = m_selDelogo = -1;
}

} // namespace ce
