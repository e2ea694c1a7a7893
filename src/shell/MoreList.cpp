/*
 * Builds the "more" pop-up from a fixed table of items, each with a picture name, a caption key
 * and a command. CreateMoreList makes an empty menu and ties FillMoreList to its aboutToShow
 * signal, so the content is rebuilt at every opening from the text function and the display scale
 * of that moment. A click hands the item's command to the run function. AttachStartPageMoreList
 * adds the placing below the start page's button.
 */
#include "shell/MoreList.h"

#include "startpage/StartPage.h"

#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "shell/MainMenus.h"
#include "shell/ShellGlobals.h"
#include "widgets/PictureUtils.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPointer>

namespace menus {

namespace {
// A picture of the "more" folder, its "@2x" twin above 100 %; null when missing.
QPixmap morePicture(const QString& name, const QString& state) {
    const QString base = g_strImagesDir + QStringLiteral("MoreImage/ico_%1_%2").arg(name, state);
    QPixmap p;
    // When the larger picture is missing or cannot be loaded, the plain one below is used at its
    // own size.
    if (g_fDPI > 1 && p.load(base + QStringLiteral("@2x.png")))
        return p.scaled(ScaleByDpi(24), ScaleByDpi(24), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (p.load(base + QStringLiteral(".png")))
        return p;
    return {};
}
} // namespace

const QList<MoreItem>& MoreListItems() {
    // Built once and shared; it holds caption keys, not captions, so a change of language does not
    // make it stale.
    static const QList<MoreItem> items = {
        {QStringLiteral("Contact"), QStringLiteral("popShowMore_Pellan_Contact"), Command::Contact},
        {QStringLiteral("ReportBug"), QStringLiteral("popShowMore_Pellan_ReportBug"), Command::ReportBug},
        {QStringLiteral("Homepage"), QStringLiteral("popShowMore_Pellan_Homepage"), Command::Homepage},
        {QStringLiteral("About"), QStringLiteral("popShowMore_About"), Command::About},
        {QStringLiteral("QQGroup"), QStringLiteral("popShowMore_QQGroup"), Command::QQGroup},
    };
    return items;
}

Command MoreItemCommand(const QString& name) {
    for (const MoreItem& i : MoreListItems())
        if (i.name == name)
            return i.command;
    return Command::None;
}

QString MoreListStyle() {
    const int h = ScaleByDpi(34);
    // The arg calls must stay in number order, since each fills the lowest marker left, at every
    // place it occurs; %6 thus sets both the right padding and the icon's. Colours are stored blue
    // first: 2367514 is 0x24201A and becomes #1A2024. If ScaleByDpi leaves sizes unchanged, the
    // minimum width is 140 - 2 * 16 = 108.
    return QStringLiteral("QMenu{background:%1;border:none;padding:%2px 0px;}"
                          "QMenu::item{color:%3;background:%1;min-width:%4px;height:%5px;"
                          "padding:0px %6px 0px %7px;font-size:10pt;}"
                          "QMenu::item:selected{color:#FFFFFF;background:#2A323A;}"
                          "QMenu::icon{padding-left:%6px;}")
        .arg(ColourName(kMoreListColour))
        .arg(ScaleByDpi(20) / 2)
        .arg(ColourName(kMoreTextColour))
        .arg(ScaleByDpi(140) - 2 * ScaleByDpi(16))
        .arg(h)
        .arg(ScaleByDpi(16))
        .arg(ScaleByDpi(20));
}

void FillMoreList(QMenu* menu, const MoreTextFn& text, const MoreRunFn& run, QAction* languages) {
    // Deletes the actions this menu owns; the languages action belongs elsewhere, so it is only
    // taken out and can be added again below.
    menu->clear();
    menu->setStyleSheet(MoreListStyle());
    for (const MoreItem& item : MoreListItems()) {
        QIcon icon;
        const QPixmap normal = morePicture(item.name, QStringLiteral("N"));
        const QPixmap hover = morePicture(item.name, QStringLiteral("H"));
        if (!normal.isNull())
            icon.addPixmap(normal, QIcon::Normal);
        if (!hover.isNull())
            icon.addPixmap(hover, QIcon::Active);
        // Qt reads a single & as a shortcut mark, so it is doubled to show as itself: "Q&A" is
        // passed as "Q&&A".
        QAction* a = menu->addAction(icon, text(item.key).replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setObjectName(item.name + QStringLiteral("_B"));
        // The connection takes copies of run and command, because the click comes long after this
        // call and its references have ended.
        const Command command = item.command;
        // The list hides first; the command (a link, the about window) runs after.
        QObject::connect(a, &QAction::triggered, menu, [run, command] { run(command); });
        // The language sub-menu after the web site, where the main window's "more" menu has it.
        if (languages && languages->isVisible() && command == Command::Homepage) {
            // This is the shared action itself, so the new caption shows wherever else it is used.
            languages->setText(text(QStringLiteral("popShowMore_Pellan_Lang"))
                                   .replace(QLatin1Char('&'), QStringLiteral("&&")));
            menu->addAction(languages);
        }
    }
}

QMenu* CreateMoreList(QWidget* parent, MoreTextFn text, MoreRunFn run, QAction* languages) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("frmPopSelectRegion_More"));
    // Becomes null if the action is destroyed before a later opening; the list is then filled
    // without it.
    QPointer<QAction> language(languages);
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [menu, text = std::move(text), run = std::move(run), language] {
                         FillMoreList(menu, text, run, language);
                     });
    return menu;
}

QMenu* AttachStartPageMoreList(TStartPage* page, MoreTextFn text, MoreRunFn run, QAction* languages) {
    QMenu* more = CreateMoreList(page, std::move(text), std::move(run), languages);
    page->showMore = [more](QWidget* button) {
        const QPoint below = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
        // popup comes first because it fills the menu and gives it its size; only then is width()
        // right for centring. With the button's centre at x 500 and a menu 180 wide, the left edge
        // goes to 410.
        more->popup(below);
        more->move(below.x() - more->width() / 2, below.y());
    };
    return more;
}

} // namespace menus
