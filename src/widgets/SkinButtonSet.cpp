/*
 * Loads button pictures already scaled to the control, trying the high-density file before the
 * plain one. The button's size is read at load time, so it must be set beforehand, and a later
 * resize needs the set loaded again.
 */
#include "widgets/SkinButtonSet.h"

#include "core/DpiScale.h"
#include "core/UIStructAndFunction.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

QPixmap FittedSkinPicture(const QString& name, QSize size) {
    QPixmap pixmap;
    if (UseHighDensityPictures()) {
        QString high = name;
        high.insert(high.lastIndexOf(u'.'), QStringLiteral("@2x"));
        if (LoadScaledPicture(pixmap, size.width(), size.height(), g_strImagesDir + high))
            return pixmap;
    }
    LoadScaledPicture(pixmap, size.width(), size.height(), g_strImagesDir + name);
    return pixmap;
}

void LoadSkinButtonSet(TRdImageButton* button, const QString& set, bool withDisabled) {
    const QSize size = button->size();
    button->SetPicNormal(FittedSkinPicture(set + QStringLiteral("_Normal.png"), size));
    button->SetPicMouseOn(FittedSkinPicture(set + QStringLiteral("_On.png"), size));
    button->SetPicMouseDown(FittedSkinPicture(set + QStringLiteral("_Down.png"), size));
    if (withDisabled)
        button->SetPicDisabled(FittedSkinPicture(set + QStringLiteral("_Disable.png"), size));
}
