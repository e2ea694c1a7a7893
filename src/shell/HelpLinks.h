#pragma once
// The help and contact links of the Help menu and the "more" menu: each reads its web
// address from the product information file and falls back to a built-in address. An
// address from the file is opened only when it is an http or https address; anything
// else (a local file, a program, another scheme) is refused in favour of the fall-back,
// since the file lies outside the program and must not make a menu item start a program.
#include "shell/MainMenuItems.h"

#include <QString>
#include <QUrl>

namespace menus {

struct LinkSpec {
    Command command;
    QString key;       // key of section "Product"
    QString fallback;  // the built-in address
    QString trackText; // usage text (task for FeedBack, click element for the "more" items)
};

// The link commands; null for a command that opens no link.
const LinkSpec* FindLink(Command command);

// True for an absolute http or https address with a host.
bool IsSafeWebLink(const QUrl& url);

// The address to open for a command: the product file's value of the key when it is
// present, not "???" and a safe web link; else the fall-back. An empty URL for a command
// without a link.
QUrl ResolveLink(Command command, const QString& productIni);

} // namespace menus
