/*
 * Keeps the single instances of the floating windows and carries a picked colour to the clip
 * panel. CreateSatelliteWindows must run first: it makes the host that the picker and palette are
 * built on, and until then the show functions do nothing. A colour goes to the host's
 * SetChromaKey, which stores it as the swatch and passes it through a hook to the chroma-key page.
 * A null global means that its window does not exist.
 */
#include "shell/Satellites.h"

#include "clipedit/ChromaKeyPage.h"
#include "clipedit/ClipEditPanel.h"
#include "core/Log.h"
#include "shell/MainFrm.h"
#include "widgets/ColorPaletteFrm.h"
#include "widgets/DisplayPickColorFrm.h"
#include "widgets/DisplayPickColorValueFrm.h"
#include "widgets/HalfTransLayerFrm.h"

TfrmDisplayPickColor* frmDisplayPickColor = nullptr;
TfrmDisplayPickColorValue* frmDisplayPickColorValue = nullptr;
TfrmHalfTransLayer* frmHalfTransLayer = nullptr;
TfrmColorPalette* frmColorPalette = nullptr;

namespace {
TMainChromaKeyHost* g_chromaHost = nullptr;
}

QWidget* TMainChromaKeyHost::PickWindow() {
    return m_form;
}

QList<QWidget*> TMainChromaKeyHost::PickBlockedPanels() {
    QList<QWidget*> panels;
    for (QWidget* p : {m_form->pnMaterial, m_form->pnOption, m_form->pnEdit, m_form->pnPlayCtrl})
        if (p)
            panels << p;
    return panels;
}

void TMainChromaKeyHost::SetChromaKey(TColor color) {
    // Stored before the hook is tried, so ShowColorPalette finds the colour even when no hook is
    // set.
    m_swatch = color;
    if (onSetChromaKey)
        onSetChromaKey(color);
    else
        WriteLog(QStringLiteral("SetChromaKey: no chroma-key tab yet, colour %1 kept")
                     .arg(color, 6, 16, QChar('0')));
}

void TMainChromaKeyHost::RecoverChromaKey() {
    if (onRecoverChromaKey)
        onRecoverChromaKey();
}

TMainChromaKeyHost* MainChromaKeyHost() {
    return g_chromaHost;
}

void CreateSatelliteWindows(TfrmMain* mainWindow) {
    // The host doubles as the mark that creation has been done; FreeSatelliteWindows clears it,
    // after which the windows can be created anew.
    if (g_chromaHost)
        return;
    g_chromaHost = new TMainChromaKeyHost(mainWindow);
    // The picker and the palette hand their colour to the clip panel's chroma-key tab.
    g_chromaHost->onSetChromaKey = [mainWindow](TColor colour) {
        // The panel is looked up at each call rather than captured, so it may still be null now;
        // the colour then stays only in the host's swatch.
        if (ce::TClipEditPanel* panel = mainWindow->ClipEditPanel())
            panel->chromaKeyPage()->SetChromaKey(colour);
    };
    g_chromaHost->onRecoverChromaKey = [mainWindow] {
        if (ce::TClipEditPanel* panel = mainWindow->ClipEditPanel())
            panel->chromaKeyPage()->RecoverChromaKey();
    };
    // The read-out comes first because the picker's constructor takes it.
    frmDisplayPickColorValue = new TfrmDisplayPickColorValue(mainWindow);
    frmDisplayPickColor = new TfrmDisplayPickColor(g_chromaHost, frmDisplayPickColorValue, mainWindow);
    frmHalfTransLayer = new TfrmHalfTransLayer(mainWindow);
    frmHalfTransLayer->SetAlpha(180);
}

void FreeSatelliteWindows() {
    // The windows belong to the main window; only what they point at goes here.
    delete frmColorPalette;
    frmColorPalette = nullptr;
    // The picker goes before the read-out and the host it was given pointers to; the host is
    // deleted last, as the palette was built on it too.
    delete frmDisplayPickColor;
    frmDisplayPickColor = nullptr;
    delete frmDisplayPickColorValue;
    frmDisplayPickColorValue = nullptr;
    delete frmHalfTransLayer;
    frmHalfTransLayer = nullptr;
    delete g_chromaHost;
    g_chromaHost = nullptr;
}

TfrmColorPalette* ShowColorPalette(QPoint screenPos) {
    if (!g_chromaHost)
        return nullptr;
    if (!frmColorPalette)
        frmColorPalette = new TfrmColorPalette(g_chromaHost, g_chromaHost->PickWindow());
    // The palette is reused, so the colour is set at each showing; it may have changed since the
    // last one.
    frmColorPalette->SetKeyColor(g_chromaHost->SwatchColor());
    // Has to be set before show() to have an effect on it.
    frmColorPalette->setAttribute(Qt::WA_ShowWithoutActivating);
    frmColorPalette->move(screenPos);
    frmColorPalette->show();
    frmColorPalette->raise();
    return frmColorPalette;
}

void ShowHalfTransLayer(QWidget* window, int alpha) {
    if (!frmHalfTransLayer)
        return;
    // Set each time, since the layer keeps the alpha of its previous use.
    frmHalfTransLayer->SetAlpha(alpha);
    frmHalfTransLayer->ShowOver(window);
    frmHalfTransLayer->raise();
}

void CloseHalfTransLayer() {
    // The pointer is kept, so the next ShowHalfTransLayer uses the same layer.
    if (frmHalfTransLayer && frmHalfTransLayer->isVisible())
        frmHalfTransLayer->close();
}
