#pragma once
// popProjectAspect: the pop-up of aspect modes under the player. Every item is drawn by
// hand (icon of the mode's shape, caption, a blue background for the current mode and a
// lighter one under the pointer); the original mode is offered only when the timeline
// holds an item.
#include <QMenu>
#include <QPixmap>

class TAspectPopup : public QMenu {
    Q_OBJECT
public:
    explicit TAspectPopup(QWidget* parent = nullptr);

    // popProjectAspectPopup: check marks and visibility before the pop-up opens.
    void Prepare(int32_t nCurrentAspect, bool bHasItems);
    // The item of a mode (tests, the main window's hover look).
    QAction* ItemOf(int32_t nAspect) const;
    // The mode's icon: the skin picture, or its shape drawn when the skin has none.
    static QPixmap AspectIcon(int32_t nAspect, int height);

signals:
    // popProjectAspect_169Click: an item was chosen.
    void aspectChosen(int32_t nAspect);
};
