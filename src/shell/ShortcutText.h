#pragma once
// The text a menu item or a button hint shows for a shortcut. A shortcut is the 16-bit
// value of the menus: the virtual-key code in the low byte, 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt. The arrow keys show as arrows and a lone Enter or Space shows the language
// file's text for it; key names are replaced only as whole names, so "PgUp" stays "PgUp".
#include <QString>

#include <cstdint>
#include <functional>

namespace menus {

inline constexpr uint16_t kShortcutShift = 0x2000;
inline constexpr uint16_t kShortcutCtrl = 0x4000;
inline constexpr uint16_t kShortcutAlt = 0x8000;

// The name of a key as the menus write it ("A", "F5", "PgUp", "Del", "="); "" for a key
// without a name.
QString ShortcutKeyName(int vk);

// "Shift+", "Ctrl+", "Alt+" for the modifiers present, then the key's name; "" for no
// shortcut or a key without a name.
QString ShortcutText(uint16_t shortcut);

// Language text of section "frmMain" by key, with a default.
using LangText = std::function<QString(const QString& key, const QString& defaultText)>;

// The display text (see above). langText reads "strShortCut_Enter" and "strShortCut_Space".
QString ShortCutToDisplayText(uint16_t shortcut, const LangText& langText);
// The same with the current language file (g_strLangFile).
QString ShortCutToDisplayText(uint16_t shortcut);

} // namespace menus
