/*
 * Assembles a time entry from separate widgets placed directly on the caller's window: two-digit
 * fields, separators, step buttons and background pictures. InitControl creates them, and
 * FspBottom, the plain widget beneath, holds the position and size from which ResizeControls lays
 * out the rest. Typing and the step buttons change a field's text, which runs through EditChange
 * to be capped, parsed and reported as a whole time. FIsCallBack is switched off while code fills
 * the fields, so that such writes do not report themselves. Leaving a field tidies its text or
 * puts back the remembered one.
 */
#include "widgets/DateTime2009.h"

#include "core/ColorConvert.h"
#include "core/DpiScale.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
// Ties go to the even neighbour: 17 at a scale of 1.5 is 25.5 and becomes 26, while 42.5 becomes
// 42.
int R(double x) {
    return static_cast<int>(RoundHalfToEven(x));
}

// Inside a window that has a style sheet (the main window has one) Qt paints a field from the
// sheets, not from its palette; each part therefore carries its colours in a sheet of its own too.
void applyColours(QWidget* w) {
    // The sheet is rebuilt from the Base and Text roles, so the palette stays the one place where
    // the colours are kept. This is why the two setters below write those roles too, and why
    // setting one colour does not lose the other.
    const QPalette p = w->palette();
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("background:%1;color:%2;border:none;")
                         .arg(p.color(QPalette::Base).name(), p.color(QPalette::Text).name()));
}

void setBackground(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    applyColours(w);
}

void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
    applyColours(w);
}

// A missing file gives a null pixmap, which makeButton tests for.
QPixmap skinPicture(const QString& name) {
    const QString file = g_strImagesDir + name;
    return QFileInfo::exists(file) ? QPixmap(file) : QPixmap();
}
} // namespace

TNewDateTime::TNewDateTime(QObject* parent)
    : QObject(parent), FEditWidth(R(17 * g_fDPI)), FEditHeight(R(17 * g_fDPI)) {
    FFont.setFamily(QStringLiteral("Tahoma"));
    FFont.setPixelSize(12);
}

TNewDateTime::~TNewDateTime() {
    // The two background pictures belong to the parent window; everything else goes.
    for (QWidget* w :
         std::initializer_list<QWidget*>{FEdtHour, FEdtMinute, FEdtSecond, FEdtMillisecond, FLblSlipt1,
                                         FLblSlipt2, FLblSlipt3, FBtnUp, FBtnDown, FspBottom}) {
        if (w) {
            // With the filter gone, events sent while a field is being destroyed no longer reach
            // eventFilter. For widgets that never had the filter the call does nothing.
            w->removeEventFilter(this);
            delete w;
        }
    }
}

QLineEdit* TNewDateTime::makeEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    setBackground(e, ColorRefToQColor(FColor));
    // Set before textChanged is connected, so creating a field reports no time.
    e->setText(QStringLiteral("00"));
    // Two digits are the normal case; the methods that write longer text raise this limit first.
    e->setMaxLength(2);
    e->setFont(FFont);
    setTextColor(e, FFontColor);
    e->setFrame(false);
    e->setTextMargins(0, 0, 0, 0);
    e->installEventFilter(this);
    connect(e, &QLineEdit::textChanged, this, [this, e] { EditChange(e); });
    // A child added to a window that is already visible stays hidden until it is shown.
    e->show();
    return e;
}

QLabel* TNewDateTime::makeSeparator(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    setBackground(l, Qt::white);
    l->setFont(FFont);
    setTextColor(l, FFontColor);
    // Measured after the font is set, because ResizeControls builds the row from the separators'
    // sizes.
    l->adjustSize();
    l->show();
    return l;
}

TRdImageButton* TNewDateTime::makeButton(QWidget* parent, const QString& pictureSet) {
    auto* b = new TRdImageButton(parent);
    b->SetCaption(QString());
    b->raise();
    b->SetEnabled(true);
    b->setCursor(Qt::PointingHandCursor);
    // Auto size takes the normal picture's size; then the button is scaled for the display.
    b->SetAutoSize(true);
    const QPixmap normal = skinPicture(pictureSet + QStringLiteral("_Normal.png"));
    if (!normal.isNull())
        b->SetPicNormal(normal);
    else
        b->resize(0, 0); // sized from the empty picture
    const QPixmap disabled = skinPicture(pictureSet + QStringLiteral("_Disable.png"));
    if (!disabled.isNull())
        b->SetPicDisabled(disabled);
    // Auto size must be off before the scaled size is set, so that the picture's own size no
    // longer rules. A 16 by 8 picture at a scale of 1.5 gives a button of 24 by 12.
    b->SetAutoSize(false);
    b->SetStretch(true);
    b->resize(R(b->width() * g_fDPI), R(b->height() * g_fDPI));
    b->show();
    return b;
}

// Call this once: it overwrites the widget pointers without deleting earlier widgets. Siblings
// created later are stacked higher, so the two pictures come before the buttons and fields that
// must lie on top of them.
void TNewDateTime::InitControl(QWidget* ParentCon, int nLeft, int nTop) {
    const double s = g_fDPI;
    FspBottom = new QWidget(ParentCon);
    setBackground(FspBottom, ColorRefToQColor(FColor));
    FspBottom->setGeometry(nLeft, nTop, R(100 * s), R(26 * s));
    FspBottom->show();
    FspBottom->lower();

    FImgTimeEditBk = new QLabel(ParentCon);
    FImgTimeEditBk->setScaledContents(true);
    FImgTimeEditBk->setPixmap(skinPicture(QStringLiteral("imgEditBK.png")));
    FImgTimeEditBk->setGeometry(nLeft, nTop, R(100 * s), R(32 * s));
    FImgTimeEditBk->show();

    FImgBtnBk = new QLabel(ParentCon);
    FImgBtnBk->setScaledContents(true);
    FImgBtnBk->setPixmap(skinPicture(QStringLiteral("btnUpAndDownBKImg.png")));
    FImgBtnBk->setGeometry(nLeft, nTop, R(18 * s), R(32 * s));
    FImgBtnBk->show();

    FBtnDown = makeButton(ParentCon, QStringLiteral("btnSetValueDown"));
    connect(FBtnDown, &TRdImageButton::OnClick, this, &TNewDateTime::BtnDownClick);
    FBtnUp = makeButton(ParentCon, QStringLiteral("btnSetValueUp"));
    connect(FBtnUp, &TRdImageButton::OnClick, this, &TNewDateTime::BtnUpClick);

    FEdtHour = makeEdit(ParentCon);
    FEdtHour->move(nLeft + 1, nTop + 1);
    FLblSlipt1 = makeSeparator(ParentCon, QStringLiteral(":"));
    FEdtMinute = makeEdit(ParentCon);
    FLblSlipt2 = makeSeparator(ParentCon, QStringLiteral(":"));
    FEdtSecond = makeEdit(ParentCon);
    // The flag has to be set before this point to get the fourth field. The other methods go by
    // whether FEdtMillisecond exists.
    if (FbMillisecond) {
        FLblSlipt3 = makeSeparator(ParentCon, QStringLiteral("."));
        FEdtMillisecond = makeEdit(ParentCon);
    }
    for (QLabel* l : {FLblSlipt1, FLblSlipt2, FLblSlipt3}) {
        if (l)
            l->raise();
    }
    // Gives the fields their real places; the position set for the hour field above is only
    // provisional.
    SetEditWidth(FEditWidth, FEditHeight);
}

void TNewDateTime::SetEditWidth(int nWidth, int nHeight) {
    FEditWidth = nWidth;
    FEditHeight = nHeight;
    ResizeControls();
}

void TNewDateTime::ResizeControls() {
    // The setters may be called before InitControl, when there is nothing to lay out yet.
    if (!FspBottom)
        return;
    const QRect f = FspBottom->geometry();
    const int w = FEditWidth, h = FEditHeight;
    const int s4 = R(4 * g_fDPI), s6 = R(6 * g_fDPI);
    // Each part is placed from the one to its left, so the order of these steps matters. With a
    // frame 26 high and fields 17 high, the fields start (26 - 17) / 2 = 4 below its top.
    FEdtHour->setGeometry(f.x() + FLeftOffset, f.y() + (f.height() - h) / 2, w, h);
    // Centred on the frame, then raised by one pixel.
    const int sepTop = f.y() + (f.height() - FLblSlipt1->height()) / 2 - 1;
    FLblSlipt1->move(FEdtHour->x() + w + 1, sepTop);
    FEdtMinute->setGeometry(FLblSlipt1->x() + FLblSlipt1->width(), FEdtHour->y(), w, h);
    FLblSlipt2->move(FEdtMinute->x() + w + 1, sepTop);
    FEdtSecond->setGeometry(FLblSlipt2->x() + FLblSlipt2->width(), FEdtHour->y(), w, h);
    if (FEdtMillisecond) {
        FLblSlipt3->move(FEdtSecond->x() + w, sepTop);
        FEdtMillisecond->setGeometry(FLblSlipt3->x() + FLblSlipt3->width(), FEdtHour->y(), w, h);
    }
    // Moved first, because the field background and both buttons are placed from its new position.
    // In a frame 100 wide with an 18 wide picture it lands at 82, and with s4 = 4 the field
    // background is 78 wide.
    FImgBtnBk->move(f.x() + f.width() - FImgBtnBk->width(), f.y());
    FImgTimeEditBk->setGeometry(f.x(), f.y(), FImgBtnBk->x() - f.x() - s4, FImgTimeEditBk->height());
    const int upLeft = FImgBtnBk->x() + (FImgBtnBk->width() - FBtnUp->width()) / 2;
    // Centres both buttons and the gap between them as one block. With a picture 32 high, buttons
    // 10 high and a gap of 6, the block starts at 3, the lower button at 19, and 3 pixels remain
    // below.
    const int upTop = FImgBtnBk->y() + (FImgBtnBk->height() - 2 * FBtnUp->height() - s6) / 2;
    FBtnUp->move(upLeft, upTop);
    FBtnDown->move(upLeft, upTop + FBtnUp->height() + s6);
}

// The frame stands for the whole control, so its geometry is the answer here and in the next three
// getters; before InitControl they return 0.
int TNewDateTime::Left() const {
    return FspBottom ? FspBottom->x() : 0;
}
int TNewDateTime::Top() const {
    return FspBottom ? FspBottom->y() : 0;
}
int TNewDateTime::Width() const {
    return FspBottom ? FspBottom->width() : 0;
}
int TNewDateTime::Height() const {
    return FspBottom ? FspBottom->height() : 0;
}

// Only the frame is moved, and the new layout brings the other parts along. A value given before
// InitControl is not remembered; the same holds for the next three setters.
void TNewDateTime::SetLeft(int value) {
    if (FspBottom)
        FspBottom->move(value, FspBottom->y());
    ResizeControls();
}
void TNewDateTime::SetTop(int value) {
    if (FspBottom)
        FspBottom->move(FspBottom->x(), value);
    ResizeControls();
}
// The fields keep their width: a wider frame moves the step buttons to the right and stretches the
// field background.
void TNewDateTime::SetWidth(int value) {
    if (FspBottom)
        FspBottom->resize(value, FspBottom->height());
    ResizeControls();
}
void TNewDateTime::SetHeight(int value) {
    if (FspBottom)
        FspBottom->resize(FspBottom->width(), value);
    ResizeControls();
}

void TNewDateTime::SetColor(TColor clEdge) {
    // The frame takes the colour; the number fields always sit on the dark field colour.
    if (FspBottom)
        setBackground(FspBottom, ColorRefToQColor(clEdge));
    // FColor is also what makeEdit uses, so fields created later get this colour as well. The
    // separators change here from the white they were created with.
    FColor = 0x2B2B2B;
    for (QWidget* w : std::initializer_list<QWidget*>{FEdtHour, FEdtMinute, FEdtSecond, FEdtMillisecond,
                                                      FLblSlipt1, FLblSlipt2, FLblSlipt3}) {
        if (w)
            setBackground(w, ColorRefToQColor(FColor));
    }
}

void TNewDateTime::SetEdgeColor(TColor clEdge) {
    // Stored only: the frame's pen style is clear, so no border line is drawn.
    FBorderColor = clEdge;
}

// Font and colour are stored for widgets that InitControl has yet to create and applied to those
// that exist. The separators are recoloured too, so a colour of their own must be set after this
// call.
void TNewDateTime::SetFont(const QFont& Value, const QColor& color) {
    FFont = Value;
    FFontColor = color;
    for (QWidget* w : std::initializer_list<QWidget*>{FEdtHour, FEdtMinute, FEdtSecond, FEdtMillisecond,
                                                      FLblSlipt1, FLblSlipt2, FLblSlipt3}) {
        if (w) {
            w->setFont(FFont);
            setTextColor(w, FFontColor);
        }
    }
}

// The colour is not stored, so the next SetFont or SetEnabled replaces it.
void TNewDateTime::SetSplitColor(const QColor& color) {
    for (QLabel* l : {FLblSlipt1, FLblSlipt2, FLblSlipt3}) {
        if (l)
            setTextColor(l, color);
    }
}

void TNewDateTime::SetLeftOffset(int leftOffset) {
    // Takes effect at the next layout, not at once.
    FLeftOffset = leftOffset;
}

bool TNewDateTime::Enabled() const {
    // One field answers for all, since SetEnabled switches them together. Qt also reports it as
    // disabled while its parent window is.
    return FEdtHour && FEdtHour->isEnabled();
}

void TNewDateTime::SetEnabled(bool value) {
    for (QLineEdit* e : {FEdtHour, FEdtMinute, FEdtSecond, FEdtMillisecond}) {
        if (e)
            e->setEnabled(value);
    }
    if (FBtnUp)
        FBtnUp->SetEnabled(value);
    if (FBtnDown)
        FBtnDown->SetEnabled(value);
    // Grey separators show the disabled state; enabling brings back the font colour.
    SetSplitColor(value ? FFontColor : ColorRefToQColor(0x808080));
}

void TNewDateTime::SetVisible(bool value) {
    FbVisible = value;
    for (QWidget* w : std::initializer_list<QWidget*>{FEdtHour, FEdtMinute, FEdtSecond, FEdtMillisecond,
                                                      FLblSlipt1, FLblSlipt2, FLblSlipt3, FBtnUp, FBtnDown,
                                                      FspBottom, FImgTimeEditBk, FImgBtnBk}) {
        if (w)
            w->setVisible(value);
    }
}

void TNewDateTime::SetTime(qint64 nTime) {
    if (!FEdtHour)
        return;
    const bool callBack = FIsCallBack;
    // Each setText below runs EditChange. Going from 00:59:59 to 01:00:00 with reports on would
    // first announce 01:59:59, so they are held back until all fields are written and then sent
    // once.
    FIsCallBack = false;
    const QStringList texts = TimeCodeFields::split(nTime, FEdtMillisecond != nullptr);
    QLineEdit* edits[] = {FEdtHour, FEdtMinute, FEdtSecond, FEdtMillisecond};
    // The split must not give more texts than there are fields, as each text is written to the
    // field at the same index.
    for (int i = 0; i < texts.size(); ++i) {
        // setText cuts text to the maximum length: an hour text of "100" would become "10" in a
        // two-character field.
        if (texts[i].size() > edits[i]->maxLength())
            edits[i]->setMaxLength(texts[i].size());
        edits[i]->setText(texts[i]);
    }
    // The earlier value is put back rather than true, so a control that was silent before stays
    // silent.
    FIsCallBack = callBack;
    if (FIsCallBack && FEditChange)
        FEditChange(GetTime());
}

qint64 TNewDateTime::GetTime() const {
    if (!FEdtHour)
        return 0;
    // The texts must be in the order that SetTime writes them: hours, minutes, seconds, then the
    // optional last field.
    QStringList texts{FEdtHour->text(), FEdtMinute->text(), FEdtSecond->text()};
    if (FEdtMillisecond)
        texts << FEdtMillisecond->text();
    return TimeCodeFields::compose(texts, FEdtMillisecond != nullptr);
}

TimeField TNewDateTime::fieldOf(const QLineEdit* edit) const {
    if (edit == FEdtHour)
        return TimeField::Hour;
    if (edit == FEdtMinute)
        return TimeField::Minute;
    // Despite the widget's name, this field counts hundredths. Any edit not matched here is
    // treated as seconds.
    if (edit == FEdtMillisecond)
        return TimeField::Hundredth;
    return TimeField::Second;
}

void TNewDateTime::notify() {
    if (FIsCallBack && FEditChange)
        FEditChange(GetTime());
}

void TNewDateTime::writeQuiet(QLineEdit* edit, const QString& text) {
    // Saved and restored as in SetTime, so a quiet write inside another quiet section does not
    // turn the reports on again.
    const bool callBack = FIsCallBack;
    FIsCallBack = false;
    if (text.size() > edit->maxLength())
        edit->setMaxLength(text.size());
    edit->setText(text);
    FIsCallBack = callBack;
}

bool TNewDateTime::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return EditKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonRelease:
        // After the edit placed its cursor, so the whole text stays selected.
        edit->event(event);
        EditClick(edit);
        return true;
    case QEvent::FocusIn: {
        // Keyboard entry into a field counts like a click on it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason) {
            // Mouse focus is left out because the release handles it. Focus set by stepCurrent has
            // another reason and so leaves the remembered text alone.
            FCurrentEdit = edit;
            m_LastValue = edit->text().trimmed();
        }
        return false;
    }
    case QEvent::FocusOut:
        EditExit(edit);
        return false;
    default:
        return false;
    }
}

void TNewDateTime::EditClick(QLineEdit* edit) {
    FCurrentEdit = edit;
    edit->selectAll();
    // This is the text EditExit puts back if the field is left with something unusable.
    m_LastValue = edit->text().trimmed();
}

bool TNewDateTime::EditKeyPress(QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty())
        return false; // navigation and editing keys without a character
    const QChar c = text.at(0);
    // Digits, Backspace, Enter and control characters go on to the edit; another printable
    // character, such as a letter or a space, beeps and is swallowed. Pasted text does not pass
    // here and is judged in EditChange.
    if (c.isDigit() || c == QChar(8) || c == u'\r' || c == u'\n' || !c.isPrint())
        return false;
    QApplication::beep();
    return true;
}

void TNewDateTime::EditChange(QLineEdit* edit) {
    const auto capped = TimeCodeFields::capOnChange(fieldOf(edit), edit->text());
    // For this to end, capOnChange must accept its own result. Returning after the rewrite leaves
    // the report to the nested call, so the time is sent once.
    if (capped) {
        // Runs this handler again with the capped text, which then notifies.
        edit->setText(*capped);
        return;
    }
    // Text that does not parse stays in the field without a report until EditExit deals with it.
    if (!TimeCodeFields::parse(edit->text()))
        return;
    notify();
}

void TNewDateTime::EditExit(QLineEdit* edit) {
    const auto text = TimeCodeFields::normalizeOnExit(fieldOf(edit), edit->text());
    if (!text) {
        // The listener is told of the restored text because it may still hold a time from digits
        // typed before the text became unusable. In the normal case below the rewrite stays
        // silent.
        writeQuiet(edit, m_LastValue);
        if (FEditChange)
            FEditChange(GetTime());
        return;
    }
    writeQuiet(edit, *text);
}

void TNewDateTime::stepCurrent(bool up) {
    // The buttons act on the field last clicked or reached by keyboard, and on the seconds if
    // there was none.
    QLineEdit* edit = FCurrentEdit ? FCurrentEdit : FEdtSecond;
    if (!edit)
        return;
    // A disabled or hidden field can still be stepped, but it is not given the focus.
    if (edit->isEnabled() && edit->isVisible())
        edit->setFocus(Qt::OtherFocusReason);
    const TimeField field = fieldOf(edit);
    const auto text =
        up ? TimeCodeFields::stepUp(field, edit->text()) : TimeCodeFields::stepDown(field, edit->text());
    if (!text)
        return;
    if (text->size() > edit->maxLength())
        edit->setMaxLength(text->size());
    // Written with reports on, unlike writeQuiet, so a step goes through EditChange and is
    // reported like typing. The limit is raised first to keep a longer result whole.
    edit->setText(*text);
    edit->selectAll();
}

void TNewDateTime::BtnUpClick() {
    stepCurrent(true);
}

void TNewDateTime::BtnDownClick() {
    stepCurrent(false);
}
