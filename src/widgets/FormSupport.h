#pragma once
// Small helpers the skinned dialog windows share: their language texts,
// the interface font and skin pictures.
#include <QFont>
#include <QImage>
#include <QString>

// The text of the key in the section of the current language file ("???" when missing).
QString FormText(const QString& section, const QString& key);

// "微软雅黑" (mapped to an installed CJK sans font) at a character height in pixels.
QFont YaHeiFont(int pixelHeight, bool bold = false);

// A picture of the skin folder; null when the file is missing or unreadable.
QImage SkinImage(const QString& name);
class QWidget;
// Paints a dialog's skin background stretched over it, clipped to corners of the given radius,
// with a plain dark fill when the skin lacks the picture.
void PaintRoundedSkin(QWidget* w, const QString& name, qreal radius);
// Centres a dialog on the window of its parent widget (nothing without a parent).
void CentreOnOwnerWindow(QWidget* w);
