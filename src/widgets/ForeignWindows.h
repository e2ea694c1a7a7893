#pragma once
// Top-level windows of other programs, found by their titles, for embedding a tool's window in
// one of ours (the text-to-voice host).
//
// Only an X11 session (Qt's "xcb" plugin) lets one program take another's window into its own:
// the windows are listed from the window manager's client list (_NET_CLIENT_LIST), or, with no
// window manager, from the root window's children, and titled by _NET_WM_NAME (or WM_NAME).
// Wayland gives no program another's window, and the offscreen plugin has no windows at all:
// there CanEmbedForeignWindows is false, the list is empty, and a tool keeps its own window.
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

struct TForeignWindow {
    quintptr id = 0;
    QString title;
    QSize size; // of the window's inside, as the window system has it
};

// Whether this session can embed another program's window.
bool CanEmbedForeignWindows();
// The visible top-level windows of the session, in the window system's order.
QList<TForeignWindow> ListTopLevelWindows();
// The window whose title is the first of titles (in their order of preference) that any window
// carries exactly; among windows of one title the first listed. Null (id 0) when none matches.
TForeignWindow PickWindowByTitle(const QList<TForeignWindow>& windows, const QStringList& titles);
// Whether the window still exists (its program may have ended).
bool ForeignWindowExists(quintptr id);
// Asks the window's program to close it, as the window manager's close button does
// (WM_DELETE_WINDOW); harmless when the window is gone.
void AskForeignWindowToClose(quintptr id);
