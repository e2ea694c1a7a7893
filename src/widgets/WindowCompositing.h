#pragma once
// Whether the window system blends translucent top-level windows over what lies below them.
//
// Without a compositing manager an X11 server shows a translucent window's transparent pixels
// as black: a drop shadow becomes a black frame and a dimming window hides everything behind
// it. Windows that need blending (the dialogs' shadows) are shown only where this answers
// true; dimming is painted inside the window it dims and needs no compositor at all.
//
// How it is decided, by Qt platform plugin:
// - "xcb": an X11 desktop composites while some client owns the selection _NET_WM_CM_S<n> of
//   the default screen n (the EWMH rule every compositing manager follows, and the one Qt's
//   own X11 plugin uses). Asked anew at every call: a compositor may start or stop at any time.
// - "wayland…", "windows", "cocoa": always composited.
// - "offscreen": no screen at all; windows are painted into memory with their alpha kept, so
//   it answers true (tests look at the shadows there).
// - any other plugin (linuxfb, eglfs, vnc, minimal): false.
// VT_WINDOW_COMPOSITING=0 or 1 in the environment overrides the answer.

bool WindowSystemComposites();
