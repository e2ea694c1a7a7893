#pragma once
// The title bar's menu words beside the menu button (MainFrm_TitleWords.cpp): Edit, View and Help
// open their menus under the word; Export runs the export while the export button is enabled, and
// only then lights up under the pointer.
class TfrmMain;

// Gives the window's words their handlers; after its menus and player panel exist.
void CreateTitleWords(TfrmMain* w);
