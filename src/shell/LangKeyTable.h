#pragma once
// The main window's language keys as data: which key of which section labels which
// controls. LoadLang walks this table; the data tests check every shipped language
// file against it.
#include <QList>
#include <QString>
#include <QStringList>

struct TLangTarget {
    enum Kind { Caption, Hint, Fitted };
    Kind kind = Caption;
    QString control;  // object name of the control, menu item or label
    int maxWidth = 0; // Fitted: the widest the label may grow (design pixels)
};

struct TLangKey {
    QString section;
    QString key;
    // Empty for texts the window's code places itself (globals, combo-box items,
    // texts built from several keys).
    QList<TLangTarget> targets;
};

// The keys LoadLang reads, in reading order.
const QList<TLangKey>& MainWindowLangKeys();

// Section and key of every text the built windows read from a language file,
// "section/key" (the main window's keys first). A shipped language file must hold all of them.
QStringList AllLanguageKeys();

// Parses the table text (one "[section]" line per section, then one key per line,
// optionally "= C:ctrl H:ctrl F70:ctrl" targets; a bare key labels the control of
// its name, or hints it when the key ends in "_Hint"; "= -" has no target).
QList<TLangKey> ParseLangKeyTable(const QString& text);
