/*
 * Paints the text windows of a TextWndSet over a parent widget and turns mouse, key and input
 * method events into requests to that set. The set holds the records, with rectangles as fractions
 * of the overlay's size; the overlay keeps only cached pictures, the caret's blink state and the
 * drag in progress. Painting, hit testing and the caret share PixelRect, so they agree on where a
 * window stands. A changed window needs WindowChanged, or its old picture goes on being painted.
 */
#include "textctrl/TextWndOverlay.h"

#include "textctrl/TextRender.h"
#include "textctrl/TextWndSet.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace textctrl {

namespace {
constexpr double kHandle = 8;     // corner handle size, pixels
constexpr double kRotateGap = 22; // rotation handle above the top edge, pixels

// A point in the window's own unrotated space.
QPointF unrotate(QPointF p, const QRectF& rc, double angle) {
    QTransform t;
    t.translate(rc.center().x(), rc.center().y());
    t.rotate(-angle);
    t.translate(-rc.center().x(), -rc.center().y());
    return t.map(p);
}
} // namespace

TextWndOverlay::TextWndOverlay(TextWndSet* set, QWidget* parent) : QWidget(parent), m_set(set) {
    setObjectName(QStringLiteral("TextWndOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(false);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    // Needs the geometry set above, as the set is given the overlay's own size.
    m_set->SetFrame(size());
    // The caret blinks at the usual rate; each change of the text shows it again at once.
    m_blink = new QTimer(this);
    m_blink->setInterval(530);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update();
    });
    m_blink->start();
    raise();
    show();
}

// The caret in unrotated overlay pixels, so it must be drawn with the painter already rotated. A
// null line means no caret: no valid focus, a hidden window or a type other than 0.
QLineF TextWndOverlay::CaretLine() const {
    const int i = m_set->Focus();
    if (!m_set->Valid(i) || !m_set->Wnd(i).visible || m_set->Wnd(i).rec.param.nType != 0)
        return {};
    const QRectF rc = PixelRect(i);
    return TextCaretLine(m_set->Wnd(i).rec.param, rc.size().toSize(), TextFontScale(size()))
        .translated(rc.topLeft());
}

bool TextWndOverlay::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_set->SetFrame(size());
        // Pictures are rendered for a pixel size and font scale that both follow the overlay's
        // size, so a resize makes them all stale.
        m_pictures.clear();
        update();
    }
    return QWidget::eventFilter(watched, e);
}

// A negative index drops every picture. The cache is keyed by index, so a change that shifts
// indices needs this form.
void TextWndOverlay::WindowChanged(int i) {
    if (i < 0)
        m_pictures.clear();
    else
        m_pictures.remove(i);
    m_caretOn = true;
    // Restarting the timer gives the caret a full interval lit after each change.
    if (m_blink)
        m_blink->start();
    update();
}

QRectF TextWndOverlay::PixelRect(int i) const {
    const QRectF r = m_set->Wnd(i).rec.rect;
    return QRectF(r.left() * width(), r.top() * height(), r.width() * width(), r.height() * height());
}

// Renders on first use. The reference points into the cache, so use it before m_pictures changes
// again.
const QImage& TextWndOverlay::picture(int i) {
    auto it = m_pictures.find(i);
    if (it == m_pictures.end()) {
        // Unrotated: the painter rotates the picture with its frame.
        TextWndRecord r = m_set->Wnd(i).rec;
        const QRectF px = PixelRect(i);
        it = m_pictures.insert(i, RenderText(r.param, px.size().toSize(), TextFontScale(size()), 0));
    }
    return *it;
}

// Returns the window's index, or -1 for none. The part is 0 for the body, 1 to 4 for the corners
// clockwise from the top left, and 5 for the rotation handle. Handles are tested before the body,
// so a corner wins where they overlap.
int TextWndOverlay::HitTest(QPointF at, int* part) const {
    // The focused window first: its handles stand outside its rectangle.
    QList<int> order;
    if (m_set->Valid(m_set->Focus()))
        order.append(m_set->Focus());
    // Runs against the painting order, so the window painted last, on top, is hit first.
    for (int i = m_set->Count() - 1; i >= 0; --i)
        if (i != m_set->Focus())
            order.append(i);
    for (int i : order) {
        if (!m_set->Wnd(i).visible)
            continue;
        const QRectF rc = PixelRect(i);
        const QPointF p = unrotate(at, rc, m_set->Wnd(i).rec.angle);
        if (i == m_set->Focus()) {
            const QPointF rot(rc.center().x(), rc.top() - kRotateGap);
            if (QLineF(p, rot).length() <= kHandle)
                return *part = 5, i;
            const QPointF corners[4] = {rc.topLeft(), rc.topRight(), rc.bottomRight(), rc.bottomLeft()};
            // Reaches kHandle to each side of the corner, twice as far as the square that is
            // drawn.
            for (int c = 0; c < 4; ++c)
                if (std::abs(p.x() - corners[c].x()) <= kHandle &&
                    std::abs(p.y() - corners[c].y()) <= kHandle)
                    return *part = c + 1, i;
        }
        if (rc.contains(p))
            return *part = 0, i;
    }
    *part = 0;
    return -1;
}

void TextWndOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_set->Count(); ++i) {
        if (!m_set->Wnd(i).visible)
            continue;
        const QRectF rc = PixelRect(i);
        p.save();
        p.translate(rc.center());
        p.rotate(m_set->Wnd(i).rec.angle);
        p.translate(-rc.center());
        p.drawImage(rc.topLeft(), picture(i));
        if (i == m_set->Focus()) {
            p.setPen(QPen(Qt::white, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rc);
            p.setPen(QPen(QColor(0x30, 0x90, 0xFF), 1));
            p.setBrush(Qt::white);
            for (const QPointF c : {rc.topLeft(), rc.topRight(), rc.bottomRight(), rc.bottomLeft()})
                p.drawRect(QRectF(c - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)));
            const QPointF rot(rc.center().x(), rc.top() - kRotateGap);
            p.drawLine(QPointF(rc.center().x(), rc.top()), rot + QPointF(0, kHandle / 2));
            p.drawEllipse(rot, kHandle / 2 + 1, kHandle / 2 + 1);
            if (m_caretOn && !CaretLine().isNull()) {
                p.setPen(QPen(Qt::white, 2));
                p.drawLine(CaretLine());
            }
        }
        p.restore();
    }
}

void TextWndOverlay::mousePressEvent(QMouseEvent* e) {
    int part = 0;
    const int i = HitTest(e->position(), &part);
    // A press on empty space passes -1 here.
    if (i != m_set->Focus())
        m_set->UserFocus(i);
    m_drag = i;
    m_part = part;
    m_pressAt = e->position();
    // Moves are computed from this starting rectangle, not from the previous move, so rounding
    // does not add up.
    m_pressRect = i >= 0 ? m_set->Wnd(i).rec.rect : QRectF();
    m_moved = false;
    if (i >= 0) {
        setFocus(Qt::MouseFocusReason);
        m_set->UserMouse(i, 0, e->position().toPoint());
    }
}

void TextWndOverlay::mouseMoveEvent(QMouseEvent* e) {
    if (m_drag < 0 || !m_set->Valid(m_drag) || width() <= 0 || height() <= 0)
        return;
    m_moved = true;
    const QPointF d((e->position().x() - m_pressAt.x()) / width(),
                    (e->position().y() - m_pressAt.y()) / height());
    if (m_part == 0) {
        m_set->UserRect(m_drag, m_pressRect.translated(d), true);
    } else if (m_part == 5) {
        const QPointF c = PixelRect(m_drag).center();
        // atan2 gives -90 for a pointer straight above the centre, where the handle stands at
        // angle 0, hence the added 90. A pointer to the right gives 90, one below gives 180.
        const double a =
            std::atan2(e->position().y() - c.y(), e->position().x() - c.x()) * 180 / std::numbers::pi + 90;
        m_set->UserAngle(m_drag, std::round(a));
    } else {
        // A corner moves in the window's own unrotated space; the opposite corner stays.
        QRectF r = m_pressRect;
        const double angle = m_set->Wnd(m_drag).rec.angle * std::numbers::pi / 180;
        // Rotates the drag in pixels, since fractions of width and height have different scales.
        // At angle 90, a drag of 30 pixels down gives ux = 30 and uy = 0, so it changes the
        // window's width.
        const double ux = d.x() * width() * std::cos(angle) + d.y() * height() * std::sin(angle);
        const double uy = -d.x() * width() * std::sin(angle) + d.y() * height() * std::cos(angle);
        const double fx = ux / width(), fy = uy / height();
        // Keeps at least 16 × 12 pixels, so a corner dragged past the opposite one stops instead
        // of turning the rectangle inside out.
        const double minW = 16.0 / width(), minH = 12.0 / height();
        if (m_part == 1 || m_part == 4)
            r.setLeft(std::min(r.left() + fx, r.right() - minW));
        else
            r.setRight(std::max(r.right() + fx, r.left() + minW));
        if (m_part == 1 || m_part == 2)
            r.setTop(std::min(r.top() + fy, r.bottom() - minH));
        else
            r.setBottom(std::max(r.bottom() + fy, r.top() + minH));
        m_set->UserRect(m_drag, r, true);
    }
}

void TextWndOverlay::mouseReleaseEvent(QMouseEvent* e) {
    if (m_drag >= 0)
        m_set->UserMouse(m_drag, 1, e->position().toPoint());
    m_drag = -1;
}

// Edits only the end of the text, which is where the caret stands.
void TextWndOverlay::typeText(const QString& text, bool backspace) {
    const int i = m_set->Focus();
    if (!m_set->Valid(i) || m_set->Wnd(i).rec.param.nType != 0)
        return;
    QString now = ParamText(m_set->Wnd(i).rec.param);
    if (backspace) {
        if (now.isEmpty())
            return;
        // A character outside the basic plane takes two UTF-16 units; removing one would leave
        // half a pair.
        now.chop(now.size() >= 2 && now.at(now.size() - 1).isLowSurrogate() ? 2 : 1);
    } else {
        now += text;
    }
    // The record holds at most 1023 units, so with 1020 present only three more are kept.
    m_set->UserText(i, now.left(1023));
}

// Backspace and Enter come first because their own text is not printable. Unused keys go to the
// base class, which lets the parent have them.
void TextWndOverlay::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Backspace)
        typeText({}, true);
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        typeText(QStringLiteral("\n"), false);
    else if (!e->text().isEmpty() && e->text().at(0).isPrint())
        typeText(e->text(), false);
    else
        QWidget::keyPressEvent(e);
}

void TextWndOverlay::inputMethodEvent(QInputMethodEvent* e) {
    // Only committed text enters the record; the preedit string is not read.
    if (!e->commitString().isEmpty())
        typeText(e->commitString(), false);
    e->accept();
}

} // namespace textctrl
