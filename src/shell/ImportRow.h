#pragma once
// The media tab's import button above the local media list (MainFrm_ImportRow.cpp): the picture
// "btnAddFilesBK" with the import icon "btnAddFiles" and the caption "lblAddFiles" on it; a click
// opens the import menu "popAdd" (files, folder, subtitles) under the icon. The list stays
// reachable through it once it holds tiles and its empty-list picture is gone.
#include <QRect>

class TfrmMain;

// Makes the button (on the library panel) and its menu; their texts come with the window's.
void CreateImportRow(TfrmMain* w);
// The height the row takes above the local list (0 before the row is made).
int ImportRowHeight(const TfrmMain* w);
// Places the button in its row (window coordinates of the library panel).
void LayoutImportRow(TfrmMain* w, const QRect& row);
// Shown with the local list only.
void ShowImportRow(TfrmMain* w, bool shown);
