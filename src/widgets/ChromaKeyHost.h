#pragma once
// What the colour picker and the palette need of the main window: where to
// pick, what to block while picking, and its chroma-key operations.
#include "core/UIStructAndFunction.h"

#include <QList>

class QWidget;

class ChromaKeyHost {
public:
    virtual ~ChromaKeyHost() = default;

    // The window colours are picked from (the main window).
    virtual QWidget* PickWindow() = 0;
    // Panels disabled while picking (pnMaterial, pnOption, pnEdit, pnPlayCtrl).
    virtual QList<QWidget*> PickBlockedPanels() = 0;

    virtual void SetChromaKey(TColor color) = 0;
    virtual void RecoverChromaKey() = 0;

    // The key-colour swatch pnColor_ChromaKey.
    virtual TColor SwatchColor() = 0;
    virtual void SetSwatchColor(TColor color) = 0;

    // The colour dialog DlgColor, owned by owner and starting at color; true when confirmed.
    virtual bool ChooseColor(TColor& color, QWidget* owner);
};
