/*
 * Builds the Qt menus of the main window and refills them from the item tables and the current
 * editor state. The constructor creates one QMenu per menu id and connects its aboutToShow to
 * fill, so texts and enabled states are renewed at each opening while the QMenu objects stay. The
 * clip context menu differs: it is filled by a call of fillPopOption. A chosen item ends in the
 * m_run callback with its command and an optional argument, and captions come from the m_text
 * callback.
 */
#include "shell/MainMenus.h"

#include "core/DpiScale.h"
#include "shell/RecentProjects.h"
#include "shell/ShortcutText.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QWidget>

namespace menus {

namespace {

// The clip context menu's items in order; a null name is a separator (named in state).
struct PopOptionItem {
    // Serves both as the action's object name and as the key for popOptionState, so separators
    // need one too.
    const char* name;
    const char* section;
    // A null key is what makes fillPopOption add a separator; the row's section, shortcut and
    // command are then not read.
    const char* key;
    // A key code, combined by bitwise or with a modifier flag where there is one, as in
    // kShortcutCtrl | 'Z'; 0 stands in the rows without a shortcut.
    uint16_t shortcut;
    Command command;
};

// The row order is the menu order. A new row also needs an entry in popOptionState, or the state
// cannot hide or disable it.
const PopOptionItem kPopOption[] = {
    {"popOption_Reback", "frmMain", "popOption_Reback", kShortcutCtrl | 'Z', Command::Undo},
    {"popOption_Recover", "frmMain", "popOption_Recover", kShortcutCtrl | 'Y', Command::Redo},
    {"popOption_Cut", "frmMain", "popOption_Cut", kShortcutCtrl | 'X', Command::Cut},
    {"popOption_Copy", "frmMain", "popOption_Copy", kShortcutCtrl | 'C', Command::Copy},
    {"popOption_Paste", "frmMain", "popOption_Paste", kShortcutCtrl | 'V', Command::Paste},
    {"popOption_Delete", "frmMain", "popOption_Delete", 0x2E, Command::Delete},
    {"popOption_Split2", nullptr, nullptr, 0, Command::None},
    {"popOption_SelectedAll", "frmMain", "popOption_SelectedAll", kShortcutCtrl | 'A', Command::SelectAll},
    {"popOption_TimeLineSelectedAll", "frmMain", "popOption_TimeLineSelectedAll", 0,
     Command::SelectAllOnTrack},
    {"popOption_UnSelectedAll", "frmMain", "popOption_UnSelectedAll", 0, Command::UnselectAll},
    {"popOption_Split1", nullptr, nullptr, 0, Command::None},
    {"popOption_Edit", "frmMain", "popOption_Edit", kShortcutAlt | 'E', Command::EditItem},
    {"popOption_Crop", "frmMain", "popOption_Crop", kShortcutAlt | 'C', Command::Crop},
    {"popOption_Mute", "frmMain", "popOption_Mute", 0, Command::Mute},
    {"popOption_SplitAudio", "frmMain", "popOption_SplitAudio", 0, Command::SplitAudio},
    {"popOption_Scale", "frmMain", "popOption_Scale", 0, Command::Scale},
    {"popOption_Mosaic", "frmMain", "popOption_Mosaic", 0, Command::Mosaic},
    {"popOption_Split", "frmMain", "popOption_Split", kShortcutCtrl | 'B', Command::Split},
    {"popOption_FreezeFrame", "frmMain", "popOption_FreezeFrame", kShortcutAlt | 'S', Command::FreezeFrame},
    {"N1", nullptr, nullptr, 0, Command::None},
    {"popOption_TextToVoice", "frmStartGuide", "lblFunctionText2Voice", 0, Command::TextToVoice},
    {"popOption_ExportPart", "frmMain", "popOption_ExportPart", 0, Command::ExportPart},
    {"popOption_TimeLineMove", "frmMain", "popOption_TimeLineMove", 0, Command::TimeLineMove},
    {"popOption_AudioExtract", "frmStartGuide", "lblFunctionAudioExtract", 0, Command::AudioExtract},
};

// Maps an item name to a field of the state through pointers to members, so one static table
// serves any state object. The result points into s and must not outlive it. Names without an
// entry, such as the separator N1, give null.
const tl::MenuCommand* popOptionState(const tl::PopOptionState& s, const QString& name) {
    static const QHash<QString, tl::MenuCommand tl::PopOptionState::*> fields = {
        {"popOption_Reback", &tl::PopOptionState::Reback},
        {"popOption_Recover", &tl::PopOptionState::Recover},
        {"popOption_Cut", &tl::PopOptionState::Cut},
        {"popOption_Copy", &tl::PopOptionState::Copy},
        {"popOption_Paste", &tl::PopOptionState::Paste},
        {"popOption_Delete", &tl::PopOptionState::Delete},
        {"popOption_Split2", &tl::PopOptionState::Split2},
        {"popOption_SelectedAll", &tl::PopOptionState::SelectedAll},
        {"popOption_TimeLineSelectedAll", &tl::PopOptionState::TimeLineSelectedAll},
        {"popOption_UnSelectedAll", &tl::PopOptionState::UnSelectedAll},
        {"popOption_Split1", &tl::PopOptionState::Split1},
        {"popOption_Edit", &tl::PopOptionState::Edit},
        {"popOption_Crop", &tl::PopOptionState::Crop},
        {"popOption_Mute", &tl::PopOptionState::Mute},
        {"popOption_SplitAudio", &tl::PopOptionState::SplitAudio},
        {"popOption_Scale", &tl::PopOptionState::Scale},
        {"popOption_Mosaic", &tl::PopOptionState::Mosaic},
        {"popOption_Split", &tl::PopOptionState::Split},
        {"popOption_FreezeFrame", &tl::PopOptionState::FreezeFrame},
        {"popOption_TextToVoice", &tl::PopOptionState::TextToVoice},
        {"popOption_ExportPart", &tl::PopOptionState::ExportPart},
        {"popOption_TimeLineMove", &tl::PopOptionState::TimeLineMove},
        {"popOption_AudioExtract", &tl::PopOptionState::AudioExtract},
    };
    const auto it = fields.constFind(name);
    return it == fields.constEnd() ? nullptr : &(s.*(*it));
}

// A caption is shown as it stands: no access keys.
QString plain(QString text) {
    // A caption "A & B" becomes "A && B", which Qt draws with one ampersand; a single one would
    // vanish and mark an access key.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Qt menus draw the text after a tab in the shortcut column. Without a shortcut no tab is added,
// and alignShortcutsRight skips such rows by that.
QString withShortcut(const QString& caption, const QString& shortcut) {
    return shortcut.isEmpty() ? plain(caption) : plain(caption) + QLatin1Char('\t') + shortcut;
}

// The menus draw a shortcut text at the start of the column after the captions; padded
// in front with hair spaces to the widest shortcut of the menu, every shortcut ends at
// the column's right edge, right-aligned as the custom menus show them.
void alignShortcutsRight(QMenu* menu) {
    // Applies the style sheet first, since it can set the font size; otherwise the widths would be
    // measured with another font than the one drawn.
    menu->ensurePolished();
    const QFontMetrics fm(menu->font());
    const QChar hair(0x200A);
    // The first pass finds the widest shortcut, the second pads the others up to it. It stays 0 if
    // no row has a tab, and the second pass then changes nothing.
    int widest = 0;
    for (QAction* a : menu->actions())
        if (const int tab = a->text().indexOf(QLatin1Char('\t')); tab >= 0)
            widest = std::max(widest, fm.horizontalAdvance(a->text().mid(tab + 1)));
    for (QAction* a : menu->actions()) {
        const QString text = a->text();
        const int tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        // Measured as a whole each time: spaces in a row need not add up to their single widths.
        QString shortcut = text.mid(tab + 1);
        // With a widest text of 60 pixels, a shortcut of 40 and hair spaces adding 2 each, ten are
        // put in front. The limit of 400 ends the loop for a font in which the hair space adds no
        // width.
        for (int guard = 0; guard < 400 && fm.horizontalAdvance(shortcut) < widest; ++guard)
            shortcut.prepend(hair);
        a->setText(text.left(tab + 1) + shortcut);
    }
}

} // namespace

// The red part is in the lowest byte, while a style sheet wants red first: 0x123456 gives #563412.
// The two-digit zero padding keeps a small part such as 5 from shortening the name.
QString ColourName(unsigned bgr) {
    return QStringLiteral("#%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The bar and the drop-downs differ only in background colour. The rule for disabled and selected
// together keeps a greyed item grey under the mouse instead of taking the hover colour.
QString DarkMenuStyle(bool bar) {
    return QStringLiteral("QMenu{background:%1;color:#FFFFFF;border:none;padding:6px 0px;font-size:9pt;}"
                          "QMenu::item{padding:5px 26px 5px 12px;background:transparent;color:#FFFFFF;}"
                          "QMenu::item:selected{color:%2;background:transparent;}"
                          "QMenu::item:disabled{color:%3;}"
                          "QMenu::item:disabled:selected{color:%3;}"
                          "QMenu::separator{height:1px;background:%3;margin:4px 10px;}")
        .arg(ColourName(bar ? kBarColour : kDropDownColour), ColourName(kHoverTextColour),
             ColourName(kDisabledTextColour));
}

QString LightMenuStyle() {
    return QStringLiteral("QMenu{background:#FFFFFF;color:#000000;border:1px solid #C8C8C8;padding:2px 0px;}"
                          "QMenu::item{padding:4px 20px 4px 20px;background:#FFFFFF;color:#000000;}"
                          "QMenu::item:selected{background:%1;color:#000000;}"
                          "QMenu::item:disabled{color:#808080;background:#FFFFFF;}"
                          "QMenu::separator{height:1px;background:#808080;margin:3px 10px;}")
        .arg(ColourName(kPopupSelectedColour));
}

// The menus are children of owner, which deletes them. Passing this as the context object ends the
// connections when the MainMenus object goes. The recent cache may be null, so each use of it is
// tested.
MainMenus::MainMenus(QWidget* owner, StateFn state, RunFn run, TextFn text, RecentProjectsCache* recent)
    : QObject(owner), m_owner(owner), m_state(std::move(state)), m_run(std::move(run)),
      m_text(std::move(text)), m_recent(recent) {
    m_bar = makeMenu(QStringLiteral("frmPopSelectRegion"), true);
    m_bar->setMinimumWidth(ScaleByDpi(119)); // the menu bar window's design width
    // Each id used in MenuBarEntries or as a subMenu must be listed here, because fill sets the
    // title of a sub-menu without testing for null.
    const QList<std::pair<MenuId, const char*>> names = {
        {MenuId::File, "popFixedRegion_File"},
        {MenuId::Edit, "popFixedRegion_Edit"},
        {MenuId::View, "popFixedRegion_View"},
        {MenuId::Help, "popFixedRegion_Help"},
        {MenuId::NewProject, "popFixedSubRegion_NewProject"},
        {MenuId::RecentProjects, "popFixedSubRegion_RecentProject"},
        {MenuId::Import, "popFixedSubRegion_Import"},
        {MenuId::GoTo, "popFixedSubRegion_GoTo"},
        {MenuId::Zoom, "popFixedSubRegion_ZoomTimeline"},
    };
    for (const auto& [id, name] : names) {
        QMenu* m = makeMenu(QString::fromLatin1(name), false);
        m_menus.insert(int(id), m);
        // Item states and captions are computed afresh each time the menu opens.
        connect(m, &QMenu::aboutToShow, this, [this, id = id] { fill(id); });
    }
    connect(m_bar, &QMenu::aboutToShow, this, [this] {
        fill(MenuId::Bar);
        // The recent list is checked now, so that its answer is there when File opens.
        if (m_recent)
            m_recent->refresh();
        emit menuBarShown(true);
    });
    connect(m_bar, &QMenu::aboutToHide, this, [this] { emit menuBarShown(false); });
    if (m_recent)
        connect(m_recent, &RecentProjectsCache::changed, this, [this] {
            // An open list is refilled at once when the cache changes; a closed one needs nothing,
            // as it is filled at its next opening.
            if (QMenu* m = menu(MenuId::RecentProjects); m && m->isVisible())
                fill(MenuId::RecentProjects);
        });
    m_popOption = new QMenu(owner);
    m_popOption->setObjectName(QStringLiteral("popOption"));
    m_popOption->setStyleSheet(LightMenuStyle());
    // By default Qt hides separators at the ends of a menu and merges neighbouring ones; with this
    // off, the visibility set in fillPopOption alone decides.
    m_popOption->setSeparatorsCollapsible(false);
}

MainMenus::~MainMenus() = default;

QMenu* MainMenus::makeMenu(const QString& objectName, bool bar) {
    auto* m = new QMenu(m_owner);
    m->setObjectName(objectName);
    m->setStyleSheet(DarkMenuStyle(bar));
    m->setSeparatorsCollapsible(false);
    return m;
}

QString MainMenus::caption(const ItemSpec& spec) const {
    return m_text(spec.section, spec.key);
}

// popup returns without waiting for a choice, unlike exec, and emits aboutToShow first, so the bar
// is filled before it appears.
void MainMenus::toggleMenuBar(const QPoint& screenPos) {
    if (m_bar->isVisible()) {
        m_bar->close();
        return;
    }
    m_bar->popup(screenPos);
}

// clear deletes the plain actions a menu owns, but the action of a sub-menu belongs to that
// sub-menu. So the sub-menus and their connections survive and addMenu puts the same ones back.
void MainMenus::fill(MenuId id) {
    if (id == MenuId::Bar) {
        m_bar->clear();
        for (const BarEntry& e : MenuBarEntries()) {
            QMenu* sub = menu(e.menu);
            sub->setTitle(plain(m_text(QStringLiteral("frmMain"), e.key)));
            QAction* a = m_bar->addMenu(sub);
            a->setObjectName(e.name);
        }
        return;
    }
    if (id == MenuId::RecentProjects) {
        fillRecent();
        return;
    }
    QMenu* m = menu(id);
    if (!m)
        return;
    m->clear();
    // Taken once per filling, so that all rows are judged by the same state.
    const EditorState state = m_state();
    for (const ShownItem& item : ShownItems(id, state)) {
        const ItemSpec& spec = item.spec;
        if (spec.subMenu != MenuId::None) {
            QMenu* sub = menu(spec.subMenu);
            sub->setTitle(plain(caption(spec)));
            QAction* a = m->addMenu(sub);
            a->setObjectName(spec.name);
            // Set in both directions at each filling, because a sub-menu's action is kept and
            // would otherwise hold its old state.
            a->setEnabled(item.enabled);
            continue;
        }
        const QString shortcut =
            spec.shortcutKey.isEmpty() ? spec.shortcut : m_text(QStringLiteral("frmMain"), spec.shortcutKey);
        QAction* a = m->addAction(withShortcut(caption(spec), shortcut));
        a->setObjectName(spec.name);
        a->setEnabled(item.enabled);
        const Command command = spec.command;
        // Code 0 becomes a valid QVariant holding 0, while -1 becomes an invalid one that means no
        // argument. Command and argument are captured by value, as spec belongs to the list being
        // walked and is gone when the item is clicked.
        const QVariant argument = spec.argument >= 0 ? QVariant(spec.argument) : QVariant();
        connect(a, &QAction::triggered, this, [this, command, argument] { m_run(command, argument); });
    }
    alignShortcutsRight(m);
}

// The clear item comes first and is there even without a cache; the projects follow in the order
// of the cache's entries.
void MainMenus::fillRecent() {
    QMenu* m = menu(MenuId::RecentProjects);
    m->clear();
    const ItemSpec& clearItem = MenuItems(MenuId::RecentProjects).constFirst();
    QAction* clear = m->addAction(plain(caption(clearItem)));
    clear->setObjectName(clearItem.name);
    connect(clear, &QAction::triggered, this, [this] {
        m_run(Command::ClearRecent, {});
        if (m_recent)
            m_recent->clear();
    });
    if (!m_recent)
        return;
    for (const RecentEntry& e : m_recent->entries()) {
        QAction* a = m->addAction(plain(e.caption()));
        // The line index makes the name distinct: index 3 gives lbl_ClearHistory3_Left, while the
        // clear item has no number.
        a->setObjectName(QStringLiteral("lbl_ClearHistory%1_Left").arg(e.lineIndex));
        // Copied for the lambda, since the cache may have replaced its entries by the time the
        // item is clicked.
        const QString path = e.path;
        connect(a, &QAction::triggered, this, [this, path] { m_run(Command::OpenRecent, path); });
    }
}

QMenu* MainMenus::popOption() {
    return m_popOption;
}

// Adds every row of the table and hides those the state rules out, unlike fill, which adds only
// the rows ShownItems returns. Call it before showing the menu, as no aboutToShow connection does
// so.
void MainMenus::fillPopOption() {
    m_popOption->clear();
    const EditorState state = m_state();
    const tl::PopOptionState s = tl::popOptionPopup(state.edit);
    for (const PopOptionItem& item : kPopOption) {
        const QString name = QString::fromLatin1(item.name);
        const tl::MenuCommand* c = popOptionState(s, name);
        if (!item.key) {
            QAction* sep = m_popOption->addSeparator();
            sep->setObjectName(name);
            // A separator without a state field, such as N1, is shown.
            sep->setVisible(!c || c->visible);
            continue;
        }
        const QString text = m_text(QString::fromLatin1(item.section), QString::fromLatin1(item.key));
        const QString shortcut =
            ShortCutToDisplayText(item.shortcut, [this](const QString& key, const QString& def) {
                const QString value = m_text(QStringLiteral("frmMain"), key);
                return value.isEmpty() || value == QLatin1String("???") ? def : value;
            });
        QAction* a = m_popOption->addAction(withShortcut(text, shortcut));
        a->setObjectName(name);
        if (c) {
            a->setVisible(c->visible);
            // Two conditions must hold: the edit state allows the item, and its command is not in
            // the state's withoutOwner set.
            a->setEnabled(c->enabled && !state.withoutOwner.contains(item.command));
            // Checkable only while checked, so an item that is off is a plain row and clicking it
            // does not toggle a mark.
            a->setCheckable(c->checked);
            a->setChecked(c->checked);
        }
        const Command command = item.command;
        connect(a, &QAction::triggered, this, [this, command] { m_run(command, {}); });
    }
    alignShortcutsRight(m_popOption);
}

// Here None stands for the clip context menu. The search sees the actions of the last filling,
// hidden ones included, and gives null before the first. Do not keep the result: the next filling
// deletes plain items.
QAction* MainMenus::findItem(MenuId id, const QString& name) const {
    QMenu* m = id == MenuId::Bar ? m_bar : id == MenuId::None ? m_popOption : menu(id);
    if (!m)
        return nullptr;
    for (QAction* a : m->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

} // namespace menus
