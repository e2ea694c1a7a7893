/*
 * Talks to the X server over Qt's own xcb connection to list windows with their titles and sizes,
 * check that one still exists and ask it to close. The public functions start from
 * x11Connection(), and a null result makes them answer "nothing" without sending a request.
 * Listing takes window ids from candidateWindows(), then asks for each one's geometry and title.
 * Every query waits for its reply, so each costs a round trip to the server. PickWindowByTitle()
 * works on the finished list alone and needs no session.
 */
#include "widgets/ForeignWindows.h"

#include <QGuiApplication>

#ifdef VT_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace {

#ifdef VT_HAVE_XCB
// xcb hands out replies allocated with malloc, so they must go back through free(), not delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Errors of our requests are taken here, not left for Qt's event reader to report: a window that
// has just gone away is an expected answer.
struct ErrorSink {
    // Stays null unless the request fails; free() accepts null.
    xcb_generic_error_t* error = nullptr;
    ~ErrorSink() { std::free(error); }
    // Overloaded so that a temporary can be passed as &ErrorSink{}: it lives until the end of the
    // full expression, so xcb writes the error into it and the destructor then frees it.
    xcb_generic_error_t** operator&() { return &error; }
};

// The connection belongs to Qt and must not be closed here. Null on any platform plugin but xcb.
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Takes the first screen's root; rem is 0 when the setup lists no screen.
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// With onlyIfExists a name nobody has interned yet gives XCB_ATOM_NONE, which property() answers
// with empty bytes.
xcb_atom_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists = true) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists, uint16_t(strlen(name)), name), &ErrorSink{}));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property's bytes (at most 64 KiB: a title or a client list never needs more).
QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    if (name == XCB_ATOM_NONE)
        return QByteArray();
    // The length counts 4-byte units: 16384 x 4 = 65536 bytes. A property stored under another
    // type than the one asked for comes back with no value, hence also as empty bytes.
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, false, w, name, type, 0, 16384), &ErrorSink{}));
    if (!r || r->type == XCB_ATOM_NONE)
        return QByteArray();
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

QString titleOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmName, xcb_atom_t utf8) {
    if (netWmName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE) {
        const QByteArray name = property(c, w, netWmName, utf8);
        if (!name.isEmpty())
            return QString::fromUtf8(name);
    }
    // Reached when the UTF-8 title is absent or empty. STRING properties are Latin-1 by X
    // convention.
    return QString::fromLatin1(property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

QList<xcb_window_t> candidateWindows(xcb_connection_t* c, xcb_window_t root) {
    QList<xcb_window_t> out;
    const QByteArray list = property(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!list.isEmpty()) {
        const auto* ids = reinterpret_cast<const xcb_window_t*>(list.constData());
        // Ids are 4 bytes each, so 12 bytes give 3 windows; the division drops an incomplete tail.
        for (qsizetype i = 0; i < list.size() / qsizetype(sizeof(xcb_window_t)); ++i)
            out.append(ids[i]);
        return out;
    }
    // No window manager: the programs' windows are the root's own children.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), &ErrorSink{}));
    if (!tree)
        return out;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), &ErrorSink{}));
        // Override-redirect windows are those a window manager leaves alone, such as menus and
        // tooltips. A null reply means the window vanished after the tree was read.
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect)
            out.append(children[i]);
    }
    return out;
}
#endif

} // namespace

bool CanEmbedForeignWindows() {
#ifdef VT_HAVE_XCB
    return x11Connection() != nullptr;
#else
    return false;
#endif
}

QList<TForeignWindow> ListTopLevelWindows() {
    QList<TForeignWindow> out;
#ifdef VT_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    const xcb_window_t root = c ? rootWindow(c) : xcb_window_t(XCB_WINDOW_NONE);
    if (root == XCB_WINDOW_NONE)
        return out;
    // Looked up once for the whole list rather than once per window.
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
    for (xcb_window_t w : candidateWindows(c, root)) {
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), &ErrorSink{}));
        if (!g)
            continue; // gone meanwhile
        out.append({quintptr(w), titleOf(c, w, netWmName, utf8), QSize(g->width, g->height)});
    }
#endif
    return out;
}

TForeignWindow PickWindowByTitle(const QList<TForeignWindow>& windows, const QStringList& titles) {
    // Titles form the outer loop so that their order wins over the windows' order: for titles A, B
    // and windows listed B, A the result is A. Empty titles are skipped because they would match
    // any untitled window.
    for (const QString& title : titles) {
        if (title.isEmpty())
            continue;
        for (const TForeignWindow& w : windows)
            if (w.id != 0 && w.title == title)
                return w;
    }
    return TForeignWindow{};
}

bool ForeignWindowExists(quintptr id) {
#ifdef VT_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c || id == 0)
        return false;
    // The server answers with an error instead of attributes for an unknown id, which leaves the
    // reply null.
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(id)), &ErrorSink{}));
    return a != nullptr;
#else
    Q_UNUSED(id);
    return false;
#endif
}

void AskForeignWindowToClose(quintptr id) {
#ifdef VT_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c || !ForeignWindowExists(id))
        return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(id);
    // Both atoms are created if missing, since a message carrying XCB_ATOM_NONE would mean nothing
    // to the receiver.
    e.type = atom(c, "WM_PROTOCOLS", false);
    e.data.data32[0] = atom(c, "WM_DELETE_WINDOW", false);
    e.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask delivers the event to the client that created the window. It is only a
    // request, which the program may answer with a question or ignore.
    xcb_send_event(c, false, xcb_window_t(id), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    // xcb buffers requests; without the flush the message could wait until something else is sent.
    xcb_flush(c);
#else
    Q_UNUSED(id);
#endif
}
