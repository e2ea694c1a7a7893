#pragma once
// Small helpers the skinned dialog windows share: their language texts,
// the interface font and skin pictures.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// The text of the key in the section of the current language file ("???" when missing).
QString FormText(const QString& section, const QString& key);

class QWidget;

// A caption read from the language file: the key in the section ("fallback" when the file lacks
// it), put on w (a label, a button) now and again whenever the interface language changes
// (RetranslateCaptions), also on windows made before the change. A label or a check box takes
// the width of its new words.
void LangCaption(QWidget* w, const QString& section, const QString& key, const QString& fallback = QString());
// Reads again the captions LangCaption put on root and the widgets inside it.
void RetranslateCaptions(QWidget* root);
// Tells every window of the program that the interface language changed (a LanguageChange
// event, delivered now): each reads its words again.
void AnnounceLanguageChange();

// "微软雅黑" (mapped to an installed CJK sans font) at a character height in pixels.
QFont YaHeiFont(int pixelHeight, bool bold = false);

// A picture of the skin folder; null when the file is missing or unreadable.
QImage SkinImage(const QString& name);
class QWidget;
// Paints a dialog's skin background stretched over it, clipped to corners of the given radius
// (0: square), with the plain dark fill when the skin lacks the picture.
void PaintRoundedSkin(QWidget* w, const QString& name, qreal radius, QColor fill = QColor(0x23, 0x28, 0x2E));
// Centres a dialog on the window of its parent widget (nothing without a parent).
void CentreOnOwnerWindow(QWidget* w);
