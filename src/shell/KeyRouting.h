#pragma once
// The running program's side of the shortcuts: the callback the key hook calls, and
// the commands of other subsystems that the tables run. A command that no subsystem
// has set yet runs the main window's own handler where one exists, else it is
// logged as not available.
#include "shell/Shortcuts.h"

#include <cstdint>
#include <functional>

// The key hook's callback (installed by the start-up, removed by the close stage and
// while the start page is back): routes the key by the rules of Shortcuts.h.
void ProcessKeyDown(int32_t nCode, int32_t wParam, int32_t lParam);

// Sets the handler a shortcut command runs (an empty function removes it). The
// command names in keys::CommandName are the handlers each subsystem provides:
// e.g. keys::Command::Undo is btnRebackClick of the undo history.
void SetShortcutCommand(keys::Command command, std::function<void()> handler);
bool HasShortcutCommand(keys::Command command);
// Runs the handler set for command; false when none is set.
bool RunShortcutCommand(keys::Command command);
