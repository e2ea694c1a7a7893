#pragma once
// Which of the listed languages ship with the program: the language menu offers only these, so
// that no choice leads to a language whose texts are not there.
#include <QString>
#include <QStringList>

// The listed languages whose file in langDir can serve the main window (LanguageFileUsable), in
// the list's order, each once.
QStringList ShippedLanguages(const QString& langDir, const QStringList& listed);
