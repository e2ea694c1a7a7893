#pragma once
// The skin's pictures on the Video and Audio pages' own buttons and check boxes, so that they
// look like the rest of the panel: a picture button shows its set's "_Normal", "_On" (hover) and
// "_Down" (pressed or checked) pictures and keeps its caption as its hint; a check box shows
// "chk_NoCheck.png" and "chk_Check.png". A set whose pictures are missing leaves the control's
// plain look.
#include <QSize>
#include <QString>

class QAbstractButton;
class QCheckBox;
class QComboBox;

namespace ce {

// The picture file of a skin set's state, "" when the skin has none.
QString RowSkinFile(const QString& set, const char* state);
// The open list of a drop-down box in the panel's dark colours: the list is a window of its own and
// would otherwise take the platform's light background under the box's light text.
void DarkComboList(QComboBox* combo);
// Returns whether the pictures were found and put on the button. With withCaption the button
// keeps its caption beside the picture (the equalizer's "Custom"), sized to both.
bool SkinRowButton(QAbstractButton* button, const QString& set, QSize size, bool withCaption = false);
bool SkinRowCheckBox(QCheckBox* box);

} // namespace ce
