#pragma once
// The main window's menus as Qt pop-up menus: the menu bar (File, Edit, View, Help) that
// the title bar's menu button opens, their drop-downs and sub-menus, the clip context
// menu popOption, and the light look of the pop-up menus (popOption, popShowMore).
//
// Every menu is filled afresh each time it opens, from the item tables (MainMenuItems.h),
// the enable rules over the editor's state at that moment (MenuEnableRules.h) and the
// current language; a click runs the item's command through the given runner. Qt's pop-up
// menus close on a click outside them by themselves, and a menu closes before the command
// of its clicked item runs.
#include "shell/MenuEnableRules.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QMenu;
class QAction;
class QWidget;

namespace menus {

class RecentProjectsCache;

// The colours of the custom main menu (0x00BBGGRR values as the window design gives them).
inline constexpr unsigned kBarColour = 2959393;      // the menu bar window
inline constexpr unsigned kDropDownColour = 3682087; // drop-downs and sub-menus
inline constexpr unsigned kHoverTextColour = 16746533;
inline constexpr unsigned kDisabledTextColour = 10656917;
// The light look of the pop-up menus.
inline constexpr unsigned kPopupSelectedColour = 14971666;

// "#RRGGBB" of a 0x00BBGGRR colour.
QString ColourName(unsigned bgr);
// Style sheets of the dark main menu (bar: the menu bar window) and the light pop-ups.
QString DarkMenuStyle(bool bar);
QString LightMenuStyle();

class MainMenus : public QObject {
    Q_OBJECT
public:
    using StateFn = std::function<EditorState()>;
    using RunFn = std::function<void(Command, const QVariant& argument)>;
    using TextFn = std::function<QString(const QString& section, const QString& key)>;

    // owner: the main window (parent of the menus); recent: the checked recent list.
    MainMenus(QWidget* owner, StateFn state, RunFn run, TextFn text, RecentProjectsCache* recent);
    ~MainMenus() override;

    // The menu bar window (frmPopSelectRegion): File, Edit, View, Help.
    QMenu* menuBar() const { return m_bar; }
    QMenu* menu(MenuId id) const { return m_menus.value(int(id)); }
    // Opens the menu bar at a screen point, or closes it when it is open.
    void toggleMenuBar(const QPoint& screenPos);

    // Fills a menu for the state now (what opening it does); public for tests.
    void fill(MenuId id);

    // The clip context menu, filled for the state now; the caller opens it.
    QMenu* popOption();
    void fillPopOption();

    // The action of an item by its name in the menu last filled (null when not shown).
    QAction* findItem(MenuId id, const QString& name) const;

signals:
    // The menu bar opened or closed (the menu button shows its state).
    void menuBarShown(bool shown);

private:
    QMenu* makeMenu(const QString& objectName, bool bar);
    void fillRecent();
    QString caption(const ItemSpec& spec) const;

    QWidget* m_owner;
    StateFn m_state;
    RunFn m_run;
    TextFn m_text;
    QPointer<RecentProjectsCache> m_recent;
    QMenu* m_bar = nullptr;
    QMenu* m_popOption = nullptr;
    QHash<int, QMenu*> m_menus;
};

} // namespace menus
