/*
 * Tells whether translucent windows will be blended with what lies behind them. An environment
 * variable can force the answer; otherwise the Qt platform name decides, and on X11 the server is
 * queried on the application's own connection at each call.
 */
#include "widgets/WindowCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#ifdef VT_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

#ifdef VT_HAVE_XCB
// The owner of _NET_WM_CM_S<screen> on the application's X connection; false when there is no
// connection or no owner.
bool x11CompositorRunning() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // A null name makes xcb read DISPLAY: ":0.1" gives screen 1 and so the selection
    // _NET_WM_CM_S1. A name that cannot be parsed falls back to screen 0.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    // A compositing manager owns this selection while it runs, so no owner means no blending.
    const bool owned = owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}
#endif

} // namespace

bool WindowSystemComposites() {
    const QByteArray forced = qgetenv("VT_WINDOW_COMPOSITING");
    // Other values, or none, fall through to detection.
    if (forced == "0" || forced == "1")
        return forced == "1";
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
#ifdef VT_HAVE_XCB
        return x11CompositorRunning();
#else
        // Without xcb the selection cannot be queried, so callers get the opaque answer.
        return false;
#endif
    }
    return platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("windows") ||
           platform == QLatin1String("cocoa") || platform == QLatin1String("offscreen");
}
