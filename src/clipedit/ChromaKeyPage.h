#pragma once
// The chroma-key tab of the clip property panel (pnEdit_Video_ChromaKey): the key colour's swatch
// (the palette opens on it), the screen pick button, the removal label and the edge and lower
// threshold rows (the upper threshold's row stays hidden). Every change goes to the engine at
// once and into the edited item's key, which OK stores.
#include "clipedit/ChromaKeyRules.h"
#include "clipedit/SliderMembers.h"

#include <QWidget>
#include <functional>

class QLabel;
class TRdImageButton;

namespace ce {

class ClipEditSession;
class SliderRow;

class ChromaKeyPage : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString(const char* key)> text;
        std::function<void(QPoint screenPos, TColor current)> showPalette; // the palette pop-up
        std::function<void()> startPick;                                   // the screen picker
    };
    ChromaKeyPage(QWidget* parent, ClipEditSession& session, Hooks hooks);

    // InitChromaKeyUIPosition.
    void InitChromaKeyUIPosition(int width);
    // The panel's fill for the edited item.
    void fill();
    // A colour from the palette or the picker.
    void SetChromaKey(TColor colour);
    // A screen pick was abandoned: the stored key again.
    void RecoverChromaKey();
    // lblCancelChromaKeyClick.
    void lblCancelChromaKeyClick();
    // btnPickColorClick: keying off so that the picker sees the clip's own colours, then the pick.
    void btnPickColorClick();

    SliderRow* row(Member m) const;
    QWidget* swatch() const { return pnColor_ChromaKey; }
    TColor swatchColour() const { return m_swatch; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetChrmaKeyCtrlEnabled(bool bEnabled);
    void setSwatch(TColor colour);
    // The player shows the tab's key, or the one given for the moment.
    void send(const TChromaKeyInfo* shown = nullptr);
    void rowChanged(Member m, int position);

    ClipEditSession& m_session;
    Hooks m_hooks;
    bool m_filling = false;
    TColor m_swatch = 0x00FF00;
    QLabel* lblChromaKeyColorTip = nullptr;
    QWidget* pnColor_ChromaKey = nullptr;
    QLabel* imgNoChromaKey = nullptr;
    TRdImageButton* btnPickColor = nullptr;
    QLabel* lblPickColor = nullptr; // the pick button's caption
    QLabel* lblCancelChromaKey = nullptr;
    QLabel* lblEdgeTip = nullptr;
    QLabel* lblLowerTip = nullptr;
    SliderRow* m_edge = nullptr;
    SliderRow* m_lower = nullptr;
    SliderRow* m_upper = nullptr;
};

} // namespace ce
