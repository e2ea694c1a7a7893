// The state a window asks the window manager for when it is mapped.
#pragma once

class QWidget;

// A window once minimised through Qt keeps asking to start iconic (its WM_HINTS) after the window
// manager has restored it, so hiding it and showing it again brings it back as an icon. Makes the
// next showing of w a normal one; nothing where the platform is not X11.
void AskToStartNormal(QWidget* w);
