#pragma once
// The start page's "more" list: a dark column of picture-and-text items (contact,
// report a problem, web site, about, user group) that run the help and contact
// commands. It is rebuilt each time it opens, so its captions and pictures follow the
// current language and display scale and no item is ever added twice.
#include "shell/MainMenuItems.h"

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TStartPage;

namespace menus {

struct MoreItem {
    QString name; // "Contact", ...: the item's name, its pictures "MoreImage/ico_<name>_N.png" / "_H.png"
    QString key;  // caption key of section "frmMain"
    Command command;
};
// The items in order (indexes 1 to 5 on the start page).
const QList<MoreItem>& MoreListItems();
// The command of an item name; None for other names.
Command MoreItemCommand(const QString& name);

// The colours of the list: background 2367514, caption 11506044, white under the pointer.
inline constexpr unsigned kMoreListColour = 2367514;
inline constexpr unsigned kMoreTextColour = 11506044;
QString MoreListStyle();

using MoreTextFn = std::function<QString(const QString& key)>;
using MoreRunFn = std::function<void(Command)>;
// Empties menu and adds the items: captions from text, pictures from the skin folder
// (their larger twins above 100 %), each running its command through run. languages, when given
// and visible, is the language sub-menu's item (the main window's), put after the web site.
void FillMoreList(QMenu* menu, const MoreTextFn& text, const MoreRunFn& run, QAction* languages = nullptr);
// A "more" list owned by parent that fills itself each time it is about to show.
QMenu* CreateMoreList(QWidget* parent, MoreTextFn text, MoreRunFn run, QAction* languages = nullptr);
// Gives a start page its "more" list, which opens below the page's button, centred on it.
QMenu* AttachStartPageMoreList(TStartPage* page, MoreTextFn text, MoreRunFn run,
                               QAction* languages = nullptr);

} // namespace menus
