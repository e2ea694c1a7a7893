#pragma once
// The interface's language chosen as the user does: ⋯ › Language › the entry of its file.
#include "shell/MainFrm.h"

#include <QAction>
#include <QMenu>
#include <QString>

// Whether the menu had the entry (its file name without ".ini"); the entry is triggered.
inline bool chooseLanguageFromMenu(TfrmMain* w, const QString& name) {
    bool found = false;
    for (QAction* a : w->popShowMore_Pellan_Lang->actions())
        if (a->data().toString() == name + ".ini") {
            a->trigger();
            found = true;
        }
    return found;
}
