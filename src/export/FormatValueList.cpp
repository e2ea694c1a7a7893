/*
 * Reads value lists out of a format file and fills drop-down lists with them. ReadConfigToCtrl
 * fetches the raw text of a key, lets ReadParam split it into a default and choices, and appends
 * these to a ChoiceList with a selection. It does not empty the list first, so a caller wanting
 * fresh content clears it beforehand.
 */
#include "export/FormatValueList.h"

#include "core/MemIniFile.h"

namespace ex {

// Blanks inside an item go too, so "Frame rate" becomes "Framerate". Empty items still count while
// splitting, which keeps the default at the third position.
ValueList ReadParam(const QString& strRead) {
    QString text = strRead.trimmed();
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    const QStringList items = text.split(QLatin1Char(','));
    ValueList list;
    if (items.size() < 3)
        return list;
    list.defaultValue = items[2];
    for (int i = 3; i < items.size(); ++i)
        if (!items[i].isEmpty() && items[i] != QLatin1String("0"))
            list.choices << items[i];
    return list;
}

QString ChoiceList::text() const {
    return itemIndex >= 0 && itemIndex < count() ? items[itemIndex] : QString();
}

void ChoiceList::clear() {
    items.clear();
    itemIndex = -1;
}

bool ChoiceList::selectText(const QString& itemText) {
    itemIndex = int(items.indexOf(itemText));
    return itemIndex >= 0;
}

void ReadConfigToCtrl(const MemIniFile& ini, const QString& strReadParam, bool* pIsHasDefault,
                      ChoiceList& list) {
    const QString text = ini.readString(QStringLiteral("Parameter"), strReadParam, QStringLiteral("???"));
    // Tells a missing key from an empty value; the shared flag stays untouched as well.
    if (text == QLatin1String("???"))
        return;
    const ValueList values = ReadParam(text);
    if (values.choices.isEmpty()) {
        if (!values.defaultValue.isEmpty()) {
            list.items << values.defaultValue;
            list.itemIndex = list.count() - 1;
            if (pIsHasDefault)
                *pIsHasDefault = true;
        }
    } else {
        for (const QString& choice : values.choices) {
            list.items << choice;
            // Case is ignored here, unlike in selectText, and of several matches the last stays
            // selected.
            if (choice.compare(values.defaultValue, Qt::CaseInsensitive) == 0) {
                list.itemIndex = list.count() - 1;
                if (pIsHasDefault)
                    *pIsHasDefault = true;
            }
        }
        // Default 25 with choices 24 and 30 gives 25, 24, 30 with 25 selected while the flag is
        // false. If an earlier list has set the flag, 25 is left out, 24 is selected below and the
        // flag is cleared.
        if (!values.defaultValue.isEmpty() && pIsHasDefault && !*pIsHasDefault) {
            list.items.prepend(values.defaultValue);
            list.itemIndex = 0;
            *pIsHasDefault = true;
        }
    }
    if (list.itemIndex < 0) {
        list.itemIndex = list.isEmpty() ? -1 : 0;
        if (pIsHasDefault)
            *pIsHasDefault = false;
    }
}

} // namespace ex
