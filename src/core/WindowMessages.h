#pragma once
// Window messages between threads and windows. A posted message is a custom QEvent that
// carries the message number and its two parameters; numbers keep their historic values
// (WM_USER = 0x0400) so that every receiver can switch on them.
#include <QEvent>
#include <QObject>
#include <cstdint>

constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_OPENPROJECT = WM_USER + 1000;

class TMessageEvent : public QEvent {
public:
    TMessageEvent(uint32_t msg, intptr_t wParam, intptr_t lParam);
    static QEvent::Type eventType();

    uint32_t msg;
    intptr_t wParam;
    intptr_t lParam;
};

// Queues the message for the receiver's thread; safe from any thread. False when there is no receiver.
bool PostMessage(QObject* receiver, uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);

// The message carried by an event, or nullptr when the event is not a posted message.
const TMessageEvent* AsMessage(const QEvent* event);
