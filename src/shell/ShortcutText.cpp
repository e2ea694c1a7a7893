/*
 * Turns a 16-bit shortcut into text in two steps: the low byte is looked up as a key name, and the
 * high bits become the modifier prefix. ShortcutText joins the two as they are, while
 * ShortCutToDisplayText also puts in arrows and translated words. An empty key name makes both
 * return an empty text, so modifiers never show alone.
 */
#include "shell/ShortcutText.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"

#include <QHash>

namespace menus {

QString ShortcutKeyName(int vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return QString(QChar(vk));
    // Keypad digits get the same names as the main row: 0x65 gives '0' + 5, so "5".
    if (vk >= 0x60 && vk <= 0x69) // numeric-keypad digits
        return QString(QChar('0' + (vk - 0x60)));
    // F1 to F24: 0x74 - 0x70 + 1 gives "F5".
    if (vk >= 0x70 && vk <= 0x87)
        return QStringLiteral("F%1").arg(vk - 0x70 + 1);
    // Named keys, then the names the keyboard gives the other keys on a US layout.
    static const QHash<int, QString> names = {
        {0x08, QStringLiteral("BkSp")},    {0x09, QStringLiteral("Tab")},   {0x1B, QStringLiteral("Esc")},
        {0x0D, QStringLiteral("Enter")},   {0x20, QStringLiteral("Space")}, {0x21, QStringLiteral("PgUp")},
        {0x22, QStringLiteral("PgDn")},    {0x23, QStringLiteral("End")},   {0x24, QStringLiteral("Home")},
        {0x25, QStringLiteral("Left")},    {0x26, QStringLiteral("Up")},    {0x27, QStringLiteral("Right")},
        {0x28, QStringLiteral("Down")},    {0x2D, QStringLiteral("Ins")},   {0x2E, QStringLiteral("Del")},
        {0x6A, QStringLiteral("Num *")},   {0x6B, QStringLiteral("Num +")}, {0x6D, QStringLiteral("Num -")},
        {0x6E, QStringLiteral("Num Del")}, {0x6F, QStringLiteral("Num /")}, {0xBA, QStringLiteral(";")},
        {0xBB, QStringLiteral("=")},       {0xBC, QStringLiteral(",")},     {0xBD, QStringLiteral("-")},
        {0xBE, QStringLiteral(".")},       {0xBF, QStringLiteral("/")},     {0xC0, QStringLiteral("`")},
        {0xDB, QStringLiteral("[")},       {0xDC, QStringLiteral("\\")},    {0xDD, QStringLiteral("]")},
        {0xDE, QStringLiteral("'")},
    };
    // A code that is not in the table gives an empty string, which the callers test as "no name".
    return names.value(vk);
}

namespace {
// The order of the tests fixes the order in the text: 0x6000 with the code of S becomes
// "Shift+Ctrl+S", whichever key was pressed first.
QString modifiers(uint16_t shortcut) {
    QString t;
    if (shortcut & kShortcutShift)
        t += QStringLiteral("Shift+");
    if (shortcut & kShortcutCtrl)
        t += QStringLiteral("Ctrl+");
    if (shortcut & kShortcutAlt)
        t += QStringLiteral("Alt+");
    return t;
}
} // namespace

QString ShortcutText(uint16_t shortcut) {
    const QString key = ShortcutKeyName(shortcut & 0xFF);
    if (shortcut == 0 || key.isEmpty())
        return {};
    return modifiers(shortcut) + key;
}

QString ShortCutToDisplayText(uint16_t shortcut, const LangText& langText) {
    const QString key = ShortcutKeyName(shortcut & 0xFF);
    if (shortcut == 0 || key.isEmpty())
        return {};
    const QString mods = modifiers(shortcut);
    // With a modifier the English name stays, so Ctrl+Enter shows as "Ctrl+Enter" in each
    // language.
    if (mods.isEmpty() && key == QLatin1String("Enter"))
        return langText(QStringLiteral("strShortCut_Enter"), QStringLiteral("Enter"));
    if (mods.isEmpty() && key == QLatin1String("Space"))
        return langText(QStringLiteral("strShortCut_Space"), QStringLiteral("Space"));
    // Only a whole key name becomes an arrow: PgUp, PgDn and the like keep their names.
    static const QHash<QString, QString> arrows = {
        {QStringLiteral("Right"), QStringLiteral("→")},
        {QStringLiteral("Left"), QStringLiteral("←")},
        {QStringLiteral("Up"), QStringLiteral("↑")},
        {QStringLiteral("Down"), QStringLiteral("↓")},
    };
    // The key itself is the fallback, so a name without an arrow passes through: 0x4025 gives
    // "Ctrl+←", 0x4021 gives "Ctrl+PgUp".
    return mods + arrows.value(key, key);
}

QString ShortCutToDisplayText(uint16_t shortcut) {
    // The function is called only for a lone Enter or Space, so other shortcuts cause no read of
    // the language file. The English word is the default handed to that read.
    return ShortCutToDisplayText(shortcut, [](const QString& key, const QString& def) {
        QString value;
        ReadIniString(g_strLangFile, QStringLiteral("frmMain"), key, value, def);
        return value;
    });
}

} // namespace menus
