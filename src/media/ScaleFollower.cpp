/*
 * Runs a handler when the dialog's screen or its DPI changes; a property on the dialog keeps a
 * second call from connecting again.
 */
#include "media/ScaleFollower.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace md {

void FollowScaleChanges(QWidget* dialog, std::function<void()> onScaleChanged) {
    QWindow* window = dialog ? dialog->windowHandle() : nullptr;
    if (!window || dialog->property("vtFollowsScale").toBool())
        return;
    dialog->setProperty("vtFollowsScale", true);
    QPointer<QWidget> guard(dialog);
    auto queue = [guard, onScaleChanged] {
        QTimer::singleShot(0, guard, [guard, onScaleChanged] {
            if (guard)
                onScaleChanged();
        });
    };
    // Copies of watchScreen share this one connection handle, so a move to another screen
    // disconnects the previous screen's DPI signal, which would otherwise still call the handler.
    // On the first call the handle is empty and the disconnect does nothing.
    auto watch = std::make_shared<QMetaObject::Connection>();
    auto watchScreen = [dialog, watch, queue](QScreen* screen) {
        QObject::disconnect(*watch);
        if (screen)
            *watch =
                QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, dialog, [queue] { queue(); });
    };
    watchScreen(window->screen());
    QObject::connect(window, &QWindow::screenChanged, dialog, [watchScreen, queue](QScreen* screen) {
        watchScreen(screen);
        queue();
    });
}

} // namespace md
