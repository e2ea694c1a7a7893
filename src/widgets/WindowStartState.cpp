/*
 * Changes the initial state in a window's WM_HINTS from iconic to normal, through Qt's own X
 * connection, and writes only when that state is set; a build without VT_HAVE_XCB does nothing.
 */
#include "widgets/WindowStartState.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef VT_HAVE_XCB
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

void AskToStartNormal(QWidget* w) {
#ifdef VT_HAVE_XCB
    // winId() would create a native window where none exists yet, so such a widget is left alone.
    if (!w || !w->testAttribute(Qt::WA_WState_Created))
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // WM_HINTS (ICCCM 4.1.2.4): nine 32-bit fields, the flags first, the initial state third.
    constexpr quint32 kStateHint = 1u << 1;
    constexpr quint32 kNormalState = 1, kIconicState = 3;
    const auto window = xcb_window_t(w->winId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
        nullptr);
    if (!reply)
        return;
    if (reply->format == 32 && xcb_get_property_value_length(reply) == 9 * 4) {
        quint32 hints[9];
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
        std::copy(v, v + 9, hints);
        if ((hints[0] & kStateHint) && hints[2] == kIconicState) {
            hints[2] = kNormalState;
            // Replacing swaps the whole property, so all nine fields go back, the other eight just
            // as they were read.
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                                XCB_ATOM_WM_HINTS, 32, 9, hints);
            // xcb only queues the change and no reply is awaited here, so the flush sends it.
            xcb_flush(connection);
        }
    }
    std::free(reply);
#else
    (void)w;
#endif
}
