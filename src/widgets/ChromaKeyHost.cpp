/*
 * Runs the colour dialog and writes the choice back only when confirmed; cancelling leaves the
 * caller's colour as it was.
 */
#include "widgets/ChromaKeyHost.h"

#include "core/ColorConvert.h"

#include <QColorDialog>

bool ChromaKeyHost::ChooseColor(TColor& color, QWidget* owner) {
    const QColor chosen = QColorDialog::getColor(ColorRefToQColor(color), owner);
    if (!chosen.isValid())
        return false;
    color = QColorToColorRef(chosen);
    return true;
}
