#include "widgets/WindowPlacement.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#ifdef VT_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace wp {

namespace {

#ifdef VT_HAVE_XCB
// Where the X server has the top-left corner of the native window id, in root coordinates; false
// without an X connection or when the server does not answer. A window manager that places a
// window itself, without the position hint, need not tell the client where (openbox does not when
// it maps a new window): Qt then goes on believing the window stands at (0, 0).
bool x11RootPosition(WId id, QPoint& at) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !id)
        return false;
    const auto window = xcb_window_t(id);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_translate_coordinates_reply_t* moved = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!moved)
        return false;
    at = QPoint(moved->dst_x, moved->dst_y);
    std::free(moved);
    return true;
}
#endif

// The top-left corner of the client area of the window top on the screen: for a shown window the
// window system's own answer where it has one, otherwise what Qt knows (a hidden window stands
// where Qt will ask for it when it is shown).
QPoint clientTopLeft(const QWidget* top) {
#ifdef VT_HAVE_XCB
    const QWindow* handle = top->windowHandle();
    if (top->isVisible() && handle && handle->handle() &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        QPoint native;
        if (x11RootPosition(handle->winId(), native)) {
            const qreal ratio = handle->devicePixelRatio();
            return ratio > 0 ? QPoint(qRound(native.x() / ratio), qRound(native.y() / ratio)) : native;
        }
    }
#endif
    return top->geometry().topLeft();
}

#ifdef VT_HAVE_XCB
// The widths of the manager's frame around the native window id as the manager gives them now
// (_NET_FRAME_EXTENTS: left, right, top, bottom); false when it does not say.
bool x11FrameExtents(WId id, QMargins& margins) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !id)
        return false;
    static const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t extents = atom->atom;
    std::free(atom);
    if (extents == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(id), extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (!property)
        return false;
    bool found = false;
    if (property->format == 32 && xcb_get_property_value_length(property) == 16) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(property));
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        found = true;
    }
    std::free(property);
    return found;
}
#endif

// The widths of the manager's frame around the window top. Qt learns them once, at a moment of
// its own, and keeps them: read while the manager was still building the frame (openbox
// reparents a new window into a 1x1 frame before it sizes it) they make the frame smaller than
// the window and every centring from them lands hundreds of pixels off. So a shown window's are
// asked of the manager each time, and widths that cannot be (a frame smaller than its window),
// whoever gives them, count as none.
QMargins frameMargins(const QWidget* top) {
    QMargins widths;
    bool asked = false;
#ifdef VT_HAVE_XCB
    const QWindow* handle = top->windowHandle();
    if (top->isVisible() && handle && handle->handle() &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        asked = x11FrameExtents(handle->winId(), widths);
        const qreal ratio = handle->devicePixelRatio();
        if (asked && ratio > 0 && ratio != 1)
            widths = QMargins(qRound(widths.left() / ratio), qRound(widths.top() / ratio),
                              qRound(widths.right() / ratio), qRound(widths.bottom() / ratio));
    }
#endif
    if (!asked) {
        const QRect client = top->geometry(), frame = top->frameGeometry();
        widths = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                          frame.right() - client.right(), frame.bottom() - client.bottom());
    }
    if (widths.left() < 0 || widths.top() < 0 || widths.right() < 0 || widths.bottom() < 0)
        return {};
    return widths;
}

// True while TakeRealPosition moves a window: Qt is told where the window stands, nobody moved it.
bool g_takingRealPosition = false;

// Waits for one window to be shown and exposed, then runs its task once, from the event loop
// (after the window system's events that came with the exposure, its position among them).
// It lives as a child of the widget, so it goes with it. With dropOnMove, the task is dropped
// when the program moves the window meanwhile (a drag, another placement): that place wins over
// a check of the earlier one.
class PlacedWatch : public QObject {
public:
    PlacedWatch(QWidget* w, std::function<void()> what, int timeoutMs, const char* name,
                bool dropOnMove = false)
        : QObject(w), m_widget(w), m_what(std::move(what)), m_timeoutMs(timeoutMs), m_dropOnMove(dropOnMove) {
        setObjectName(QLatin1String(name));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &PlacedWatch::finish);
        // The native window comes with the first showing; moves are seen on the widget.
        if (!w->isVisible() || dropOnMove)
            w->installEventFilter(this);
        if (w->isVisible())
            watchWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_dropOnMove && watched == m_widget && event->type() == QEvent::Move && !event->spontaneous() &&
            !g_takingRealPosition) {
            // Moved by the program itself (the window system's moves come spontaneous).
            m_what = nullptr;
            finish();
        } else if (watched == m_widget && event->type() == QEvent::Show) {
            watchWindow();
        } else if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            // The expose event is being delivered: the task runs once it is done.
            QMetaObject::invokeMethod(this, &PlacedWatch::finish, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void watchWindow() {
        if (m_window)
            return;
        m_window = m_widget->window()->windowHandle();
        if (!m_window || m_window->isExposed()) {
            QMetaObject::invokeMethod(this, &PlacedWatch::finish, Qt::QueuedConnection);
            return;
        }
        m_window->installEventFilter(this);
        m_timer.start(m_timeoutMs);
    }
    void finish() {
        if (m_done)
            return;
        m_done = true;
        setObjectName(QString()); // the task may place the window anew: not this watch's business
        m_timer.stop();
        if (m_widget)
            m_widget->removeEventFilter(this);
        if (m_window)
            m_window->removeEventFilter(this);
        if (m_widget && m_what)
            m_what();
        deleteLater();
    }

    QPointer<QWidget> m_widget;
    QPointer<QWindow> m_window;
    std::function<void()> m_what;
    QTimer m_timer;
    int m_timeoutMs;
    bool m_dropOnMove;
    bool m_done = false;
};

const char* const kPlaceWatch = "wp_placeWindow";
const char* const kPositionTaken = "wp_positionTaken";
const char* const kCentredByKeeper = "wp_centredByKeeper";

// The application's filter behind KeepWindowPositionsTrue: a window's first exposure after each
// showing has its position taken (from the event loop, once the exposure is handled).
class PositionKeeper : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow())
                w->setProperty(kPositionTaken, false);
            // A dialog the program did not place (Qt's own centring, which starts from where Qt
            // believes the owner stands and guesses the manager's frame) is centred on its
            // owner's window as the dialogs the program places are. A dialog placed by the
            // program has been moved (or moves itself when shown, which replaces this). One
            // centred here is centred again each time it is shown: a dialog kept for the next
            // showing would otherwise open where its owner stood the first time.
            if (auto* dialog = qobject_cast<QDialog*>(w);
                dialog && dialog->isWindow() && dialog->parentWidget() &&
                (!dialog->testAttribute(Qt::WA_Moved) || dialog->property(kCentredByKeeper).toBool())) {
                dialog->setProperty(kCentredByKeeper, true);
                CentreOnOwner(dialog, dialog->parentWidget());
            }
        } else if (event->type() == QEvent::Expose && watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            if (!window->isExposed() || window->parent())
                return false;
            QWidget* w = QWidget::find(window->winId());
            // Pop-ups place themselves and the window manager leaves them where they ask.
            if (!w || !w->isWindow() || w->property(kPositionTaken).toBool() ||
                (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
                return false;
            w->setProperty(kPositionTaken, true);
            QPointer<QWidget> later = w;
            QMetaObject::invokeMethod(
                this,
                [later] {
                    if (later && later->isVisible())
                        TakeRealPosition(later);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// The available area of the screen a window centred on area belongs to: the one that holds the
// centre of area, else the one that shows most of it (an owner moved mostly off the screen has its
// centre outside every screen), else the screen of w.
QRect ScreenAreaOf(const QRect& area, const QWidget* w) {
    const QScreen* best = QGuiApplication::screenAt(area.center());
    qint64 shown = 0;
    if (!best)
        for (const QScreen* s : QGuiApplication::screens()) {
            const QRect common = s->geometry().intersected(area);
            if (qint64(common.width()) * common.height() > shown) {
                shown = qint64(common.width()) * common.height();
                best = s;
            }
        }
    if (!best && w)
        best = w->screen();
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

} // namespace

bool IsPlaced(const QWidget* w) {
    if (!w)
        return false;
    const QWidget* top = w->window();
    const QWindow* handle = top->windowHandle();
    return top->isVisible() && handle && handle->isExposed();
}

void WhenPlaced(QWidget* w, std::function<void()> what, int timeoutMs) {
    if (!w)
        return;
    QWidget* top = w->window();
    if (!top->isVisible() || IsPlaced(top)) {
        what();
        return;
    }
    new PlacedWatch(top, std::move(what), timeoutMs, "wp_whenPlaced");
}

QRect WindowScreenRect(const QWidget* w) {
    if (!w)
        return {};
    const QWidget* top = w->window();
    return QRect(clientTopLeft(top), top->size());
}

QSize FrameSize(const QWidget* w) {
    if (!w)
        return {};
    const QWidget* top = w->window();
    return QRect(QPoint(), top->size()).marginsAdded(frameMargins(top)).size();
}

QRect FrameScreenRect(const QWidget* w) {
    if (!w)
        return {};
    const QWidget* top = w->window();
    return QRect(clientTopLeft(top), top->size()).marginsAdded(frameMargins(top));
}

QPoint ScreenPoint(const QWidget* w, QPoint local) {
    if (!w)
        return local;
    const QWidget* top = w->window();
    return clientTopLeft(top) + w->mapTo(top, local);
}

void TakeRealPosition(QWidget* w) {
    if (!w)
        return;
    QWidget* top = w->window();
    const QPoint real = clientTopLeft(top), known = top->geometry().topLeft();
    if (real != known) {
        // Asks for where it stands: nothing moves.
        const bool taking = std::exchange(g_takingRealPosition, true);
        top->move(top->pos() + (real - known));
        g_takingRealPosition = taking;
    }
}

void KeepWindowPositionsTrue() {
    static QPointer<PositionKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new PositionKeeper;
    keeper->setParent(qApp);
    qApp->installEventFilter(keeper);
}

QPoint CentredOn(const QRect& area, const QSize& size) {
    return QPoint(area.left() + (area.width() - size.width()) / 2,
                  area.top() + (area.height() - size.height()) / 2);
}

QPoint KeptOnScreen(const QRect& screen, const QRect& owner, QPoint topLeft, const QSize& size) {
    if (!screen.isValid())
        return topLeft;
    // Along one axis. An owner that covers the whole screen there (as large as the screen or
    // larger: a small screen) hangs off it whatever the user does, and the user sees its middle:
    // the window stays centred on it. Otherwise the window is moved just enough to lie on the
    // screen, unless it is longer than the screen.
    const auto keep = [](int at, int length, int screenFirst, int screenLength, int ownerFirst,
                         int ownerLength) {
        const bool ownerCovers =
            ownerFirst <= screenFirst && ownerFirst + ownerLength >= screenFirst + screenLength;
        if (ownerCovers || length > screenLength)
            return at;
        return std::clamp(at, screenFirst, screenFirst + screenLength - length);
    };
    return QPoint(
        keep(topLeft.x(), size.width(), screen.left(), screen.width(), owner.left(), owner.width()),
        keep(topLeft.y(), size.height(), screen.top(), screen.height(), owner.top(), owner.height()));
}

void PlaceWindow(QWidget* w, const QWidget* owner, std::function<QPoint()> target) {
    if (!w || !target)
        return;
    w->move(target());
    // One check per window: a later placement replaces an earlier one not yet made.
    delete w->findChild<PlacedWatch*>(QLatin1String(kPlaceWatch), Qt::FindDirectChildrenOnly);
    QPointer<QWidget> ownerWindow = owner ? const_cast<QWidget*>(owner->window()) : nullptr;
    QPointer<QWidget> self = w;
    new PlacedWatch(
        w,
        [self, ownerWindow, target] {
            auto check = [self, target] {
                if (!self || !self->isVisible())
                    return;
                TakeRealPosition(self);
                const QPoint t = target();
                // Moved by how far the frame, as the manager gives it, stands from its place: a
                // move to t itself would put the frame where Qt believes it is, and Qt may still
                // believe in the 1x1 frame it read while the manager built the frame (the window
                // then lands a title bar too high, with nothing left to correct it).
                const QPoint off = t - FrameScreenRect(self).topLeft();
                if (!off.isNull())
                    self->move(self->pos() + off);
            };
            if (ownerWindow)
                WhenPlaced(ownerWindow, check);
            else
                check();
        },
        3000, kPlaceWatch, true);
}

void CentreOn(QWidget* w, const QWidget* on) {
    if (!w || !on)
        return;
    QPointer<const QWidget> o = on;
    QPointer<QWidget> self = w;
    PlaceWindow(w, on, [o, self] {
        if (!o || !self)
            return self ? self->pos() : QPoint();
        // Frame to frame: a decorated window's title bar counts, as the manager draws it.
        const QRect area =
            o->isWindow() ? FrameScreenRect(o) : QRect(ScreenPoint(o, QPoint(0, 0)), o->size());
        const QSize size = FrameSize(self);
        return KeptOnScreen(ScreenAreaOf(area, o), area, CentredOn(area, size), size);
    });
}

void CentreOnOwner(QWidget* w, const QWidget* owner) {
    if (owner)
        CentreOn(w, owner->window());
}

void PopupMenu(QMenu* menu, QWidget* anchor, std::function<QPoint(const QSize&)> at, MenuFit fit) {
    if (!menu || !anchor || !at)
        return;
    QPointer<QMenu> m = menu;
    QPointer<QWidget> a = anchor;
    WhenPlaced(anchor, [m, a, at, fit] {
        if (!m || !a)
            return;
        const QPoint asked = at(m->sizeHint());
        m->popup(asked);
        // A menu filled as it opens knows its size only now: a place that depends on it is taken
        // again, keeping any shift the menu made to stay on the screen unless it is to stand
        // exactly where asked.
        const QPoint sized = at(m->size());
        if (fit == MenuFit::Exact)
            m->move(sized);
        else if (sized != asked)
            m->move(m->pos() + (sized - asked));
    });
}

void PopupMenuAt(QMenu* menu, QWidget* anchor, QPoint local) {
    if (!anchor)
        return;
    QPointer<QWidget> a = anchor;
    PopupMenu(menu, anchor, [a, local](const QSize&) { return a ? ScreenPoint(a, local) : local; });
}

} // namespace wp
