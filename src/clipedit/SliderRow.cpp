/*
 * Builds one slider row and keeps its thumb, value box and reset button in step with a hidden
 * QSlider that holds the position. Value buttons, reset button, thumb drags, track presses and
 * typed text all end in a change of that QSlider, whose valueChanged signal runs applyStep, which
 * refreshes the controls and then emits applied. A change to the same value therefore emits
 * nothing. The event filter handles the value box's keys, clicks and focus loss as well as presses
 * on the track. Pictures are loaded separately by loadPictures, which uses the sizes the
 * constructor has set.
 */
#include "clipedit/SliderRow.h"

#include "clipedit/PageParts.h"
#include "clipedit/ValueBox.h"
#include "core/DpiScale.h"
#include "core/SliderMath.h"
#include "widgets/PictureUtils.h"
#include "widgets/PropertySlider.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace ce {
namespace {

// Sizes at 100 %: the row panel with its track, the number box and the buttons.
constexpr int kPanelW = 170, kPanelH = 24, kTrackLeft = 8, kTrackH = 4, kThumb = 12;
constexpr int kEditBkW = 60, kEditBkH = 24, kBtnBkW = 16, kValueBtnW = 14, kValueBtnH = 10, kResetSize = 16;

QPixmap skin(const QString& name, int w, int h) {
    QPixmap p;
    LoadScaledPicture(p, w, h, g_strImagesDir + name);
    return p;
}

// There are two naming schemes. With withDown the set has "_On" and "_Down" pictures, and the
// disabled state reuses "_Normal"; without it, hover and pressed reuse "_Normal" and the disabled
// state has its own "_Disable" picture.
void loadButton(TRdImageButton* b, const QString& stem, int w, int h, bool withDown) {
    b->SetPicNormal(skin(stem + QStringLiteral("_Normal.png"), w, h));
    b->SetPicMouseOn(
        skin(stem + (withDown ? QStringLiteral("_On.png") : QStringLiteral("_Normal.png")), w, h));
    b->SetPicMouseDown(
        skin(stem + (withDown ? QStringLiteral("_Down.png") : QStringLiteral("_Normal.png")), w, h));
    b->SetPicDisabled(
        skin(stem + (withDown ? QStringLiteral("_Normal.png") : QStringLiteral("_Disable.png")), w, h));
}

QWidget* bar(QWidget* parent, const char* name, const char* colour) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAttribute(Qt::WA_StyledBackground);
    // A radius of half the track height gives the bar fully round ends, 2 px for a height of 4.
    w->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;")
                         .arg(QLatin1String(colour))
                         .arg(ScaleByDpi(kTrackH) / 2));
    return w;
}

QString named(const char* pattern, const QString& stem) {
    return QString::fromLatin1(pattern).arg(stem);
}

// The places of a number box's parts around its edit background (the layout of InitImageAndBtnBK).
void placeNumberBox(QLabel* editBk, QLabel* btnBk, TRdImageButton* up, TRdImageButton* down) {
    // QRect::right() is the last column inside the rectangle, hence the + 1. At 100 % the row's
    // edit background spans 173 to 232, so the button background starts at 237. The up button then
    // sits at x 238, y 2 and the down button at y 12.
    btnBk->move(editBk->geometry().right() + 1 + ScaleByDpi(4), editBk->y());
    const int upX = btnBk->x() + (btnBk->width() - up->width()) / 2;
    up->move(upX, btnBk->y() + ScaleByDpi(2));
    down->move(upX, up->geometry().bottom() + 1);
}

} // namespace

SliderRow::SliderRow(Member member, QWidget* parent) : QWidget(parent), m_info(memberInfo(member)) {
    // "tbContrast" -> "Contrast": the stem of the other controls' names.
    const QString stem = QString::fromLatin1(m_info.trackBar).mid(2);
    setObjectName(named("row%1", stem));

    m_tb = new QSlider(Qt::Horizontal, this);
    m_tb->setObjectName(QString::fromLatin1(m_info.trackBar));
    // The range has to come before the value: QSlider starts with 0 to 99 and would cut a default
    // such as 10000 down to 99.
    m_tb->setRange(m_info.min, m_info.max);
    m_tb->setValue(m_info.def);
    m_tb->hide(); // it only holds the value

    const int panelW = ScaleByDpi(kPanelW), panelH = ScaleByDpi(kPanelH);
    m_panel = new QWidget(this);
    m_panel->setObjectName(named("pn%1", stem));
    m_panel->setGeometry(0, 0, panelW, panelH);
    const int trackH = ScaleByDpi(kTrackH), trackLeft = ScaleByDpi(kTrackLeft);
    m_track = bar(m_panel, "", "#3A3D46");
    m_track->setObjectName(named("img%1BK", stem));
    m_track->setGeometry(trackLeft, (panelH - trackH) / 2, panelW - 2 * trackLeft, trackH);
    m_fill = bar(m_panel, "", "#3D8BFF");
    m_fill->setObjectName(named("img%1Top", stem));
    // The fill starts with the track's geometry and placeThumb changes only its width. Sharing the
    // track's left edge lets the event filter treat an x in the fill as an x in the track.
    m_fill->setGeometry(m_track->geometry());
    m_thumb = new TRdImageButton(m_panel);
    m_thumb->setObjectName(named("btn%1Slip", stem));
    const int thumb = ScaleByDpi(kThumb);
    m_thumb->resize(thumb, thumb);
    m_thumb->move(trackLeft, (panelH - thumb) / 2);
    // Keeps the thumb above both bars, so that a press on it starts a drag instead of counting as
    // a press on the track.
    m_thumb->raise();

    // The number box: background, value box, button background with the two value buttons.
    const int editX = panelW + ScaleByDpi(3);
    m_editBk = new QLabel(this);
    m_editBk->setObjectName(named("img%1EditBk", stem));
    m_editBk->setGeometry(editX, 0, ScaleByDpi(kEditBkW), ScaleByDpi(kEditBkH));
    m_editBk->setScaledContents(true);
    m_box = new QLineEdit(this);
    m_box->setObjectName(QString::fromLatin1(m_info.box));
    m_box->setFrame(false);
    m_box->setStyleSheet(QStringLiteral("background:#2B2B2B;color:#FFFFFF;border:none;"));
    const int boxH = m_editBk->height() - ScaleByDpi(6);
    m_box->setGeometry(editX + ScaleByDpi(2), (m_editBk->height() - boxH) / 2,
                       m_editBk->width() - ScaleByDpi(4), boxH);
    // The table's length does not count the unit, so one more character is allowed when there is
    // one: a scale row has 6 + 1, enough for "400.0%". A length of 0 leaves the box's own limit.
    if (m_info.maxLength > 0)
        m_box->setMaxLength(m_info.maxLength + int(qstrlen(m_info.suffix) > 0 ? 1 : 0));
    m_box->installEventFilter(this);

    m_btnBk = new QLabel(this);
    m_btnBk->setObjectName(named("img%1BtnBk", stem));
    m_btnBk->resize(ScaleByDpi(kBtnBkW), m_editBk->height());
    m_btnBk->setScaledContents(true);
    m_up = new TRdImageButton(this);
    m_up->setObjectName(named("btn%1ValueUp", stem));
    m_up->resize(ScaleByDpi(kValueBtnW), ScaleByDpi(kValueBtnH));
    m_down = new TRdImageButton(this);
    m_down->setObjectName(named("btn%1ValueDown", stem));
    m_down->resize(ScaleByDpi(kValueBtnW), ScaleByDpi(kValueBtnH));
    placeNumberBox(m_editBk, m_btnBk, m_up, m_down);
    m_up->setVisible(m_info.step > 0);
    m_down->setVisible(m_info.step > 0);

    m_reset = new TRdImageButton(this);
    m_reset->setObjectName(QString::fromLatin1(m_info.reset));
    m_reset->resize(ScaleByDpi(kResetSize), ScaleByDpi(kResetSize));
    m_reset->move(m_btnBk->geometry().right() + 1 + ScaleByDpi(16),
                  (m_btnBk->height() - m_reset->height()) / 2);
    m_reset->hide();

    // The width includes the reset button although it starts hidden, so the row does not change
    // its size when the button appears.
    resize(m_reset->geometry().right() + 1, panelH);

    // Connected only after the default has been set, so building a row does not emit applied.
    connect(m_tb, &QSlider::valueChanged, this, &SliderRow::applyStep);
    // No bounds check is needed here or in the down button: QSlider::setValue clamps to the range,
    // and at the limit the value stays the same and no apply step runs.
    connect(m_up, &TRdImageButton::OnClick, this, [this] { m_tb->setValue(m_tb->value() + m_info.step); });
    connect(m_down, &TRdImageButton::OnClick, this, [this] { m_tb->setValue(m_tb->value() - m_info.step); });
    connect(m_reset, &TRdImageButton::OnClick, this, [this] { m_tb->setValue(m_info.def); });
    // The place where the thumb was gripped is kept, and each move shifts the thumb by the
    // distance from it, so the thumb does not jump to centre itself under the mouse.
    connect(m_thumb, &TRdImageButton::OnMouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int) {
                m_mouseDownX = x;
                m_mouseDown = true;
            });
    connect(m_thumb, &TRdImageButton::OnMouseMove, this, [this](Qt::KeyboardModifiers, int x, int) {
        if (!m_mouseDown)
            return;
        SliderMoveThumbBy(m_track, m_fill, m_thumb, x - m_mouseDownX);
        // The order matters: the thumb moves first and the position is then read from its new
        // place. The resulting valueChanged runs applyStep while m_mouseDown is still set.
        SliderThumbToTrackBar(m_track, m_thumb, m_tb);
    });
    connect(m_thumb, &TRdImageButton::OnMouseUp, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { m_mouseDown = false; });
    for (QWidget* w : {static_cast<QWidget*>(m_panel), m_track, m_fill})
        w->installEventFilter(this);

    for (TRdImageButton* b : {m_thumb, m_up, m_down, m_reset})
        b->SetStretch(true);
    // The default was set before the connection existed, so the text and the thumb are brought in
    // line by hand.
    m_box->setText(MemberDisplayText(m_info, m_tb->value()));
    placeThumb();
}

void LoadValueButtonPictures(TRdImageButton* button, bool up) {
    loadButton(button, up ? QStringLiteral("btnSetValueUp") : QStringLiteral("btnSetValueDown"),
               button->width(), button->height(), false);
}

// The four widgets must already have their sizes, and the edit background its place, because both
// the layout and the scaled pictures are taken from them. A later resize needs another call.
void InitImageAndBtnBK(QLabel* editBk, QLabel* btnBk, TRdImageButton* up, TRdImageButton* down) {
    placeNumberBox(editBk, btnBk, up, down);
    LoadValueButtonPictures(up, true);
    LoadValueButtonPictures(down, false);
    editBk->setPixmap(skin(QStringLiteral("imgEditBK.png"), editBk->width(), editBk->height()));
    btnBk->setPixmap(skin(QStringLiteral("btnUpAndDownBKImg.png"), btnBk->width(), btnBk->height()));
}

void SliderRow::loadPictures() {
    loadButton(m_thumb, QStringLiteral("btnSlip"), m_thumb->width(), m_thumb->height(), true);
    InitImageAndBtnBK(m_editBk, m_btnBk, m_up, m_down);
    loadButton(m_reset, QStringLiteral("btnReset"), m_reset->width(), m_reset->height(), true);
}

void SliderRow::placeThumb() {
    // The placement SliderSyncFromTrackBar makes, without letting other events run in between:
    // the apply step also runs while the panel is filled.
    const SliderPlacement p = SliderPlaceForPosition(m_track->x(), m_track->width(), m_thumb->width(),
                                                     m_tb->value(), m_tb->minimum(), m_tb->maximum());
    m_thumb->move(p.thumbLeft, m_thumb->y());
    m_fill->resize(p.fillWidth, m_fill->height());
}

int SliderRow::position() const {
    return m_tb->value();
}

// A value outside the range is clamped, for example 500 to 100 for the contrast. Setting the
// current value again does not emit applied, so an owner cannot use that to force a refresh.
void SliderRow::setPosition(int position) {
    m_tb->setValue(position);
}

void SliderRow::applyStep(int position) {
    // During a drag the thumb follows the mouse. Placing it from the rounded position would pull
    // it away from the pointer, most visibly where few positions share a long track.
    if (!m_mouseDown)
        placeThumb();
    m_reset->setVisible(position != m_info.def);
    m_box->setText(MemberDisplayText(m_info, position));
    m_box->setCursorPosition(m_box->text().size());
    // Emitted last, so that a receiver finds the reset button and the box already showing the new
    // position.
    emit applied(position);
}

// With the track at 8, the thumb at 8 and 12 wide, a press at x 50 asks for a move of 50 + 8 - 8 -
// 6 = 44. That puts the thumb's left edge at 52 and its centre at 58, which is x 50 of the track.
void SliderRow::pressTrack(int x) {
    // x in the track's coordinates: the thumb's centre goes there.
    SliderMoveThumbBy(m_track, m_fill, m_thumb, x + m_track->x() - m_thumb->x() - m_thumb->width() / 2);
    SliderThumbToTrackBar(m_track, m_thumb, m_tb);
}

void SliderRow::commitBox() {
    commitText(true);
}

// Enter commits with leaving false and keeps the focus in the box; focus loss and commitBox pass
// true and also run UpdateEditExit.
void SliderRow::commitText(bool leaving) {
    const int current = m_tb->value();
    // The current position serves both as the fallback for unreadable text and as the value to
    // compare with. In the whole-number boxes, text that is no number therefore leaves the
    // position alone. Decimal boxes are read in shown units: "2" for the speed is position 20.
    const BoxCommit c = m_info.kind == BoxKind::Decimal
                            ? EditChangeTBFloat(m_box->text(), m_tb->minimum(), m_tb->maximum(), current,
                                                m_info.scale, current)
                            : EditChangeTB(m_box->text(), m_tb->minimum(), m_tb->maximum(), current, current);
    // setValue runs applyStep before it returns, so the text below is made from the position the
    // slider really took, after its own clamping.
    if (c.changed)
        m_tb->setValue(c.position);
    // The box shows the value it holds with its unit ("1.5x", "30%"), whether or not the edit
    // changed it: a typed "2" for a speed of 2 reads "2.0x" as the slider's own steps do.
    const QString shown = MemberDisplayText(m_info, m_tb->value());
    m_box->setText(shown);
    m_box->setCursorPosition(shown.size());
    if (leaving)
        UpdateEditExit(m_box, shown);
}

// Returning true swallows the event, and returning false lets the watched widget handle it as
// usual. Keys are judged one at a time here; the range is applied only when the text is committed.
bool SliderRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const QChar c = BoxKeyChar(key->key(), key->text());
            if (c.isNull())
                return false; // caret keys, Delete, Tab: the box's own handling
            switch (BoxKeyVerdict(m_info, m_box->text(), c)) {
            case KeyVerdict::Accept:
                return false;
            case KeyVerdict::Commit:
                commitText(false);
                return true;
            case KeyVerdict::Refuse:
                QApplication::beep();
                emit keyRefused();
                return true;
            }
            return true;
        }
        // Done on the release because the press has already placed the caret and would undo an
        // earlier selection. FocusOut arms it again for the next visit.
        case QEvent::MouseButtonRelease:
            // The first click into the box selects its text; later ones place the caret.
            if (m_selectOnClick) {
                m_selectOnClick = false;
                m_box->selectAll();
                return true;
            }
            return false;
        case QEvent::FocusOut:
            // Commits before the box sees the focus loss; the event is then passed on so that the
            // box can finish its own handling.
            commitText(true);
            m_selectOnClick = true;
            return false;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        if (watched == m_track || watched == m_fill) {
            pressTrack(x);
            return true;
        }
        // The whole height of the row panel counts, which makes the thin track easier to hit. At
        // 100 % the track covers x 8 to 161, and 162 is accepted as its right edge. Presses beside
        // it are swallowed without effect.
        if (watched == m_panel) {
            // A press on the row counts only over the track (edges included).
            if (x >= m_track->x() && x <= m_track->geometry().right() + 1)
                pressTrack(x - m_track->x());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SliderRow::SetRowEnabled(bool on) {
    thumb()->SetEnabled(on);
    valueBox()->setEnabled(on);
    upButton()->SetEnabled(on);
    downButton()->SetEnabled(on);
    if (resetButton())
        resetButton()->SetEnabled(on);
}

} // namespace ce
