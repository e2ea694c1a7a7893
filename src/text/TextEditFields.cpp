// The text panel's style fields (the fields it shares with the subtitle panel): their change path
// into the focused window, and filling them from a text.
#include "text/TextEditPanel.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "text/TextEditPanelParts.h"
#include "text/TextEffectTile.h"
#include "text/TextStyleFields.h"
#include "textctrl/TextFonts.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/MySpinEdit.h"
#include "widgets/PictureUtils.h"
#include "widgets/PropertyPanelParts.h"
#include "widgets/RdImageButton.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

namespace tx {

using namespace panel;

void TTextEditPanel::buildRows() {
    TTextStyleFields::Hooks h;
    h.fonts = m_hooks.fonts;
    h.pickColour = m_hooks.pickColour;
    h.change = [this](TextProp prop, int value, const QString& font) { change(prop, value, font); };
    // The knob's press records the drag's one undo step; the moves that follow record none.
    h.sliderPressed = [this] { m_model.SliderPressed(); };
    h.sizeApplied = [this](TextProp) {
        if (m_hooks.hideGuideLines)
            m_hooks.hideGuideLines();
    };
    // Leaving a size field runs its exit, which puts the remembered text back when empty.
    h.rowPressed = [this](QWidget*) { sbTextOption->setFocus(); };
    h.text = [this](const QString& name) { return text(name.toLatin1().constData()); };
    m_fields = new TTextStyleFields(pnTextParam, TTextStyleFields::Panel::Text, m_bIsSettingCtrlValue, h);
}

void TTextEditPanel::change(TextProp prop, int value, const QString& font) {
    if (m_bIsSettingCtrlValue)
        return;
    m_model.Change(prop, value, font);
}

void TTextEditPanel::UpdateTextInfoToCtrl(const TTextInfo* pText) {
    QLabel* sizeTip = m_fields->Tip("lblSizeTip");
    if (!pText) {
        m_fields->Fill(nullptr);
        m_fields->edFontSize->hide();
        sizeTip->hide();
        mmText->clear();
        selectEffectTile(-1);
        InitTextEditUIPosition();
        return;
    }
    const RD_VE_TEXT_PARAM& p = pText->TextParam;
    if (p.nType == 0) {
        // A text drawn at no set size (it fills its box) has no size field.
        const bool sized = p.nFontSize != 0;
        sizeTip->setVisible(sized);
        m_fields->edFontSize->setVisible(sized);
        m_fields->Fill(&p, pText->nAngle);
        {
            // The memo shows the text; the window already has it.
            QScopedValueRollback memo(m_bIsSettingCtrlValue, true);
            const QString t = TextParamText(p);
            if (mmText->toPlainText() != t)
                mmText->setPlainText(t);
        }
    } else {
        m_fields->ShowAlignment(-1);
        m_fields->SetBoxColour(p.clrRect);
    }
    // The effect tile of the text's animation (the first tile when no tile has it).
    const int tile = TileIndexOfAnimation(m_effects, pText->nAnimation);
    selectEffectTile(m_effects.isEmpty() ? -1 : tile >= 0 ? tile : 0);
    InitTextEditUIPosition();
}

} // namespace tx
