#pragma once
// The look the export windows share: the dark frame, captions, buttons and lists, in design pixels
// scaled by the display factor.
#include <QString>

class QWidget;
class QLabel;
class QPushButton;
class QDialog;

namespace ex::ui {
int px(int designPixels); // ScaleByDpi
// A borderless dialog of the given design size with the dark frame, a shadow and a title label.
QLabel* frameDialog(QDialog* dialog, int width, int height, const QString& title);
QLabel* label(QWidget* parent, const QString& text, int x, int y, int colour = 0xA29C95, int fontPx = 12);
QPushButton* button(QWidget* parent, const QString& text, int x, int y, int w, int h, bool primary = false);
// The close box at the top right of a frame.
QPushButton* closeBox(QDialog* dialog);
// The dialog moves when its background is dragged.
void makeDraggable(QDialog* dialog);
} // namespace ex::ui
