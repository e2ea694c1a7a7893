#pragma once
// Where pop-ups and dialogs open: from their owner's position on the screen as the window manager
// placed it. Until a window manager has mapped a window, Qt knows only the position the program
// asked for, or none at all ((0, 0) for a window the manager places itself); a pop-up placed from
// such a position opens hundreds of pixels from its button, a dialog centred on it in the
// screen's corner. A manager may also place a window elsewhere than asked. So every placement here
// waits until the owner's window is shown on the screen, and a window placed before it was shown
// is checked once it is, and moved back where it belongs when the manager put it elsewhere.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QMenu;
class QWidget;

namespace wp {

// True when the window of w is on the screen and the window system has told where (exposed).
bool IsPlaced(const QWidget* w);

// Runs what once the window of w is placed: at once when it is or when w is hidden (there is no
// placement to wait for), otherwise when the window system shows it, or after timeoutMs at the
// latest. Nothing runs when w is gone by then.
void WhenPlaced(QWidget* w, std::function<void()> what, int timeoutMs = 3000);

// The rectangle of the window of w on the screen (its client area), as the window system has it
// (on X11 asked of the server: Qt may not have been told where the manager put the window).
QRect WindowScreenRect(const QWidget* w);

// The same with the manager's frame, as far as its widths are known.
QRect FrameScreenRect(const QWidget* w);

// The size of the window of w with the manager's frame, as far as its widths are known (Qt's own
// frame geometry may keep widths read while the manager was still building the frame).
QSize FrameSize(const QWidget* w);

// The screen point of the point local of the widget w, from its window's place on the screen.
QPoint ScreenPoint(const QWidget* w, QPoint local);

// Tells Qt where the window of w really stands when the window system placed it elsewhere than
// Qt believes; what Qt then maps to the screen (pop-ups, drags, a later showing) starts from there.
void TakeRealPosition(QWidget* w);

// The top-left corner that centres a window of size on area (halves rounded toward zero).
QPoint CentredOn(const QRect& area, const QSize& size);

// topLeft moved as little as it takes for a window of size, centred on owner, to lie within
// screen (an available area), along each axis where it fits the screen. Along an axis where owner
// covers the whole screen (a window as large as a small screen or larger) the user sees the middle
// of owner whatever its place: there the window keeps its place, centred on owner.
QPoint KeptOnScreen(const QRect& screen, const QRect& owner, QPoint topLeft, const QSize& size);

// From now on every window of the program, each time it is shown, takes its real position once
// the window system has shown it (TakeRealPosition), so that what is placed from it with Qt's own
// mapping (menus, drags, windows placed by Qt) starts from where it stands. Once per program.
void KeepWindowPositionsTrue();

// Puts the window w at the top-left corner target() gives: now, and once more when both w and
// owner (when given) are placed, should the owner have moved meanwhile or the manager have put w
// elsewhere. target() is asked again each time. A move of w by the program in between (the user
// dragging it, another placement) is where w stays: the second look is then not taken.
void PlaceWindow(QWidget* w, const QWidget* owner, std::function<QPoint()> target);

// Centres the window w on the widget on (a window: its frame; nothing without one), as PlaceWindow,
// kept on the screen of on as KeptOnScreen does: a dialog of a window the user moved mostly off
// the screen would otherwise open with its buttons out of reach.
void CentreOn(QWidget* w, const QWidget* on);

// Centres the window w on the window of owner (nothing without an owner), as PlaceWindow.
void CentreOnOwner(QWidget* w, const QWidget* owner);

// How a menu that would cross the screen's edge is placed: moved back onto the screen as Qt does,
// or exactly where asked (a list that belongs against its button wherever its window stands).
enum class MenuFit { KeepOnScreen, Exact };

// Pops menu up with its top-left corner at the screen point at(menu's size) gives, asked once
// the window of anchor is placed.
void PopupMenu(QMenu* menu, QWidget* anchor, std::function<QPoint(const QSize&)> at,
               MenuFit fit = MenuFit::KeepOnScreen);

// Pops menu up with its top-left corner at the point local of anchor.
void PopupMenuAt(QMenu* menu, QWidget* anchor, QPoint local);

} // namespace wp
