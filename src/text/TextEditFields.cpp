// The text panel's style fields: building them, their change path into the focused window, and
// filling them from a text.
#include "text/TextEditPanel.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "text/TextEditPanelParts.h"
#include "text/TextEffectTile.h"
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
    for (const char* tip : {"lblTextFontTip", "lblTextColorTip", "lblSizeTip", "lblTextTypeTip",
                            "lblAlignmentTip", "lblTextTransTip", "lblRotateTextTip", "lblStrokeTip",
                            "lblStrokeColor", "lblShadow", "lblColorShadow"})
        m_tips.insert(QString::fromLatin1(tip), PropertyTipLabel(pnTextParam, QString::fromLatin1(tip)));

    cmbTextFont = new QComboBox(pnTextParam);
    cmbTextFont->setObjectName(QStringLiteral("cmbTextFont"));
    cmbTextFont->resize(s(260), s(28));
    if (m_hooks.fonts)
        cmbTextFont->addItems(m_hooks.fonts());
    // Each entry is drawn in its own font.
    for (int i = 0; i < cmbTextFont->count(); ++i) {
        QFont f(cmbTextFont->itemText(i));
        f.setPixelSize(s(13));
        cmbTextFont->setItemData(i, f, Qt::FontRole);
    }
    connect(cmbTextFont, &QComboBox::currentIndexChanged, this, [this](int index) {
        QFont f = index >= 0 ? QFont(cmbTextFont->itemText(index)) : font();
        f.setPixelSize(s(13));
        cmbTextFont->setFont(f); // the chosen name shown in its own font
    });
    connect(cmbTextFont, &QComboBox::activated, this, [this](int index) {
        if (!m_bIsSettingCtrlValue)
            change(TextProp::Font, 0, cmbTextFont->itemText(index));
    });

    auto swatch = [this](const char* name, TextProp prop) {
        auto* l = new QLabel(pnTextParam);
        l->setObjectName(QString::fromLatin1(name));
        l->resize(s(68), s(24));
        l->setCursor(Qt::PointingHandCursor);
        l->setProperty("textProp", int(prop));
        l->installEventFilter(this);
        return l;
    };
    pnColorText = swatch("pnColorText", TextProp::TextColor);
    pnColorStroke = swatch("pnColorStroke", TextProp::StrokeColor);
    pnColorShadow = swatch("pnColorShadow", TextProp::ShadowColor);
    pnTextBK_Color = swatch("pnTextBK_Color", TextProp::BoxColor);
    pnTextBK_Color->hide(); // the box colour has no row of its own; it follows the focused box

    auto spin = [this](const char* name, TextPropRange range, TextProp prop) {
        auto* e = new TMySpinEdit(pnTextParam);
        e->setObjectName(QString::fromLatin1(name));
        e->SetMinValue(range.min);
        e->SetMaxValue(range.max);
        e->resize(s(60), s(24));
        e->setStyleSheet(QStringLiteral("background:#2B2B2B;color:#FFFFFF;border:1px solid #3A3D46;"));
        connect(e, &QLineEdit::textChanged, this, [this, e, prop] { sizeChanged(e, prop); });
        SelectAllOnFirstClick(e, true);
        for (int mode : {1, 2}) {
            auto* b = new TRdImageButton(pnTextParam);
            b->setObjectName(QString::fromLatin1(name) +
                             (mode == 1 ? QStringLiteral("_Up") : QStringLiteral("_Down")));
            b->resize(s(14), s(10));
            b->SetStretch(true);
            connect(b, &TRdImageButton::OnClick, this, [e, mode] {
                bool ok = false;
                e->text().toInt(&ok);
                if (ok) // nothing while the text is not a number
                    SpinEditStep(e, mode);
            });
        }
        return e;
    };
    edFontSize = spin("edFontSize", kFontSizeRange, TextProp::Size);
    edStrokeSize = spin("edStrokeSize", kStrokeSizeRange, TextProp::StrokeSize);

    auto toggle = [this](const char* name, TextProp prop, const QString& stem) {
        TRdImageButton* b = pictureButton(pnTextParam, name, 24, 24);
        connect(b, &TRdImageButton::OnClick, this, [this, b, prop, stem] {
            const bool on = b->property("Tag").toInt() == 0;
            setStyleButton(b, stem, on);
            if (!m_bIsSettingCtrlValue)
                change(prop, on ? 1 : 0);
        });
        return b;
    };
    btnBold = toggle("btnBold", TextProp::Bold, QStringLiteral("Bold"));
    btnItalic = toggle("btnItalic", TextProp::Italic, QStringLiteral("Italic"));
    btnUnderLine = toggle("btnUnderLine", TextProp::Underline, QStringLiteral("UnderLine"));
    chkShadow = pictureButton(pnTextParam, "chkShadow", 14, 14);
    connect(chkShadow, &TRdImageButton::OnClick, this, [this] {
        const bool on = chkShadow->property("Tag").toInt() == 0;
        setShadowBox(on);
        if (!m_bIsSettingCtrlValue)
            change(TextProp::Shadow, on ? 1 : 0);
    });
    for (int v = 0; v < 6; ++v) {
        TRdImageButton* b = pictureButton(pnTextParam, kAlignNames[v], 20, 20);
        connect(b, &TRdImageButton::OnClick, this, [this, v] {
            showAlignment(v);
            if (!m_bIsSettingCtrlValue)
                change(TextProp::Alignment, v);
        });
        m_alignButtons.append(b);
    }
    sliderRow("pnTextTrans", "tbTextTrans", "editTextTrans", "btnReset_editTextTrans", kOpacityRange.max, 100,
              TextProp::Opacity, tbTextTrans, editTextTrans);
    sliderRow("pnRotateText", "tbRotateText", "editRotateText", "btnReset_editRotateText", kRotationRange.max,
              0, TextProp::Rotation, tbRotateText, editRotateText);
}

void TTextEditPanel::sliderRow(const char* row, const char* tb, const char* edit, const char* reset, int max,
                               int resetTo, TextProp prop, QSlider*& slider, QLineEdit*& box) {
    QWidget* panel = new QWidget(pnTextParam);
    panel->setObjectName(QString::fromLatin1(row));
    panel->resize(s(300), s(24));
    slider = new QSlider(Qt::Horizontal, panel);
    slider->setObjectName(QString::fromLatin1(tb));
    slider->setRange(0, max);
    slider->setGeometry(s(15), 0, s(170), s(24));
    slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{height:4px;background:#3A3D46;border-radius:2px;}"
        "QSlider::sub-page:horizontal{background:#3D8BFF;border-radius:2px;}"
        "QSlider::handle:horizontal{background:#FFFFFF;width:12px;margin:-4px 0;border-radius:6px;}"));
    box = new QLineEdit(panel);
    box->setObjectName(QString::fromLatin1(edit));
    box->setGeometry(s(15 + 170 + 18), 0, s(50), s(24));
    box->setStyleSheet(QStringLiteral("background:#2B2B2B;color:#FFFFFF;border:1px solid #3A3D46;"));
    TRdImageButton* resetButton = pictureButton(panel, reset, 16, 16);
    resetButton->move(s(15 + 170 + 18 + 50 + 8), s(4));
    QSlider* sl = slider;
    QLineEdit* bx = box;
    // The knob's press records the drag's one undo step; the moves that follow record none.
    connect(sl, &QSlider::sliderPressed, this, [this] {
        if (!m_bIsSettingCtrlValue)
            m_model.SliderPressed();
    });
    connect(sl, &QSlider::valueChanged, this,
            [this, sl, bx, prop, resetTo, resetButton] { sliderMoved(sl, bx, prop, resetTo, resetButton); });
    connect(bx, &QLineEdit::editingFinished, this, [this, sl, bx] { commitSliderBox(sl, bx); });
    SelectAllOnFirstClick(bx, false);
    panel->installEventFilter(this); // a press on the row commits the typed value
    connect(resetButton, &TRdImageButton::OnClick, this, [sl, resetTo] { sl->setValue(resetTo); });
    sliderMoved(sl, bx, prop, resetTo, resetButton);
}

void TTextEditPanel::commitSliderBox(QSlider* slider, QLineEdit* box) {
    // The typed number within the slider's range; a text that is not a number keeps the position.
    bool ok = false;
    const int v = box->text().trimmed().remove(QChar(0xB0)).toInt(&ok);
    if (ok)
        slider->setValue(std::clamp(v, slider->minimum(), slider->maximum()));
    box->setText(QString::number(slider->value()) +
                 (slider == tbRotateText ? QStringLiteral("°") : QString()));
}

void TTextEditPanel::rowPanelPressed(QWidget* row) {
    // The opacity row commits only its own box; the rotation row and the parameter panel all.
    commitSliderBox(tbTextTrans, editTextTrans);
    if (row != tbTextTrans->parentWidget())
        commitSliderBox(tbRotateText, editRotateText);
    // Leaving a size field runs its exit, which puts the remembered text back when empty.
    sbTextOption->setFocus();
}

void TTextEditPanel::sliderMoved(QSlider* slider, QLineEdit* box, TextProp prop, int resetTo,
                                 QWidget* reset) {
    reset->setVisible(slider->value() != resetTo);
    box->setText(QString::number(slider->value()) +
                 (prop == TextProp::Rotation ? QStringLiteral("°") : QString()));
    box->setCursorPosition(int(box->text().size()));
    if (!m_bIsSettingCtrlValue)
        change(prop, slider->value());
}

void TTextEditPanel::sizeChanged(TMySpinEdit* edit, TextProp prop) {
    if (m_bIsSettingCtrlValue || edit->isHidden())
        return;
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    if (!ok)
        return;
    // A value out of range is set back into it; setting it runs this again, which applies it.
    if (v > edit->MaxValue() || (prop == TextProp::Size && v < edit->MinValue())) {
        edit->SetValue(v);
        return;
    }
    change(prop, v);
    if (prop == TextProp::Size && m_hooks.hideGuideLines)
        m_hooks.hideGuideLines();
}

void TTextEditPanel::change(TextProp prop, int value, const QString& font) {
    if (m_bIsSettingCtrlValue)
        return;
    m_model.Change(prop, value, font);
}

void TTextEditPanel::setStyleButton(TRdImageButton* b, const QString& stem, bool on) {
    b->setProperty("Tag", on ? 1 : 0);
    const QString sel = stem + QStringLiteral("_Selected.png"), normal = stem + QStringLiteral("_Normal.png");
    if (on)
        setPictures(b, sel, sel, sel); // no hover picture while on
    else
        setPictures(b, normal, stem + QStringLiteral("_On.png"), normal);
}

void TTextEditPanel::setShadowBox(bool on) {
    chkShadow->setProperty("Tag", on ? 1 : 0);
    const QString pic = on ? QStringLiteral("chk_Check.png") : QStringLiteral("chk_NoCheck.png");
    setPictures(chkShadow, pic, pic, pic);
    pnColorShadow->setEnabled(on);
}

void TTextEditPanel::showAlignment(int value) {
    for (int v = 0; v < m_alignButtons.size(); ++v) {
        TRdImageButton* b = m_alignButtons[v];
        const QString stem = QString::fromLatin1(kAlignNames[v]);
        const QString down = stem + QStringLiteral("_Down.png");
        b->setProperty("Tag", v == value ? 1 : 0);
        if (v == value)
            setPictures(b, down, down, down);
        else
            setPictures(b, stem + QStringLiteral("_Normal.png"), stem + QStringLiteral("_On.png"), down);
    }
}

void TTextEditPanel::setSwatch(QLabel* swatch, uint32_t colour) {
    swatch->setProperty("colour", uint(colour));
    swatch->setStyleSheet(colourSheet(colour));
}

void TTextEditPanel::pickInto(QLabel* swatch, TextProp prop) {
    if (!swatch->isEnabled() || !m_hooks.pickColour)
        return;
    uint32_t c = swatch->property("colour").toUInt();
    if (!m_hooks.pickColour(c))
        return;
    setSwatch(swatch, c);
    change(prop, int(c));
}

void TTextEditPanel::UpdateTextInfoToCtrl(const TTextInfo* pText) {
    showAlignment(-1);
    if (!pText) {
        cmbTextFont->setCurrentIndex(cmbTextFont->count() > 0 ? 0 : -1);
        const uint32_t window = 0x1A2024; // the panel's colour
        for (QLabel* sw : {pnColorText, pnColorStroke, pnColorShadow})
            setSwatch(sw, window);
        edStrokeSize->SetValue(1);
        setShadowBox(false);
        edFontSize->hide();
        m_tips.value(QStringLiteral("lblSizeTip"))->hide();
        edFontSize->setText(QStringLiteral("0"));
        tbTextTrans->setValue(100);
        tbRotateText->setValue(0);
        mmText->clear();
        setStyleButton(btnBold, QStringLiteral("Bold"), false);
        setStyleButton(btnItalic, QStringLiteral("Italic"), false);
        setStyleButton(btnUnderLine, QStringLiteral("UnderLine"), false);
        selectEffectTile(-1);
        InitTextEditUIPosition();
        return;
    }
    const RD_VE_TEXT_PARAM& p = pText->TextParam;
    if (p.nType == 0) {
        // A named font that is not installed is drawn in another face: the box shows that one.
        const QString named = textctrl::ParamFontName(p);
        int font = named.isEmpty() ? -1 : cmbTextFont->findText(named, Qt::MatchFixedString);
        if (font < 0)
            font = cmbTextFont->findText(textctrl::ResolveFontFamily(named), Qt::MatchFixedString);
        cmbTextFont->setCurrentIndex(font);
        setSwatch(pnColorText, p.clrText);
        setSwatch(pnColorStroke, p.clrStroke);
        setSwatch(pnColorShadow, p.clrShadow);
        edStrokeSize->setText(QString::number(p.nStrokeSize));
        {
            // The memo shows the text; the window already has it.
            QScopedValueRollback memo(m_bIsSettingCtrlValue, true);
            const QString t = TextParamText(p);
            if (mmText->toPlainText() != t)
                mmText->setPlainText(t);
        }
        tbRotateText->setValue(pText->nAngle);
        tbTextTrans->setValue(int(std::lround(p.dbTranspancy * 100)));
        const bool sized = p.nFontSize != 0;
        m_tips.value(QStringLiteral("lblSizeTip"))->setVisible(sized);
        edFontSize->setVisible(sized);
        if (sized)
            edFontSize->setText(QString::number(p.nFontSize));
        else
            edFontSize->setText(QStringLiteral("0"));
        setShadowBox(p.nShadow != 0);
        setStyleButton(btnBold, QStringLiteral("Bold"), (p.nBold & 0xFF) != 0);
        setStyleButton(btnItalic, QStringLiteral("Italic"), (p.nItalic & 0xFF) != 0);
        setStyleButton(btnUnderLine, QStringLiteral("UnderLine"), (p.nUnderLine & 0xFF) != 0);
        showAlignment(PropValue(p, TextProp::Alignment));
    } else {
        setSwatch(pnTextBK_Color, p.clrRect);
    }
    // The effect tile of the text's animation (the first tile when no tile has it).
    const int tile = TileIndexOfAnimation(m_effects, pText->nAnimation);
    selectEffectTile(m_effects.isEmpty() ? -1 : tile >= 0 ? tile : 0);
    InitTextEditUIPosition();
}

} // namespace tx
