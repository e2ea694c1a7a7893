#include "widgets/StaleHover.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void DropStaleHover(QWidget* button) {
    if (!button)
        return;
    // Deferred: a maximise or a show moves the button only as its window's geometry settles.
    QTimer::singleShot(0, button, [button] {
        if (button->isVisible() && button->rect().contains(button->mapFromGlobal(QCursor::pos())))
            return;
        if (button->testAttribute(Qt::WA_UnderMouse)) {
            button->setAttribute(Qt::WA_UnderMouse, false);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
        }
        button->update();
    });
}
