/*
 * Carries numbered messages through Qt's event queue under one event type of their own, and picks
 * them out again on arrival.
 */
#include "core/WindowMessages.h"

#include <QCoreApplication>

TMessageEvent::TMessageEvent(uint32_t m, intptr_t w, intptr_t l)
    : QEvent(eventType()), msg(m), wParam(w), lParam(l) {}

QEvent::Type TMessageEvent::eventType() {
    // Registered once, at first use; posting and recognising must compare the same number.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostMessage(QObject* receiver, uint32_t msg, intptr_t wParam, intptr_t lParam) {
    if (!receiver)
        return false;
    // The event queue takes ownership and deletes the event after delivery, so it must come from
    // the heap.
    QCoreApplication::postEvent(receiver, new TMessageEvent(msg, wParam, lParam));
    return true;
}

const TMessageEvent* AsMessage(const QEvent* event) {
    if (!event || event->type() != TMessageEvent::eventType())
        return nullptr;
    return static_cast<const TMessageEvent*>(event);
}
