#pragma once
// The small windows that float over the main window and live as long as it does:
// the screen colour picker and its read-out, the dimming layer, and the chroma-key
// palette (made the first time it is asked for). The main block creates them right
// after the main window; the chroma-key tab reaches the picker and the palette here.
#include "core/UIStructAndFunction.h"
#include "widgets/ChromaKeyHost.h"

#include <QPoint>
#include <functional>

class QWidget;
class TfrmMain;
class TfrmColorPalette;
class TfrmDisplayPickColor;
class TfrmDisplayPickColorValue;
class TfrmHalfTransLayer;

extern TfrmDisplayPickColor* frmDisplayPickColor;
extern TfrmDisplayPickColorValue* frmDisplayPickColorValue;
extern TfrmHalfTransLayer* frmHalfTransLayer;
extern TfrmColorPalette* frmColorPalette; // null until first shown

// The chroma-key side of the main window for the picker and the palette. Until the
// chroma-key tab exists its operations only keep the swatch colour; that tab sets
// the hooks.
class TMainChromaKeyHost : public ChromaKeyHost {
public:
    explicit TMainChromaKeyHost(TfrmMain* form) : m_form(form) {}
    QWidget* PickWindow() override;
    QList<QWidget*> PickBlockedPanels() override;
    void SetChromaKey(TColor color) override;
    void RecoverChromaKey() override;
    TColor SwatchColor() override { return m_swatch; }
    void SetSwatchColor(TColor color) override { m_swatch = color; }

    // Hooks of the chroma-key tab (TfrmMain.SetChromaKey, RecoverChromaKey).
    std::function<void(TColor)> onSetChromaKey;
    std::function<void()> onRecoverChromaKey;

private:
    TfrmMain* m_form;
    TColor m_swatch = 0x00FF00;
};
TMainChromaKeyHost* MainChromaKeyHost();

// Creates the picker, its read-out and the dimming layer for the main window (once).
void CreateSatelliteWindows(TfrmMain* mainWindow);
// Frees them (the main window's destruction).
void FreeSatelliteWindows();
// The palette pop-up: created once, owned by the main window; shows the current key
// colour and appears without activation with its top-left at screenPos.
TfrmColorPalette* ShowColorPalette(QPoint screenPos);
// The dimming layer over window with alpha (180 before a dialog, 100 under the
// waiting window), and its closing.
void ShowHalfTransLayer(QWidget* window, int alpha);
void CloseHalfTransLayer();
