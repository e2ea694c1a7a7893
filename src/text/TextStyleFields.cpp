/*
 * Builds the style controls that the text and subtitle panels share and carries values both ways
 * between them and the panel. A user's action arrives as a control's signal or through the event
 * filter, updates the look of the control and ends in change(), which hands it to the panel's
 * hook. Fill goes the other way: it writes a record into the same controls and so sets off the
 * same signals, which is why the panel's flag, held here by reference, must be set around it.
 * Controls are looked up by their text panel names, and NameOf turns these into the object names
 * of the panel being built. PlaceRows lays everything out from the current caption texts, so it
 * has to run again when those change.
 */
#include "text/TextStyleFields.h"

#include "text/TextEditPanelParts.h"
#include "textctrl/TextFonts.h"
#include "textctrl/TextRender.h"
#include "widgets/MySpinEdit.h"
#include "widgets/PropertyPanelParts.h"
#include "widgets/RdImageButton.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace tx {

using namespace panel;

namespace {

// The names of the subtitle panel's fields, by the text panel's name of the same field.
struct NamePair {
    // text is the search key and subtitle the object name given in its place.
    const char *text, *subtitle;
};
// A table is needed because the subtitle names follow no single rule: edFontSize gains a suffix,
// while edFontSize_Up becomes btnFontSize_Up_Subtitle. The rotation row and the box colour have no
// entry, as they are made for the text panel alone.
constexpr NamePair kNames[] = {
    {"cmbTextFont", "cmbSubtitleFont"},
    {"lblTextFont", "lblSubtitleFont"},
    {"btnTextFont", "btnSubtitleFont"},
    {"pnTextFont", "pnSubtitleFont"},
    {"pnColorText", "pnColorSubtitle"},
    {"pnColorStroke", "pnColorStroke_Subtitle"},
    {"pnColorShadow", "pnColorShadow_Subtitle"},
    {"edFontSize", "edFontSize_Subtitle"},
    {"edFontSize_Up", "btnFontSize_Up_Subtitle"},
    {"edFontSize_Down", "btnFontSize_Down_Subtitle"},
    {"edStrokeSize", "edStrokeSize_Subtitle"},
    {"edStrokeSize_Up", "btnStrokeSize_Up_Subtitle"},
    {"edStrokeSize_Down", "btnStrokeSize_Down_Subtitle"},
    {"btnBold", "btnBold_Subtitle"},
    {"btnItalic", "btnItalic_Subtitle"},
    {"btnUnderLine", "btnUnderLine_Subtitle"},
    {"chkShadow", "chkShadow_Subtitle"},
    {"pnTextTrans", "pnSubtitleTrans"},
    {"tbTextTrans", "tbSubtitleTrans"},
    {"editTextTrans", "editSubtitleTrans"},
    {"btnReset_editTextTrans", "btnReset_editSubtitleTrans"},
    {"btnSetTransUp", "btnSubtitleTransValueUp"},
    {"btnSetTransDown", "btnSubtitleTransValueDown"},
    // Row captions.
    {"lblTextFontTip", "lblSubtitleFontTip"},
    {"lblTextColorTip", "lblColorSubtitleTip"},
    {"lblSizeTip", "lblFontSize_SubtitleTip"},
    {"lblTextTypeTip", "lblTypeSubtitleTip"},
    {"lblAlignmentTip", "lblAlignmentSubtitleTip"},
    {"lblTextTransTip", "lblSubtitleTransTip"},
    {"lblStrokeTip", "lblStrokeSize_SubtitleTip"},
    {"lblStrokeColor", "lblColorStroke_SubtitleTip"},
    {"lblShadow", "lblShadow_Subtitle"},
    {"lblColorShadow", "lblColorShadow_SubtitleTip"},
};

// Captions made by the constructor and keyed in m_tips by these names in both panels. A caption
// that PlaceRows asks for must be listed here, or Tip gives it a null label.
constexpr const char* kTips[] = {"lblTextFontTip",  "lblTextColorTip", "lblSizeTip",       "lblTextTypeTip",
                                 "lblAlignmentTip", "lblTextTransTip", "lblRotateTextTip", "lblStrokeTip",
                                 "lblStrokeColor",  "lblShadow",       "lblColorShadow"};

} // namespace

// Searches the pair table first, then the alignment names. A name found in neither comes back
// unchanged, as does any name in the text panel.
QString TTextStyleFields::NameOf(const char* textPanelName) const {
    if (m_panel == Panel::Subtitle) {
        for (const NamePair& n : kNames)
            if (qstrcmp(n.text, textPanelName) == 0)
                return QString::fromLatin1(n.subtitle);
        for (const char* align : kAlignNames) // the alignment buttons end in "_Subtitle"
            if (qstrcmp(align, textPanelName) == 0)
                return QString::fromLatin1(align) + QStringLiteral("_Subtitle");
    }
    return QString::fromLatin1(textPanelName);
}

// The controls are children of pnParam and this object is too, so they go when it goes. The flag
// behind setting is kept as a reference and must outlive this object. It should already be set
// here, because building a slider row calls change() once with the start position.
TTextStyleFields::TTextStyleFields(QWidget* param, Panel panel, bool& setting, Hooks hooks)
    : QObject(param), pnParam(param), m_panel(panel), m_setting(setting), m_hooks(std::move(hooks)) {
    const bool text = panel == Panel::Text;
    // The rotation caption is skipped for the subtitle panel, which has no rotation row.
    for (const char* tip : kTips)
        if (text || qstrcmp(tip, "lblRotateTextTip") != 0)
            m_tips.insert(QString::fromLatin1(tip), PropertyTipLabel(pnParam, NameOf(tip)));

    // Font: the list, its name label (the chosen name in its own font) and the drop-down button.
    cmbFont = new QComboBox(pnParam);
    cmbFont->setObjectName(NameOf("cmbTextFont"));
    cmbFont->resize(s(260), s(28));
    if (m_hooks.fonts)
        cmbFont->addItems(m_hooks.fonts());
    // Each entry is drawn in its own font.
    for (int i = 0; i < cmbFont->count(); ++i) {
        // The font is stored under the item's FontRole, so the list shows a preview without a
        // delegate of its own.
        QFont f(cmbFont->itemText(i));
        f.setPixelSize(s(13));
        cmbFont->setItemData(i, f, Qt::FontRole);
    }
    // The label is a child of the combo box and covers its text, so clicks on the name reach the
    // label. The event filter turns their release into opening or closing the list.
    lblFont = new QLabel(cmbFont);
    lblFont->setObjectName(NameOf("lblTextFont"));
    lblFont->setStyleSheet(QStringLiteral("color:#FFFFFF;background:#2B2B2B;"));
    lblFont->setCursor(Qt::PointingHandCursor);
    lblFont->installEventFilter(this);
    btnFont = pictureButton(cmbFont, NameOf("btnTextFont").toLatin1().constData(), 20, 20);
    connect(btnFont, &TRdImageButton::OnClick, this, [this] { toggleFontList(); });
    // currentIndexChanged also fires when Fill sets the index, so it just refreshes the shown
    // name. The change is sent from activated, which Qt emits for a user's choice alone.
    connect(cmbFont, &QComboBox::currentIndexChanged, this, [this] { showFontName(); });
    connect(cmbFont, &QComboBox::activated, this, [this](int index) {
        showFontName();
        change(TextProp::Font, 0, cmbFont->itemText(index));
    });

    pnColorText = swatch("pnColorText", TextProp::TextColor);
    pnColorStroke = swatch("pnColorStroke", TextProp::StrokeColor);
    pnColorShadow = swatch("pnColorShadow", TextProp::ShadowColor);
    if (text) {
        pnBoxColor = swatch("pnTextBK_Color", TextProp::BoxColor);
        pnBoxColor->hide(); // the box colour has no row of its own; it follows the focused box
    }

    edFontSize = spin("edFontSize", "edFontSize_Up", "edFontSize_Down", kFontSizeRange, TextProp::Size);
    edStrokeSize =
        spin("edStrokeSize", "edStrokeSize_Up", "edStrokeSize_Down", kStrokeSizeRange, TextProp::StrokeSize);

    // Makes an on/off button whose state lives in its "Tag" property. A click reads the old state
    // and flips it: Tag 0 gives on, sends 1 and leaves Tag 1, so the next click sends 0.
    auto toggle = [this](const char* name, TextProp prop, const QString& stem) {
        TRdImageButton* b = pictureButton(pnParam, NameOf(name).toLatin1().constData(), 24, 24);
        connect(b, &TRdImageButton::OnClick, this, [this, b, prop, stem] {
            const bool on = b->property("Tag").toInt() == 0;
            setStyleButton(b, stem, on);
            change(prop, on ? 1 : 0);
        });
        return b;
    };
    btnBold = toggle("btnBold", TextProp::Bold, QStringLiteral("Bold"));
    btnItalic = toggle("btnItalic", TextProp::Italic, QStringLiteral("Italic"));
    btnUnderLine = toggle("btnUnderLine", TextProp::Underline, QStringLiteral("UnderLine"));
    chkShadow = pictureButton(pnParam, NameOf("chkShadow").toLatin1().constData(), 14, 14);
    connect(chkShadow, &TRdImageButton::OnClick, this, [this] {
        const bool on = chkShadow->property("Tag").toInt() == 0;
        // The look and the enabled state of the colour swatch are updated before the change goes
        // out, so a hook that refills the panel has the last word.
        setShadowBox(on);
        change(TextProp::Shadow, on ? 1 : 0);
    });
    // The loop index is at once the position in kAlignNames, the position in alignButtons and the
    // value sent out, so the three must keep the same order.
    for (int v = 0; v < 6; ++v) {
        TRdImageButton* b = pictureButton(pnParam, NameOf(kAlignNames[v]).toLatin1().constData(), 20, 20);
        connect(b, &TRdImageButton::OnClick, this, [this, v] {
            ShowAlignment(v);
            change(TextProp::Alignment, v);
        });
        alignButtons.append(b);
    }
    sliderRow("pnTextTrans", "tbTextTrans", "editTextTrans", "btnReset_editTextTrans", "btnSetTransUp",
              "btnSetTransDown", kOpacityRange.max, 100, TextProp::Opacity, tbTrans, editTrans);
    if (text)
        sliderRow("pnRotateText", "tbRotateText", "editRotateText", "btnReset_editRotateText",
                  "btnSetRotateUp", "btnSetRotateDown", kRotationRange.max, 0, TextProp::Rotation, tbRotate,
                  editRotate);
    pnParam->installEventFilter(this); // a press on it commits the typed values
}

// Gives null for a name that has no caption in this panel, such as lblRotateTextTip in the
// subtitle panel.
QLabel* TTextStyleFields::Tip(const char* textPanelName) const {
    return m_tips.value(QString::fromLatin1(textPanelName));
}

QLabel* TTextStyleFields::swatch(const char* name, TextProp prop) {
    auto* l = new QLabel(pnParam);
    l->setObjectName(NameOf(name));
    l->resize(s(68), s(24));
    l->setCursor(Qt::PointingHandCursor);
    // The property marks the label as a swatch for the event filter and tells it which value a
    // picked colour belongs to.
    l->setProperty("textProp", int(prop));
    l->installEventFilter(this);
    return l;
}

// Makes a number field with its two step buttons. The limits are set before textChanged is
// connected, so setting them reports nothing. The buttons are recorded in m_spinButtons, from
// which LoadPictures and PlaceSpinButtons find them.
TMySpinEdit* TTextStyleFields::spin(const char* name, const char* up, const char* down, TextPropRange range,
                                    TextProp prop) {
    auto* e = new TMySpinEdit(pnParam);
    e->setObjectName(NameOf(name));
    e->SetMinValue(range.min);
    e->SetMaxValue(range.max);
    e->resize(s(60), s(24));
    e->setStyleSheet(QStringLiteral("background:#2B2B2B;color:#FFFFFF;border:1px solid #3A3D46;"));
    connect(e, &QLineEdit::textChanged, this, [this, e, prop] { sizeChanged(e, prop); });
    SelectAllOnFirstClick(e, true);
    QPair<TRdImageButton*, TRdImageButton*> buttons;
    // Mode 1 is the upper button and mode 2 the lower one; the same number is passed to
    // SpinEditStep. A step that alters the text then goes through sizeChanged like typed input.
    for (int mode : {1, 2}) {
        auto* b = new TRdImageButton(pnParam);
        b->setObjectName(NameOf(mode == 1 ? up : down));
        b->resize(s(14), s(10));
        b->SetStretch(true);
        connect(b, &TRdImageButton::OnClick, this, [e, mode] {
            bool ok = false;
            e->text().toInt(&ok);
            if (ok) // nothing while the text is not a number
                SpinEditStep(e, mode);
        });
        (mode == 1 ? buttons.first : buttons.second) = b;
    }
    m_spinButtons.insert(e, buttons);
    return e;
}

// Makes a row of slider, number box, arrows and reset button, and hands slider and box back
// through the last two parameters. Slider, arrows, reset and typed numbers all end in the slider's
// valueChanged, so sliderMoved is the one place that updates the row and reports the value.
void TTextStyleFields::sliderRow(const char* row, const char* tb, const char* edit, const char* reset,
                                 const char* up, const char* down, int max, int resetTo, TextProp prop,
                                 QSlider*& slider, QLineEdit*& box) {
    QWidget* panel = new QWidget(pnParam);
    panel->setObjectName(NameOf(row));
    // The terms are the left margin, slider, gap, box, arrows, gap, reset button and right margin:
    // 295 before scaling. The geometry set below repeats these numbers, so they have to be altered
    // together.
    panel->resize(s(15 + 170 + 18 + 50 + 16 + 6 + 16 + 4), s(24));
    slider = new QSlider(Qt::Horizontal, panel);
    slider->setObjectName(NameOf(tb));
    slider->setRange(0, max);
    slider->setGeometry(s(15), 0, s(170), s(24));
    slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{height:4px;background:#3A3D46;border-radius:2px;}"
        "QSlider::sub-page:horizontal{background:#3D8BFF;border-radius:2px;}"
        "QSlider::handle:horizontal{background:#FFFFFF;width:12px;margin:-4px 0;border-radius:6px;}"));
    box = new QLineEdit(panel);
    box->setObjectName(NameOf(edit));
    box->setGeometry(s(15 + 170 + 18), 0, s(50), s(24));
    box->setStyleSheet(QStringLiteral("background:#2B2B2B;color:#FFFFFF;border:1px solid #3A3D46;"));
    // The arrows beside the box step the position by one.
    QPair<TRdImageButton*, TRdImageButton*> arrows;
    QSlider* sl = slider;
    QLineEdit* bx = box;
    for (int step : {1, -1}) {
        auto* b = new TRdImageButton(panel);
        b->setObjectName(NameOf(step > 0 ? up : down));
        b->resize(s(14), s(10));
        b->SetStretch(true);
        b->move(box->geometry().right() + 2, step > 0 ? 1 : box->geometry().bottom() - s(10));
        // QSlider keeps the value within its range and emits nothing when it does not move, so a
        // step at either end reports no change.
        connect(b, &TRdImageButton::OnClick, this, [sl, step] { sl->setValue(sl->value() + step); });
        (step > 0 ? arrows.first : arrows.second) = b;
    }
    m_sliderArrows.insert(box, arrows);
    TRdImageButton* resetButton = pictureButton(panel, NameOf(reset).toLatin1().constData(), 16, 16);
    resetButton->move(box->geometry().right() + 2 + s(14) + s(6), s(4));
    // The knob's press records the drag's one undo step; the moves that follow record none.
    connect(sl, &QSlider::sliderPressed, this, [this] {
        if (!m_setting && m_hooks.sliderPressed)
            m_hooks.sliderPressed();
    });
    connect(sl, &QSlider::valueChanged, this,
            [this, sl, bx, prop, resetTo, resetButton] { sliderMoved(sl, bx, prop, resetTo, resetButton); });
    // editingFinished comes on Return and when the box loses the focus; until then typed text does
    // not move the slider.
    connect(bx, &QLineEdit::editingFinished, this, [this, sl, bx] { CommitSliderBox(sl, bx); });
    SelectAllOnFirstClick(bx, false);
    panel->installEventFilter(this); // a press on the row commits the typed value
    m_sliderRows.append(panel);
    connect(resetButton, &TRdImageButton::OnClick, this, [sl, resetTo] { sl->setValue(resetTo); });
    // Brings the box and reset button in line with the start position 0, for which no signal was
    // emitted. The opacity row thus starts with its reset button shown (0 is not 100) and the
    // rotation row with it hidden. This also calls change(), which stays silent while the panel's
    // flag is set.
    sliderMoved(sl, bx, prop, resetTo, resetButton);
}

void TTextStyleFields::CommitSliderBox(QSlider* slider, QLineEdit* box) {
    // The typed number within the slider's range; a text that is not a number keeps the position.
    bool ok = false;
    // The degree sign shown in the rotation box is taken off before parsing: "45°" gives 45. A
    // typed -5 parses too and is then clamped to 0, the lower end of both sliders.
    const int v = box->text().trimmed().remove(QChar(0xB0)).toInt(&ok);
    if (ok)
        slider->setValue(std::clamp(v, slider->minimum(), slider->maximum()));
    // The text is rewritten even when the slider did not move, since no signal would then replace
    // a rejected or clamped entry.
    box->setText(QString::number(slider->value()) + (slider == tbRotate ? QStringLiteral("°") : QString()));
}

void TTextStyleFields::CommitSliderBoxes(QWidget* row) {
    // The opacity row commits only its own box; the rotation row and the parameter panel all.
    CommitSliderBox(tbTrans, editTrans);
    // tbRotate is null in the subtitle panel, where the opacity box is the only one to commit.
    if (tbRotate && row != tbTrans->parentWidget())
        CommitSliderBox(tbRotate, editRotate);
}

// Runs for moves by the user and by Fill alike. The box and reset button follow in both cases;
// change() alone decides whether the value is reported.
void TTextStyleFields::sliderMoved(QSlider* slider, QLineEdit* box, TextProp prop, int resetTo,
                                   QWidget* reset) {
    reset->setVisible(slider->value() != resetTo);
    box->setText(QString::number(slider->value()) +
                 (prop == TextProp::Rotation ? QStringLiteral("°") : QString()));
    box->setCursorPosition(int(box->text().size()));
    change(prop, slider->value());
}

// Handles each edit of the two size fields, key by key. An empty or half-typed text that is no
// number is left alone, so the last valid size stays in force while typing.
void TTextStyleFields::sizeChanged(TMySpinEdit* edit, TextProp prop) {
    if (m_setting || edit->isHidden())
        return;
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    if (!ok)
        return;
    // A value out of range is set back into it; setting it runs this again, which applies it.
    if (v > edit->MaxValue() || (prop == TextProp::Size && v < edit->MinValue())) {
        edit->SetValue(v);
        if (m_panel == Panel::Subtitle && prop == TextProp::Size)
            edit->setCursorPosition(int(edit->text().size()));
        // Returning here keeps the out-of-range number from being reported after the corrected
        // one.
        return;
    }
    change(prop, v);
    if (prop == TextProp::Size && m_hooks.sizeApplied)
        m_hooks.sizeApplied(prop);
}

// The single way out for user changes. While the panel's flag is set nothing passes, which keeps
// Fill from writing a record's values back as edits. A new control should report through here and
// not call the hook itself.
void TTextStyleFields::change(TextProp prop, int value, const QString& font) {
    if (m_setting || !m_hooks.change)
        return;
    m_hooks.change(prop, value, font);
}

// With no entry chosen (index -1) the label is emptied and the combo box keeps its present family;
// the pixel size is set either way.
void TTextStyleFields::showFontName() {
    const int index = cmbFont->currentIndex();
    QFont f = index >= 0 ? QFont(cmbFont->itemText(index)) : cmbFont->font();
    f.setPixelSize(s(13));
    cmbFont->setFont(f);
    lblFont->setFont(f); // the chosen name shown in its own font
    lblFont->setText(index >= 0 ? cmbFont->itemText(index) : QString());
}

void TTextStyleFields::toggleFontList() {
    // The name label leads here as well as the button, so the button's enabled state is checked
    // for both.
    if (!btnFont->isEnabled())
        return;
    if (cmbFont->view() && cmbFont->view()->isVisible())
        cmbFont->hidePopup();
    else
        cmbFont->showPopup();
    cmbFont->update();
    cmbFont->setFocus();
}

// Sets the look and the "Tag" state together without reporting anything, so both a click and Fill
// can use it. The click handler reads Tag to find the next state, so it must not be set apart from
// the pictures.
void TTextStyleFields::setStyleButton(TRdImageButton* b, const QString& stem, bool on) {
    b->setProperty("Tag", on ? 1 : 0);
    const QString sel = stem + QStringLiteral("_Selected.png"), normal = stem + QStringLiteral("_Normal.png");
    if (on)
        setPictures(b, sel, sel, sel); // no hover picture while on
    else
        setPictures(b, normal, stem + QStringLiteral("_On.png"), normal);
}

void TTextStyleFields::setShadowBox(bool on) {
    chkShadow->setProperty("Tag", on ? 1 : 0);
    const QString pic = on ? QStringLiteral("chk_Check.png") : QStringLiteral("chk_NoCheck.png");
    setPictures(chkShadow, pic, pic, pic);
    pnColorShadow->setEnabled(on);
}

// Presses the button whose index equals value and releases the rest; -1 matches no index and
// releases all. Nothing is reported from here: the click handler sends the change itself.
void TTextStyleFields::ShowAlignment(int value) {
    for (int v = 0; v < alignButtons.size(); ++v) {
        TRdImageButton* b = alignButtons[v];
        const QString stem = QString::fromLatin1(kAlignNames[v]); // both panels show the same pictures
        const QString down = stem + QStringLiteral("_Down.png");
        b->setProperty("Tag", v == value ? 1 : 0);
        if (v == value)
            setPictures(b, down, down, down);
        else
            setPictures(b, stem + QStringLiteral("_Normal.png"), stem + QStringLiteral("_On.png"), down);
    }
}

void TTextStyleFields::setSwatch(QLabel* swatch, uint32_t colour) {
    // The property holds the exact value that pickInto opens the colour dialog with; the style
    // sheet is for display.
    swatch->setProperty("colour", uint(colour));
    swatch->setStyleSheet(colourSheet(colour));
}

void TTextStyleFields::pickInto(QLabel* swatch, TextProp prop) {
    // An event filter still sees the mouse on a disabled widget, so the shadow swatch has to be
    // checked here while the shadow is off.
    if (!swatch->isEnabled() || !m_hooks.pickColour)
        return;
    uint32_t c = swatch->property("colour").toUInt();
    if (!m_hooks.pickColour(c))
        return;
    setSwatch(swatch, c);
    // The colour travels as an int, so one with its top bit set arrives negative: 0xFF000000
    // becomes -16777216. The receiver gets the same bits by casting back to an unsigned type.
    change(prop, int(c));
}

void TTextStyleFields::LoadPictures() {
    for (auto it = m_spinButtons.cbegin(); it != m_spinButtons.cend(); ++it)
        for (auto [b, dir] : {std::pair{it->first, "Up"}, std::pair{it->second, "Down"}}) {
            const QString pic = QStringLiteral("btnSetValue%1_Normal.png").arg(QLatin1String(dir));
            setPictures(b, pic, pic, pic);
        }
    for (auto it = m_sliderArrows.cbegin(); it != m_sliderArrows.cend(); ++it)
        for (auto [b, dir] : {std::pair{it->first, "Up"}, std::pair{it->second, "Down"}}) {
            const QString pic = QStringLiteral("btnSetValue%1_Normal.png").arg(QLatin1String(dir));
            setPictures(b, pic, pic, pic);
        }
    // Reset buttons are found by the start of their object name, which is "btnReset_" in both
    // panels; a row whose button is named otherwise would get no picture here. The style,
    // alignment and shadow buttons are not touched: their pictures are set along with their state.
    for (QWidget* row : m_sliderRows)
        for (TRdImageButton* b : row->findChildren<TRdImageButton*>())
            if (b->objectName().startsWith(QLatin1String("btnReset_")))
                setPictures(b, QStringLiteral("btnReset_Normal.png"), QStringLiteral("btnReset_On.png"),
                            QStringLiteral("btnReset_Down.png"));
    setPictures(btnFont, QStringLiteral("btnSetValueDown_Normal.png"),
                QStringLiteral("btnSetValueDown_Normal.png"), QStringLiteral("btnSetValueDown_Normal.png"));
}

// Works from the present geometry of the fields, so it has to follow any move or resize of them.
// The arrows in the slider rows were placed once by sliderRow and move with their row.
void TTextStyleFields::PlaceSpinButtons() {
    for (auto it = m_spinButtons.cbegin(); it != m_spinButtons.cend(); ++it) {
        TMySpinEdit* e = it.key();
        TRdImageButton *up = it->first, *down = it->second;
        up->move(e->geometry().right() + 2, e->y() + 1);
        down->move(e->geometry().right() + 2, e->geometry().bottom() - down->height());
        // isVisibleTo asks whether the field would show if pnParam did, so the buttons get the
        // right state even while the whole panel is hidden.
        up->setVisible(e->isVisibleTo(pnParam));
        down->setVisible(e->isVisibleTo(pnParam));
    }
    // The font's name label over the list's text, its button over the list's arrow.
    const int bw = btnFont->width();
    btnFont->move(cmbFont->width() - bw - s(4), (cmbFont->height() - btnFont->height()) / 2);
    lblFont->setGeometry(1, 1, std::max(1, btnFont->x() - 2), cmbFont->height() - 2);
    lblFont->setIndent(s(2));
}

int TTextStyleFields::PlaceRows(int labelLeft, int fieldLeft, int top, int width) {
    // Captions are set to their current text and measured before anything is placed beside them,
    // so a longer translation pushes its neighbour along. rowLabel starts a row at top; caption
    // leaves the placing to the caller.
    auto rowLabel = [&](const char* key) {
        QLabel* l = Tip(key);
        if (m_hooks.text)
            l->setText(m_hooks.text(l->objectName()));
        l->adjustSize();
        l->move(labelLeft, top);
        return l;
    };
    auto caption = [&](const char* key) {
        QLabel* l = Tip(key);
        if (m_hooks.text)
            l->setText(m_hooks.text(l->objectName()));
        l->adjustSize();
        return l;
    };
    auto centreOn = [](QWidget* wdg, QLabel* l) {
        // Keeps x and centres the field on the caption, which is why the moves below pass a y of
        // 0. A caption at y 100, 16 high, puts a field 24 high at 100 + (16 - 24) / 2 = 96.
        wdg->move(wdg->x(), l->y() + (l->height() - wdg->height()) / 2);
    };
    // Rows are 38 apart before scaling when the caption is 16 high: from top 100 its bottom() is
    // 115, and 115 + 1 + 22 gives 138. A taller caption moves the following rows down by the
    // difference.
    auto next = [&](QLabel* l) { top = l->geometry().bottom() + 1 + s(38) - s(16); };

    QLabel* l = rowLabel("lblTextFontTip");
    cmbFont->move(fieldLeft, 0);
    // The list takes the width left over, between 120 and 260 before scaling. With width 300 and
    // fieldLeft 100 it gets 170; in a very narrow panel it stays at 120 and may run past the edge.
    cmbFont->resize(std::max(s(120), std::min(s(260), width - fieldLeft - s(30))), cmbFont->height());
    centreOn(cmbFont, l);
    next(l);

    l = rowLabel("lblTextColorTip");
    pnColorText->move(fieldLeft + 2, 0);
    centreOn(pnColorText, l);
    QLabel* sizeTip = caption("lblSizeTip");
    sizeTip->move(s(204), l->y());
    edFontSize->move(sizeTip->geometry().right() + s(10), 0);
    centreOn(edFontSize, l);
    next(l);

    l = rowLabel("lblTextTypeTip");
    btnBold->move(fieldLeft, 0);
    btnItalic->move(btnBold->x() + s(32), 0);
    btnUnderLine->move(btnItalic->x() + s(32), 0);
    for (QWidget* b : {btnBold, btnItalic, btnUnderLine})
        centreOn(b, l);
    next(l);

    l = rowLabel("lblAlignmentTip");
    int x = fieldLeft;
    for (TRdImageButton* b : alignButtons) {
        b->move(x, 0);
        centreOn(b, l);
        x += b->width() + s(8);
    }
    next(l);

    l = rowLabel("lblTextTransTip");
    // The slider sits 15 inside its row, so the row starts that much further left to line the
    // slider up with the other fields.
    tbTrans->parentWidget()->move(fieldLeft - s(15), 0);
    centreOn(tbTrans->parentWidget(), l);
    next(l);

    if (tbRotate) {
        l = rowLabel("lblRotateTextTip");
        tbRotate->parentWidget()->move(fieldLeft - s(15), 0);
        centreOn(tbRotate->parentWidget(), l);
        next(l);
    }

    l = rowLabel("lblStrokeTip");
    edStrokeSize->move(fieldLeft, 0);
    centreOn(edStrokeSize, l);
    QLabel* strokeColour = caption("lblStrokeColor");
    strokeColour->move(s(204), l->y());
    pnColorStroke->move(strokeColour->geometry().right() + s(10), 0);
    centreOn(pnColorStroke, l);
    const int strokeBottom = l->geometry().bottom() + 1;

    chkShadow->move(labelLeft, strokeBottom + s(22));
    QLabel* shadow = caption("lblShadow");
    shadow->move(chkShadow->geometry().right() + 1 + s(8), chkShadow->y() - 1);
    QLabel* shadowColour = caption("lblColorShadow");
    shadowColour->move(strokeColour->x(), shadow->y());
    pnColorShadow->move(pnColorStroke->x(), 0);
    centreOn(pnColorShadow, shadowColour);

    // Comes last because the step buttons and the font label take their places from the fields
    // just moved and resized.
    PlaceSpinButtons();
    return std::max(pnColorShadow->geometry().bottom(), shadow->geometry().bottom()) + 1;
}

// Expects the panel's flag to be set by the caller; otherwise the signals set off here would
// report the record's own values as user changes.
void TTextStyleFields::Fill(const RD_VE_TEXT_PARAM* p, int angle) {
    const bool subtitle = m_panel == Panel::Subtitle;
    if (!p) {
        cmbFont->setCurrentIndex(cmbFont->count() > 0 ? 0 : -1);
        const uint32_t window = 0x1A2024; // the panel's colour
        for (QLabel* sw : {pnColorText, pnColorStroke, pnColorShadow})
            setSwatch(sw, window);
        edStrokeSize->SetValue(1);
        setShadowBox(false);
        edFontSize->setText(subtitle ? QStringLiteral("1") : QStringLiteral("0"));
        tbTrans->setValue(100);
        if (tbRotate)
            tbRotate->setValue(0);
        setStyleButton(btnBold, QStringLiteral("Bold"), false);
        setStyleButton(btnItalic, QStringLiteral("Italic"), false);
        setStyleButton(btnUnderLine, QStringLiteral("UnderLine"), false);
        ShowAlignment(-1);
        return;
    }
    // A named font that is not installed is drawn in another face: the list shows that one.
    const QString named = textctrl::ParamFontName(*p);
    // MatchFixedString ignores case. If the resolved family is not in the list either, the index
    // stays -1 and the name label is empty.
    int font = named.isEmpty() ? -1 : cmbFont->findText(named, Qt::MatchFixedString);
    if (font < 0)
        font = cmbFont->findText(textctrl::ResolveFontFamily(named), Qt::MatchFixedString);
    cmbFont->setCurrentIndex(font);
    // Called directly because setCurrentIndex emits nothing when the index stays the same.
    showFontName();
    setSwatch(pnColorText, p->clrText);
    setSwatch(pnColorStroke, p->clrStroke);
    setSwatch(pnColorShadow, p->clrShadow);
    // SetValue brings the number into the field's range, while setText shows the record's number
    // as it is. A font size of 0 therefore reads 1 in the subtitle panel and 0 in the text panel.
    if (subtitle)
        edStrokeSize->SetValue(p->nStrokeSize); // within the field's range
    else
        edStrokeSize->setText(QString::number(p->nStrokeSize));
    if (tbRotate)
        tbRotate->setValue(angle);
    // Rounded, not cut off: 0.29 * 100 comes out just below 29 in floating point and would
    // otherwise show as 28.
    tbTrans->setValue(int(std::lround(p->dbTranspancy * 100)));
    if (subtitle)
        edFontSize->SetValue(p->nFontSize); // 0 shows as 1
    else
        edFontSize->setText(QString::number(p->nFontSize));
    setShadowBox(p->nShadow != 0);
    // Only the low byte of these three fields decides, so 0x100 counts as off; the shadow field
    // above is tested whole.
    setStyleButton(btnBold, QStringLiteral("Bold"), (p->nBold & 0xFF) != 0);
    setStyleButton(btnItalic, QStringLiteral("Italic"), (p->nItalic & 0xFF) != 0);
    setStyleButton(btnUnderLine, QStringLiteral("UnderLine"), (p->nUnderLine & 0xFF) != 0);
    ShowAlignment(PropValue(*p, TextProp::Alignment));
}

void TTextStyleFields::SetBoxColour(uint32_t colour) {
    if (pnBoxColor)
        setSwatch(pnBoxColor, colour);
}

bool TTextStyleFields::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == pnParam || m_sliderRows.contains(static_cast<QWidget*>(watched)))) {
        auto* row = static_cast<QWidget*>(watched);
        // The typed values go in before the hook moves the focus. The editingFinished that the
        // focus change may cause then finds the slider already in place and reports nothing more.
        CommitSliderBoxes(row);
        if (m_hooks.rowPressed)
            m_hooks.rowPressed(row);
        // The press is used up here and does not reach the row or the panel itself.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblFont) {
            toggleFontList();
            return true;
        }
        // The name label is also a QLabel but has no "textProp", so the property is what tells a
        // swatch apart.
        if (auto* sw = qobject_cast<QLabel*>(watched); sw && sw->property("textProp").isValid()) {
            pickInto(sw, TextProp(sw->property("textProp").toInt()));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tx
