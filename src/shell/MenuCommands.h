#pragma once
// The commands the main window's menus run, open to the subsystems that own them: a
// subsystem sets the handler of its command here, and TfrmMain::OnMenuCommand runs it.
// Until one is set, OnMenuCommand runs the window's own stand-in where there is one, else
// logs that the command is not connected yet.
#include "shell/MainMenuItems.h"

#include <QUrl>
#include <QVariant>
#include <functional>

// argument: the aspect code of NewProject, the project path of OpenRecent, else empty.
using MenuCommandHandler = std::function<void(const QVariant& argument)>;
void SetMenuCommand(menus::Command command, MenuCommandHandler handler); // empty: removes it
bool HasMenuCommand(menus::Command command);

// How the help and contact links are opened (the desktop's browser unless set; tests set
// their own). Only safe web links reach it.
void SetLinkOpener(std::function<bool(const QUrl&)> opener);
// Opens a web address through the opener; anything but an http or https address is refused.
bool OpenWebLink(const QUrl& url);
