#include "text/TextEditPanel.h"

#include "core/DpiScale.h"
#include "core/Log.h"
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

int FocusCandidate(const TArrTextInfo& texts, int selectedIndex) {
    int candidate = -1;
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].TextParam.nType == 0)
            candidate = i; // the last plain text wins
    if (selectedIndex >= 0 && selectedIndex < texts.size())
        candidate = selectedIndex;
    return candidate;
}

namespace {

constexpr const char* kPanelColour = kPropertyPanelColour;
constexpr int kMemoLimit = 1024;

int s(int n) {
    return ScaleByDpi(n);
}

QPixmap skin(const QString& name, int w, int h) {
    QPixmap p;
    LoadScaledPicture(p, w, h, g_strImagesDir + name);
    return p;
}

// A button's normal, hover and press pictures from the skin folder.
void setPictures(TRdImageButton* b, const QString& normal, const QString& on, const QString& down) {
    const int w = b->width(), h = b->height();
    b->SetPicNormal(skin(normal, w, h));
    b->SetPicMouseOn(on == normal ? b->PicNormal() : skin(on, w, h));
    b->SetPicMouseDown(down == normal ? b->PicNormal() : skin(down, w, h));
    b->update();
}

TRdImageButton* pictureButton(QWidget* parent, const char* name, int w, int h) {
    auto* b = new TRdImageButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(s(w), s(h));
    b->SetStretch(true);
    return b;
}

QString colourSheet(uint32_t c) {
    return QStringLiteral("background:%1;border:1px solid #3A3D46;").arg(textctrl::ColorFromRef(c).name());
}

const char* const kAlignNames[6] = {"btnAlignment_Left",       "btnAlignment_Center",
                                    "btnAlignment_Right",      "btnAlignmentVert_Top",
                                    "btnAlignmentVert_Center", "btnAlignmentVert_Bottom"};

} // namespace

// One effect tile: its picture over its caption, framed when hovered or selected.
class TTextEffectTile : public QWidget {
public:
    TTextEffectTile(QWidget* parent, int index, const QPixmap& picture, const QString& caption)
        : QWidget(parent), m_index(index), m_picture(picture), m_caption(caption) {
        setObjectName(QStringLiteral("TextEffectTile%1").arg(index));
        const QSize pic = picture.isNull() ? QSize(s(64), s(64)) : picture.size();
        resize(pic.width() + 4, pic.height() + s(20) + 4);
        setCursor(Qt::PointingHandCursor);
    }
    int index() const { return m_index; }
    void setSelected(bool on) {
        m_selected = on;
        update();
    }
    bool selected() const { return m_selected; }
    void setCaption(const QString& c) {
        m_caption = c;
        update();
    }
    QString caption() const { return m_caption; }
    std::function<void(int)> onPress, onDouble;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(2, 2, m_picture);
        p.setPen(QColor(0xC5, 0xC9, 0xD2));
        p.drawText(QRect(0, height() - s(20), width(), s(20)), Qt::AlignCenter, m_caption);
        if (m_selected || m_hover) {
            // Border colours of the tile lists: 4316635 selected, 828836 under the mouse.
            p.setPen(QPen(textctrl::ColorFromRef(m_selected ? 4316635u : 828836u), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }
    void enterEvent(QEnterEvent*) override {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        m_hover = false;
        update();
    }
    void mousePressEvent(QMouseEvent*) override {
        if (onPress)
            onPress(m_index);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (onDouble)
            onDouble(m_index);
    }

private:
    int m_index;
    QPixmap m_picture;
    QString m_caption;
    bool m_selected = false, m_hover = false;
};

TTextEditPanel::TTextEditPanel(QWidget* pnEdit, HTEXTWND& windows, int& editIndex, Hooks hooks)
    : QWidget(pnEdit), hEditTextWnd(windows), g_nEditTextIndex(editIndex), m_hooks(std::move(hooks)),
      m_model(TextStyleTarget{
          [this] { return hEditTextWnd && g_nEditTextIndex >= 0; },
          [this] { AddTextEditTempAction(); },
          [this](RD_VE_TEXT_PARAM& p) {
              return TextWndGetTextParam(hEditTextWnd, g_nEditTextIndex, &p) != 0;
          },
          [this](const RD_VE_TEXT_PARAM& p) {
              return TextWndUpdateTextParam(hEditTextWnd, g_nEditTextIndex, p) != 0;
          },
          [this](SLIDE_RECT& rc) {
              double l, t, r, b;
              if (!TextWndGetShowRect(hEditTextWnd, g_nEditTextIndex, &l, &t, &r, &b))
                  return false;
              rc = SLIDE_RECT{float(l), float(t), float(r), float(b)};
              return true;
          },
          [this](const SLIDE_RECT& rc) {
              return TextWndSetShowRect(hEditTextWnd, g_nEditTextIndex, rc.Left, rc.Top, rc.Right,
                                        rc.Bottom) != 0;
          },
          [this](int degrees) { return TextWndUpdateAngle(hEditTextWnd, g_nEditTextIndex, degrees) != 0; },
          {}}) {
    setObjectName(QStringLiteral("pnTextEdit"));
    pnEdit->installEventFilter(this); // the panel covers pnEdit at every size
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#pnTextEdit{background:%1;}").arg(QLatin1String(kPanelColour)));

    lblEditText_TabStyle = PropertyTipLabel(this, QStringLiteral("lblEditText_TabStyle"));
    lblEditText_TabEffect = PropertyTipLabel(this, QStringLiteral("lblEditText_TabEffect"));
    for (QLabel* l : {lblEditText_TabStyle, lblEditText_TabEffect}) {
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    img_SelectLine = new QWidget(this);
    img_SelectLine->setAttribute(Qt::WA_StyledBackground);
    img_SelectLine->setStyleSheet(QStringLiteral("background:#3D8BFF;"));

    pnEditText = PropertyPanel(this, "pnEditText");
    sbTextOption = new QScrollArea(pnEditText);
    sbTextOption->setObjectName(QStringLiteral("sbTextOption"));
    sbTextOption->setFrameShape(QFrame::NoFrame);
    sbTextOption->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbTextOption->setWidgetResizable(false);
    sbTextOption->setStyleSheet(
        QStringLiteral("QScrollArea{background:%1;}").arg(QLatin1String(kPanelColour)));
    sbTextOption->viewport()->setObjectName(QStringLiteral("sbTextOption_Viewport"));
    sbTextOption->viewport()->setStyleSheet(
        QStringLiteral("QWidget#sbTextOption_Viewport{background:%1;}").arg(QLatin1String(kPanelColour)));
    m_content = PropertyPanel(nullptr, "sbTextOption_Content");
    sbTextOption->setWidget(m_content);
    sbTextOption->installEventFilter(this);

    pnListText = PropertyPanel(m_content, "pnListText");
    lblTextTip = PropertyTipLabel(pnListText, QStringLiteral("lblTextTip"));
    spmmTextBK = new QWidget(pnListText);
    spmmTextBK->setObjectName(QStringLiteral("spmmTextBK"));
    spmmTextBK->setAttribute(Qt::WA_StyledBackground);
    spmmTextBK->setStyleSheet(
        QStringLiteral("background:#1B1C21;border:1px solid #3A3D46;border-radius:4px;"));
    mmText = new QPlainTextEdit(pnListText);
    mmText->setObjectName(QStringLiteral("mmText"));
    mmText->setFrameShape(QFrame::NoFrame);
    mmText->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#1B1C21;color:#FFFFFF;}"));
    mmText->viewport()->installEventFilter(this);
    mmText->installEventFilter(this);
    connect(mmText, &QPlainTextEdit::textChanged, this, [this] {
        QString t = mmText->toPlainText();
        if (t.size() > kMemoLimit) { // the memo's limit
            t.truncate(kMemoLimit);
            QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
            mmText->setPlainText(t);
            mmText->moveCursor(QTextCursor::End);
        }
        if (m_bIsSettingCtrlValue || !hEditTextWnd || g_nEditTextIndex < 0)
            return;
        TextWndUpdateText(hEditTextWnd, g_nEditTextIndex, t);
    });
    lblNoWindows = PropertyTipLabel(pnListText, QStringLiteral("lblTextNoWindows"));
    lblNoWindows->hide();

    pnTextParam = PropertyPanel(m_content, "pnTextParam");
    buildRows();
    sbTextEffect = PropertyPanel(m_content, "sbTextEffect");
    sbTextEffect->hide();

    btnEditText_OK = pictureButton(pnEditText, "btnEditText_OK", 80, 28);
    btnEditText_Cancel = pictureButton(pnEditText, "btnEditText_Cancel", 80, 28);
    btnEditText_Reset = pictureButton(pnEditText, "btnEditText_Reset", 80, 28);
    for (TRdImageButton* b : {btnEditText_OK, btnEditText_Cancel, btnEditText_Reset}) {
        b->SetCaptionAlign(taCenter);
        b->SetFont(font(), QColor(0xD0, 0xD3, 0xDA));
    }
    connect(btnEditText_OK, &TRdImageButton::OnClick, this, &TTextEditPanel::btnEditText_OKClick);
    connect(btnEditText_Cancel, &TRdImageButton::OnClick, this, &TTextEditPanel::btnEditText_CancelClick);
    connect(btnEditText_Reset, &TRdImageButton::OnClick, this, &TTextEditPanel::btnEditText_ResetClick);

    InitTextEditUIPosition();
    UpdateTextInfoToCtrl(nullptr);
    hide();
}

TTextEditPanel::~TTextEditPanel() = default;

QString TTextEditPanel::text(const char* key) const {
    const QString k = QString::fromLatin1(key);
    return m_hooks.text ? m_hooks.text(QStringLiteral("frmMain"), k) : k;
}

TImageVideo* TTextEditPanel::EditedItem() const {
    // Found by its number: an item freed while the panel is open is not touched.
    return m_bIsInEditStatus && m_itemSerial ? TImageVideo::FindBySerial(m_itemSerial) : nullptr;
}

bool TTextEditPanel::editingItem() const {
    return hEditTextWnd && EditedItem() && g_nEditTextIndex >= 0;
}

QString TTextEditPanel::NoWindowsText() const {
    return lblNoWindows->isVisibleTo(pnListText) ? lblNoWindows->text() : QString();
}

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
    connect(cmbTextFont, &QComboBox::activated, this, [this](int index) {
        const QString name = cmbTextFont->itemText(index);
        QFont f(name);
        f.setPixelSize(s(13));
        cmbTextFont->setFont(f); // the name shown in its own font
        if (!m_bIsSettingCtrlValue)
            change(TextProp::Font, 0, name);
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
    connect(bx, &QLineEdit::editingFinished, this, [sl, bx, max] {
        bool ok = false;
        const int v = bx->text().trimmed().remove(QChar(0xB0)).toInt(&ok);
        if (ok)
            sl->setValue(std::clamp(v, 0, max));
        bx->setText(QString::number(sl->value()) + (max == 360 ? QStringLiteral("°") : QString()));
    });
    connect(resetButton, &TRdImageButton::OnClick, this, [sl, resetTo] { sl->setValue(resetTo); });
    sliderMoved(sl, bx, prop, resetTo, resetButton);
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

void TTextEditPanel::loadPictures() {
    if (m_picturesDir == g_strImagesDir)
        return;
    m_picturesDir = g_strImagesDir;
    auto states = [](TRdImageButton* b, const QString& stem) {
        setPictures(b, stem + QStringLiteral("Normal.png"), stem + QStringLiteral("On.png"),
                    stem + QStringLiteral("Down.png"));
    };
    states(btnEditText_OK, QStringLiteral("btnOK_"));
    states(btnEditText_Cancel, QStringLiteral("btnCancel_"));
    states(btnEditText_Reset, QStringLiteral("btnCancel_"));
    for (const QString& name : {QStringLiteral("edFontSize"), QStringLiteral("edStrokeSize")})
        for (const char* dir : {"Up", "Down"})
            if (auto* b =
                    pnTextParam->findChild<TRdImageButton*>(name + QLatin1Char('_') + QLatin1String(dir))) {
                const QString pic = QStringLiteral("btnSetValue%1_Normal.png").arg(QLatin1String(dir));
                setPictures(b, pic, pic, pic);
            }
    for (const char* reset : {"btnReset_editTextTrans", "btnReset_editRotateText"})
        if (auto* b = pnTextParam->findChild<TRdImageButton*>(QString::fromLatin1(reset)))
            states(b, QStringLiteral("btnReset_"));
}

void TTextEditPanel::InitTextEditUIPosition() {
    m_content->resize(std::max(1, sbTextOption->viewport()->width()), m_content->height());
    const int w = m_content->width();
    pnListText->setGeometry(0, 0, w, s(210));
    lblTextTip->setText(text("lblTextTip"));
    lblTextTip->adjustSize();
    lblTextTip->move(s(30), s(30));
    mmText->setGeometry(s(46), lblTextTip->geometry().bottom() + 1 + s(18),
                        std::max(s(60), w - s(60) - s(16)), 125);
    spmmTextBK->setGeometry(mmText->x() - s(16), mmText->y() - s(16), mmText->width() + s(18) + s(14),
                            mmText->height() + s(18) + s(14));
    mmText->raise();
    lblNoWindows->move(mmText->x(), spmmTextBK->geometry().bottom() + 1 + s(4));
    pnTextParam->move(0, pnListText->geometry().bottom() + 1 + s(30));
    pnTextParam->resize(w, pnTextParam->height());

    const int labelLeft = lblTextTip->x(), fieldLeft = s(106);
    int top = 10;
    auto rowLabel = [&](const char* key) {
        QLabel* l = m_tips.value(QString::fromLatin1(key));
        l->setText(text(key));
        l->adjustSize();
        l->move(labelLeft, top);
        return l;
    };
    auto centreOn = [](QWidget* wdg, QLabel* l) {
        wdg->move(wdg->x(), l->y() + (l->height() - wdg->height()) / 2);
    };
    auto next = [&](QLabel* l) { top = l->geometry().bottom() + 1 + s(38) - s(16); };

    QLabel* l = rowLabel("lblTextFontTip");
    cmbTextFont->move(fieldLeft, 0);
    cmbTextFont->resize(std::max(s(120), std::min(s(260), w - fieldLeft - s(30))), cmbTextFont->height());
    centreOn(cmbTextFont, l);
    next(l);

    l = rowLabel("lblTextColorTip");
    pnColorText->move(fieldLeft + 2, 0);
    centreOn(pnColorText, l);
    QLabel* sizeTip = m_tips.value(QStringLiteral("lblSizeTip"));
    sizeTip->setText(text("lblSizeTip"));
    sizeTip->adjustSize();
    sizeTip->move(s(204), l->y());
    edFontSize->move(sizeTip->geometry().right() + s(10), 0);
    centreOn(edFontSize, l);
    next(l);

    l = rowLabel("lblTextTypeTip");
    btnBold->move(fieldLeft, 0);
    btnItalic->move(btnBold->x() + btnBold->width() + s(24) - btnBold->width() + s(8), 0);
    btnUnderLine->move(btnItalic->x() + s(32), 0);
    for (QWidget* b : {btnBold, btnItalic, btnUnderLine})
        centreOn(b, l);
    next(l);

    l = rowLabel("lblAlignmentTip");
    int x = fieldLeft;
    for (TRdImageButton* b : m_alignButtons) {
        b->move(x, 0);
        centreOn(b, l);
        x += b->width() + s(8);
    }
    next(l);

    l = rowLabel("lblTextTransTip");
    tbTextTrans->parentWidget()->move(fieldLeft - s(15), 0);
    centreOn(tbTextTrans->parentWidget(), l);
    next(l);

    l = rowLabel("lblRotateTextTip");
    tbRotateText->parentWidget()->move(fieldLeft - s(15), 0);
    centreOn(tbRotateText->parentWidget(), l);
    next(l);

    l = rowLabel("lblStrokeTip");
    edStrokeSize->move(fieldLeft, 0);
    centreOn(edStrokeSize, l);
    QLabel* strokeColour = m_tips.value(QStringLiteral("lblStrokeColor"));
    strokeColour->setText(text("lblStrokeColor"));
    strokeColour->adjustSize();
    strokeColour->move(s(204), l->y());
    pnColorStroke->move(strokeColour->geometry().right() + s(10), 0);
    centreOn(pnColorStroke, l);
    const int strokeBottom = l->geometry().bottom() + 1;

    chkShadow->move(labelLeft, strokeBottom + s(22));
    QLabel* shadow = m_tips.value(QStringLiteral("lblShadow"));
    shadow->setText(text("lblShadow"));
    shadow->adjustSize();
    shadow->move(chkShadow->geometry().right() + 1 + s(16) - s(8), chkShadow->y() - 1);
    QLabel* shadowColour = m_tips.value(QStringLiteral("lblColorShadow"));
    shadowColour->setText(text("lblColorShadow"));
    shadowColour->adjustSize();
    shadowColour->move(strokeColour->x(), shadow->y());
    pnColorShadow->move(pnColorStroke->x(), 0);
    centreOn(pnColorShadow, shadowColour);

    // The spin buttons beside their fields.
    for (TMySpinEdit* e : {edFontSize, edStrokeSize}) {
        auto* up = pnTextParam->findChild<TRdImageButton*>(e->objectName() + QStringLiteral("_Up"));
        auto* down = pnTextParam->findChild<TRdImageButton*>(e->objectName() + QStringLiteral("_Down"));
        up->move(e->geometry().right() + 2, e->y() + 1);
        down->move(e->geometry().right() + 2, e->geometry().bottom() - down->height());
        up->setVisible(e->isVisibleTo(pnTextParam));
        down->setVisible(e->isVisibleTo(pnTextParam));
    }

    pnTextParam->resize(w, pnColorShadow->geometry().bottom() + 1 + 10);
    sbTextEffect->setGeometry(30, pnTextParam->y(), std::max(1, w - 30), pnListText->height());
    const QWidget* last = m_effectTab ? sbTextEffect : pnTextParam;
    m_content->resize(w, last->geometry().bottom() + 1 + s(10));
}

void TTextEditPanel::layoutFrame() {
    const int stripH = s(34);
    int x = s(30);
    for (QLabel* l : {lblEditText_TabStyle, lblEditText_TabEffect}) {
        l->setText(l == lblEditText_TabStyle ? text("btnEditText_TabStyle") : text("btnEditText_TabEffect"));
        l->adjustSize();
        l->setGeometry(x, 0, l->width() + s(8), s(32));
        x += l->width() + s(24);
    }
    QLabel* current = m_effectTab ? lblEditText_TabEffect : lblEditText_TabStyle;
    for (QLabel* l : {lblEditText_TabStyle, lblEditText_TabEffect})
        l->setStyleSheet(l == current ? QStringLiteral("color:#FFFFFF;") : QStringLiteral("color:#9AA0AA;"));
    img_SelectLine->setGeometry(current->x() + 2, current->geometry().bottom() - 1, current->width() - 4, 2);
    pnEditText->setGeometry(0, stripH, width(), std::max(0, height() - stripH));
    const int buttonsH = btnEditText_Reset->height() + s(20);
    sbTextOption->setGeometry(0, 0, pnEditText->width(), std::max(0, pnEditText->height() - buttonsH));
    btnEditText_Reset->move(pnEditText->width() - btnEditText_Reset->width() - s(30),
                            pnEditText->height() - btnEditText_Reset->height() - s(10));
    btnEditText_Cancel->move(btnEditText_Reset->x() - btnEditText_Cancel->width() - s(10),
                             btnEditText_Reset->y());
    btnEditText_OK->move(btnEditText_Cancel->x() - btnEditText_OK->width() - s(10), btnEditText_Reset->y());
    btnEditText_OK->SetCaption(text("btnOK"));
    btnEditText_Cancel->SetCaption(text("btnCancel"));
    btnEditText_Reset->SetCaption(text("btnEditText_Reset"));
    InitTextEditUIPosition();
}

void TTextEditPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutFrame();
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
        cmbTextFont->setCurrentIndex(cmbTextFont->findText(textctrl::ParamFontName(p)));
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

bool TTextEditPanel::focusedText(TTextInfo& out) const {
    TImageVideo* item = EditedItem();
    if (!item || !hEditTextWnd || g_nEditTextIndex < 0 || g_nEditTextIndex >= item->TextCount())
        return false;
    out = item->ArrTextInfo.at(g_nEditTextIndex);
    out.hCap = nullptr;
    TextWndGetTextParam(hEditTextWnd, g_nEditTextIndex, &out.TextParam);
    out.nAngle = int(std::lround(TextWndGetAngle(hEditTextWnd, g_nEditTextIndex)));
    return true;
}

void TTextEditPanel::SetTextInVideoEditInfo(TImageVideo* item) {
    if (!item)
        return;
    if (m_hooks.showTimelinePlayer)
        m_hooks.showTimelinePlayer();
    item->BackUpTextInfo();
    item->BackUpVideoItem();
    m_initTexts = m_hooks.firstReadTexts ? m_hooks.firstReadTexts(item) : TArrTextInfo();
    if (m_initTexts.size() != item->TextCount()) // no style file to read: the texts at opening
        CopyTextInfoArray(m_initTexts, item->ArrTextInfo, false);
    ClearTextEditTempActionList();
    m_bTextEditStepAdded = false;
    m_bIsInEditStatus = true;
    m_itemSerial = item->Serial();
    m_effectTab = true; // the style tab is selected below
    lblEditText_TabStyleClick();
    loadPictures();
    {
        QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
        UpdateTextInfoToCtrl(nullptr);
        g_nEditTextIndex = -1;
        const bool made = m_hooks.createWindows && m_hooks.createWindows(item);
        if (!made) {
            WriteLog(QStringLiteral("--------CreateTextWnd failed------"));
            // Said on the panel: its fields have no window to act on.
            lblNoWindows->setText(text("strTextNoWindows"));
            lblNoWindows->adjustSize();
        }
        lblNoWindows->setVisible(!made);
        mmText->setEnabled(made);
    }
    sbTextOption->verticalScrollBar()->setValue(0);
    setGeometry(parentWidget()->rect());
    layoutFrame();
    show();
    raise();
    if (m_hooks.editStateChanged)
        m_hooks.editStateChanged(true);
}

void TTextEditPanel::TextWndFocused(int i) {
    TImageVideo* item = EditedItem();
    if (!item)
        return;
    g_nEditTextIndex = i >= 0 && i < item->TextCount() ? i : -1;
    if (g_nEditTextIndex >= 0)
        item->FSelectedTextIndex = g_nEditTextIndex;
    QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
    TTextInfo t;
    if (focusedText(t))
        UpdateTextInfoToCtrl(&t);
    else
        UpdateTextInfoToCtrl(nullptr);
}

void TTextEditPanel::TextWndTextChanged(int i, const QString& t) {
    if (!m_bIsInEditStatus || i != g_nEditTextIndex)
        return;
    QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
    if (mmText->toPlainText() != t)
        mmText->setPlainText(t);
}

void TTextEditPanel::TextWndResized(int i) {
    if (!m_bIsInEditStatus || i != g_nEditTextIndex || !hEditTextWnd)
        return;
    RD_VE_TEXT_PARAM p{};
    if (!TextWndGetTextParam(hEditTextWnd, i, &p) || p.nFontSize == 0)
        return;
    QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
    edFontSize->setText(QString::number(p.nFontSize));
}

void TTextEditPanel::memoMouseDown() {
    TTextInfo t;
    if (m_bIsSettingCtrlValue || !editingItem() || !focusedText(t))
        return;
    AddTextEditTempAction();
    m_bTextMemoActive = true;
    // A memo that still shows the default text empties, so that typing replaces it; the window
    // keeps the default until then. Only the default itself: a text that differs in case is the
    // user's own.
    if (mmText->toPlainText() == t.strDefaultText) {
        QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
        mmText->clear();
    }
}

void TTextEditPanel::memoExit() {
    m_bTextMemoActive = false;
    TTextInfo t;
    if (m_bIsSettingCtrlValue || !editingItem() || !focusedText(t) || !mmText->toPlainText().isEmpty())
        return;
    {
        QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
        mmText->setPlainText(t.strDefaultText);
    }
    TextWndUpdateText(hEditTextWnd, g_nEditTextIndex, t.strDefaultText);
}

void TTextEditPanel::readWindowsBack(TImageVideo* item) {
    if (!hEditTextWnd || !item)
        return;
    const int n = std::min<int>(TextWndGetWindowCount(hEditTextWnd), item->TextCount());
    for (int i = 0; i < n; ++i) {
        TTextInfo& t = item->ArrTextInfo[i];
        if (!TextWndGetTextParam(hEditTextWnd, i, &t.TextParam))
            continue;
        double l, tp, r, b;
        if (TextWndGetShowRect(hEditTextWnd, i, &l, &tp, &r, &b))
            t.rcPos = SLIDE_RECT{float(l), float(tp), float(r), float(b)};
        t.nAngle = int(std::lround(TextWndGetAngle(hEditTextWnd, i)));
        t.bEdit = 1;
    }
}

void TTextEditPanel::AddTextEditTempAction() {
    TImageVideo* item = EditedItem();
    tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr;
    if (!item || !editor)
        return;
    readWindowsBack(item);
    std::unique_ptr<TActionStep> step = editor->EditStepOf(item);
    if (step->arrImgVideo.empty())
        return;
    m_tempActions.push_back(std::move(step));
    m_bTextEditStepAdded = true;
}

void TTextEditPanel::ClearTextEditTempActionList() {
    m_tempActions.clear();
}

void TTextEditPanel::btnEditText_OKClick() {
    if (!m_bIsInEditStatus)
        return;
    sbTextOption->verticalScrollBar()->setValue(0);
    if (TImageVideo* item = EditedItem()) {
        if (tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr)
            editor->AppendSteps(m_tempActions);
        ClearTextEditTempActionList();
        if (TimelineHost* host = TimelineHost::instance())
            host->SetProjectChanged();
        if (m_hooks.saveTexts)
            m_hooks.saveTexts(item);
        if (m_hooks.showTimelinePlayer)
            m_hooks.showTimelinePlayer();
        m_bIsInEditStatus = false;
        item->RefreshText();
        if (m_hooks.refreshCaptions)
            m_hooks.refreshCaptions(item);
        if (m_hooks.retimeTrack)
            m_hooks.retimeTrack(item);
    }
    closePanel();
    if (m_hooks.afterClose)
        m_hooks.afterClose();
}

void TTextEditPanel::btnEditText_CancelClick() {
    if (!m_bIsInEditStatus)
        return;
    sbTextOption->verticalScrollBar()->setValue(0);
    if (m_hooks.showTimelinePlayer)
        m_hooks.showTimelinePlayer();
    if (TImageVideo* item = EditedItem()) {
        m_bIsInEditStatus = false;
        // The captions of the texts being dropped go first: the restored texts hold no handles.
        if (m_hooks.deleteCaptions)
            m_hooks.deleteCaptions(item);
        item->RestoreTextInfo();
        item->RefreshText();
        if (m_hooks.refreshCaptions)
            m_hooks.refreshCaptions(item);
        if (m_hooks.setTextStatus)
            m_hooks.setTextStatus(item, true);
        if (m_hooks.retimeTrack)
            m_hooks.retimeTrack(item);
    }
    ClearTextEditTempActionList();
    closePanel();
    if (m_hooks.afterClose)
        m_hooks.afterClose();
}

void TTextEditPanel::btnEditText_ResetClick() {
    TImageVideo* item = EditedItem();
    const int k = g_nEditTextIndex;
    if (!item || !hEditTextWnd || m_initTexts.isEmpty() || k < 0 || k >= item->TextCount() ||
        k >= m_initTexts.size())
        return;
    const TTextInfo f = m_initTexts.at(k);
    // Without the setting flag: each field whose value changes pushes its first-read value.
    UpdateTextInfoToCtrl(&f);
    TextWndUpdateTextParam(hEditTextWnd, k, f.TextParam);
    TextWndSetShowRect(hEditTextWnd, k, f.rcPos.Left, f.rcPos.Top, f.rcPos.Right, f.rcPos.Bottom);
    item->ArrTextInfo[k].nAnimation = f.nAnimation;
}

void TTextEditPanel::CloseEdit(bool bSave) {
    if (!m_bIsInEditStatus)
        return;
    if (bSave)
        btnEditText_OKClick();
    else
        btnEditText_CancelClick();
}

void TTextEditPanel::closePanel() {
    m_bIsInEditStatus = false;
    m_bTextMemoActive = false;
    m_itemSerial = 0;
    if (m_hooks.destroyWindows)
        m_hooks.destroyWindows();
    g_nEditTextIndex = -1;
    hide();
    if (m_hooks.editStateChanged)
        m_hooks.editStateChanged(false);
    if (TimelineHost* host = TimelineHost::instance())
        host->SetOptionBtnStatus();
}

void TTextEditPanel::lblEditText_TabStyleClick() {
    if (!m_effectTab)
        return;
    m_effectTab = false;
    sbTextEffect->hide();
    pnTextParam->show();
    layoutFrame();
}

void TTextEditPanel::lblEditText_TabEffectClick() {
    if (m_effectTab)
        return;
    m_effectTab = true;
    pnTextParam->hide();
    sbTextEffect->show();
    layoutFrame();
    ReposTextEffectList();
}

bool TTextEditPanel::EffectTabShown() const {
    return m_effectTab;
}

void TTextEditPanel::LoadTextEffectList(const QString& folder) {
    qDeleteAll(m_effectTiles);
    m_effectTiles.clear();
    m_selectedEffect = -1;
    m_effects = ReadTextEffectTiles(folder, g_fDPI);
    const QString dbl =
        m_hooks.text ? m_hooks.text(QStringLiteral("frmMain"), QStringLiteral("strDblClick")) : QString();
    for (int i = 0; i < m_effects.size(); ++i) {
        QPixmap pic;
        pic.load(m_effects[i].picture);
        if (g_fDPI > 1 && !pic.isNull())
            pic = pic.scaled(pic.size() / 2 * g_fDPI, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString caption =
            m_hooks.text ? m_hooks.text(QStringLiteral("TextEffect"), m_effects[i].name) : m_effects[i].name;
        auto* tile = new TTextEffectTile(sbTextEffect, i, pic, caption);
        tile->setToolTip(m_effects[i].name + QStringLiteral("\r\n") + dbl);
        tile->onPress = [this](int t) { TextEffectMouseDown(t); };
        tile->onDouble = [this](int t) { TextEffectDblClick(t); };
        tile->show();
        m_effectTiles.append(tile);
    }
    ReposTextEffectList();
}

void TTextEditPanel::ReposTextEffectList() {
    if (m_effectTiles.isEmpty())
        return;
    const int w = (sbTextEffect->width() - 18) / 4;
    int bottom = 0;
    for (int i = 0; i < m_effectTiles.size(); ++i) {
        TTextEffectTile* t = m_effectTiles[i];
        t->move((w - t->width()) / 2 + w * (i % 4), (i / 4) * (t->height() + 20) + 2);
        bottom = std::max(bottom, t->geometry().bottom() + 1);
    }
    if (m_effectTab) { // the list grows with its tiles; the panel's scroll box scrolls it
        sbTextEffect->resize(sbTextEffect->width(), std::max(pnListText->height(), bottom + s(10)));
        m_content->resize(m_content->width(), sbTextEffect->geometry().bottom() + 1 + s(10));
    }
}

void TTextEditPanel::RefreshTextEffectHints() {
    const QString dbl =
        m_hooks.text ? m_hooks.text(QStringLiteral("frmMain"), QStringLiteral("strDblClick")) : QString();
    for (TTextEffectTile* t : m_effectTiles)
        t->setToolTip(t->caption() + QStringLiteral("\r\n") + dbl);
}

void TTextEditPanel::selectEffectTile(int tile) {
    if (m_selectedEffect >= 0 && m_selectedEffect < m_effectTiles.size())
        m_effectTiles[m_selectedEffect]->setSelected(false);
    m_selectedEffect = tile >= 0 && tile < m_effectTiles.size() ? tile : -1;
    if (m_selectedEffect >= 0)
        m_effectTiles[m_selectedEffect]->setSelected(true);
}

void TTextEditPanel::TextEffectMouseDown(int tile) {
    if (tile < 0 || tile >= m_effectTiles.size())
        return;
    selectEffectTile(tile);
    if (isVisible() && sbTextEffect->isVisible())
        sbTextEffect->setFocus();
    TImageVideo* item = EditedItem();
    if (!hEditTextWnd || !item || g_nEditTextIndex < 0 || g_nEditTextIndex >= item->TextCount())
        return;
    AddTextEditTempAction();
    // The animation is the tile's key in the settings file, not its place among the tiles.
    item->ArrTextInfo[g_nEditTextIndex].nAnimation = m_effects.at(tile).animation;
}

void TTextEditPanel::TextEffectDblClick(int tile) {
    if (tile < 0 || tile >= m_effectTiles.size())
        return;
    selectEffectTile(tile);
    if (isVisible() && sbTextEffect->isVisible())
        sbTextEffect->setFocus();
    TImageVideo* item = EditedItem();
    // The first tile is "no effect": nothing to preview.
    if (tile >= 1 && hEditTextWnd && item && m_hooks.previewEffect)
        m_hooks.previewEffect(item);
}

bool TTextEditPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        if (isVisible())
            setGeometry(parentWidget()->rect());
        return false;
    }
    if (watched == mmText->viewport() && event->type() == QEvent::MouseButtonPress)
        memoMouseDown();
    if (watched == mmText && event->type() == QEvent::FocusOut)
        memoExit();
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblEditText_TabStyle) {
            lblEditText_TabStyleClick();
            return true;
        }
        if (watched == lblEditText_TabEffect) {
            lblEditText_TabEffectClick();
            return true;
        }
        if (auto* swatch = qobject_cast<QLabel*>(watched); swatch && swatch->property("textProp").isValid()) {
            pickInto(swatch, TextProp(swatch->property("textProp").toInt()));
            return true;
        }
    }
    if (watched == sbTextOption && event->type() == QEvent::Resize)
        InitTextEditUIPosition();
    return QWidget::eventFilter(watched, event);
}

} // namespace tx
