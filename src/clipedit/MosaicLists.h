#pragma once
// The mosaic and logo-removal rectangles of the material change window as two lists of ids with
// one selection between them: at most one rectangle of both lists is selected, and Delete is
// enabled exactly when one is.
#include <QList>

namespace ce {

class MosaicLists {
public:
    enum class List { Mosaic, Delogo };

    const QList<int>& items(List l) const { return l == List::Mosaic ? m_mosaic : m_delogo; }
    // The selected id of a list, -1 when none.
    int selected(List l) const { return l == List::Mosaic ? m_selMosaic : m_selDelogo; }
    bool canDelete() const { return m_selMosaic >= 0 || m_selDelogo >= 0; }

    // Loading stored rectangles: appended without selecting; then finishLoading selects the first
    // logo rectangle, else the first mosaic rectangle.
    int load(List l);
    void finishLoading();
    // A new rectangle is added to its list and becomes the one selection.
    int add(List l);
    // A click on a rectangle selects it and clears the other list's selection.
    void select(List l, int id);
    // Deletes the selected rectangle and selects a neighbour; the deleted id, or -1 when nothing
    // was deleted.
    int deleteSelected();
    void clear();

private:
    QList<int>& list(List l) { return l == List::Mosaic ? m_mosaic : m_delogo; }
    int& sel(List l) { return l == List::Mosaic ? m_selMosaic : m_selDelogo; }
    QList<int> m_mosaic, m_delogo;
    int m_selMosaic = -1, m_selDelogo = -1;
    int m_next = 0;
};

} // namespace ce
