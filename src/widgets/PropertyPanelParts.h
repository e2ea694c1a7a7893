#pragma once
// The plain parts of the property panels (clip and text editing): their background colour, a panel
// painted in it, and the grey tip label of a row.
#include <QString>

class QLabel;
class QWidget;

inline constexpr const char* kPropertyPanelColour = "#24201A";

// A panel with the property panels' background, named for its style sheet.
QWidget* PropertyPanel(QWidget* parent, const char* name);
// A row's tip label in the panels' grey.
QLabel* PropertyTipLabel(QWidget* parent, const QString& name);
