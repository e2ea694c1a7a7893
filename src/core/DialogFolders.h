#pragma once
// Where the program's file dialogs open: never in the process's working folder, which for a
// program started from a launcher is "/" or some other unrelated place.
#include <QString>
#include <initializer_list>

// The first candidate that names an existing folder (empty ones skipped), else the user's home.
QString DialogStartFolder(std::initializer_list<QString> candidates);

// The folder last chosen in a kind of dialog during this run ("import", "project", …); empty
// before the first choice. Remember takes a chosen file or folder.
QString LastDialogFolder(const QString& kind);
void RememberDialogFolder(const QString& kind, const QString& chosenFileOrFolder);
