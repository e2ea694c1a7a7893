#pragma once
// The value lists of a format file ("pf/<name>.pf", section "Parameter") and the drop-down list
// model they fill.
//
// A value list is written like {"r", "Frame rate", "25", "24", "25", "30"}: braces, double quotes
// and blanks are dropped and the rest is split at ",". The first two items name the list and are
// ignored, the third is the default, every later non-empty item other than "0" is a choice.
#include <QString>
#include <QStringList>

class MemIniFile;

namespace ex {

struct ValueList {
    QString defaultValue;
    QStringList choices;
};

// Splits one value list; fewer than three items give an empty default and no choices.
ValueList ReadParam(const QString& strRead);

// The items of one drop-down list and its selection (-1: none), as the format dialog shows them.
struct ChoiceList {
    QStringList items;
    int itemIndex = -1;

    int count() const { return int(items.size()); }
    bool isEmpty() const { return items.isEmpty(); }
    // The selected item's text; empty when nothing is selected.
    QString text() const;
    void clear();
    // Selects the item with exactly this text; nothing selected when there is none. True when found.
    bool selectText(const QString& itemText);
    bool isLastSelected() const { return itemIndex >= 0 && itemIndex == count() - 1; }
    // True when the list ends with the given entry (the custom entry).
    bool endsWith(const QString& entry) const { return !items.isEmpty() && items.last() == entry; }
};

// Fills a list from the key of section "Parameter". A missing key leaves the list as it was.
// With pIsHasDefault given, a default that is not among the choices is inserted first and
// selected unless the flag is already set; the flag says whether a default has been selected
// (in-out: it is shared by the lists of one format). Without a selection the first item is
// selected and the flag cleared.
void ReadConfigToCtrl(const MemIniFile& ini, const QString& strReadParam, bool* pIsHasDefault,
                      ChoiceList& list);

} // namespace ex
