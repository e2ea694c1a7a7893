#pragma once
// What the two time dialogs of the timeline (move by a typed offset, set time) share:
// skin pictures at the display scale, their texts, their time edits and their frame.
#include "widgets/DateTime2009.h"

#include <QPixmap>
#include <QString>

class QDialog;
class QLabel;
class QWidget;
class TRdImageButton;

namespace tl::dlg {
int px(double designPixels); // design pixels at g_fDPI (halves to even)
// Text of a language section; "???" when missing.
QString text(const QString& section, const QString& key);
// A skin picture at a size (the "@2x" file fitted above a display factor of 1).
QPixmap skinPixmap(const QString& name, QSize size);
// A picture button of the skin set (Normal, On, Down and Disable when asked).
TRdImageButton* button(QWidget* parent, const QString& set, const QString& caption, QRect geometry,
                       bool withDisabled = true);
QLabel* label(QWidget* parent, const QString& caption, QPoint at, int colour);
// The dialog's frame: borderless, background picture "ConvertBK.png", rounded corners,
// dragged by its background.
void frame(QDialog* dialog, int width, int height);
// A time edit with milliseconds in the dialogs' look.
TNewDateTime* timeEdit(QWidget* parent, QObject* owner, int left, int top, int width, int height,
                       int fieldWidth, int fontPixels);
} // namespace tl::dlg
