#pragma once
// Small pieces the text panel's files share: design-pixel scaling, skin pictures on the panel's
// picture buttons, swatch colours and the alignment buttons' names.
#include <QPixmap>
#include <QString>
#include <cstdint>

class QLineEdit;
class QWidget;
class TRdImageButton;

namespace tx::panel {

inline constexpr int kMemoLimit = 1024;

int s(int n); // design pixels at the display scale
QPixmap skin(const QString& name, int w, int h);
// A button's normal, hover and press pictures from the skin folder.
void setPictures(TRdImageButton* b, const QString& normal, const QString& on, const QString& down);
TRdImageButton* pictureButton(QWidget* parent, const char* name, int w, int h);
QString colourSheet(uint32_t c);
// The six alignment buttons in the order of their values.
extern const char* const kAlignNames[6];

// Only the first click after the field gets the focus selects its whole text, so later clicks
// place the caret. With restoreWhenEmpty, leaving the field empty puts back the text it had when
// it got the focus.
void SelectAllOnFirstClick(QLineEdit* edit, bool restoreWhenEmpty);

} // namespace tx::panel
