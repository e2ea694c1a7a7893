/*
 * Asks for a colour in Qt's dialog, starting from the caller's, which a cancelled dialog leaves
 * unchanged.
 */
#include "ChromaKeyHost.h"

#include "ColorConvert.h"

#include <QColorDialog>

bool ChromaKeyHost::ChooseColor(TColor& color, QWidget* owner) {
    const QColor chosen = QColorDialog::getColor(ColorRefToQColor(color), owner);
    if (!chosen.isValid())
        return false;
    color = QColorToColorRef(chosen);
    return true;
}
