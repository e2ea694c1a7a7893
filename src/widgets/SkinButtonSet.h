#pragma once
// Skin pictures of the small dialog windows, fitted to their controls.
#include <QPixmap>
#include <QSize>
#include <QString>

class TRdImageButton;

// A skin picture fitted to the control's size: its "@2x" file at high density, else the plain one
// (null when neither exists).
QPixmap FittedSkinPicture(const QString& name, QSize size);

// The state pictures of a skin button set ("<set>_Normal.png", "_On", "_Down" and, when asked,
// "_Disable"), fitted to the button's current size.
void LoadSkinButtonSet(TRdImageButton* button, const QString& set, bool withDisabled);
