/*
 * Lets the user move and resize a rectangle over a panel with the mouse, and paints it. The
 * widget's own geometry is the current truth: each entry point that reads or changes the rectangle
 * takes the parent's size first, since the rules clamp and scale by it. Changes are worked out on
 * m_rect.bounds, and applyBounds then puts them onto the widget. A drag runs from press through
 * moves to release, with m_pressGlobal as its fixed origin.
 */
#include "clipedit/RegionRectWidgets.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ce {
namespace {

const QColor kHandleBlue(0x27, 0x87, 0xFF); // TColor $FF8727

Qt::CursorShape cursorFor(int moveType) {
    switch (moveType) {
    case MoveTopLeft:
    case MoveBottomRight:
        return Qt::SizeFDiagCursor;
    case MoveTopRight:
    case MoveBottomLeft:
        return Qt::SizeBDiagCursor;
    case MoveTop:
    case MoveBottom:
        return Qt::SizeVerCursor;
    case MoveLeft:
    case MoveRight:
        return Qt::SizeHorCursor;
    case MoveAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

RegionRectWidget::RegionRectWidget(RegionRect::Kind kind, QWidget* parent) : QWidget(parent), m_rect(kind) {
    // Without tracking, moves arrive only while a button is held, and the cursor could not follow
    // the handles on hover.
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
    move(10, 10);
    syncFromParent();
}

void RegionRectWidget::syncFromParent() {
    if (parentWidget())
        m_rect.setParentSize(parentWidget()->width(), parentWidget()->height());
}

// A negative width or height becomes 0 here; m_rect keeps its own value.
void RegionRectWidget::applyBounds() {
    const RegionBounds& b = m_rect.bounds;
    setGeometry(b.left, b.top, std::max(0, b.width()), std::max(0, b.height()));
    update();
}

// Works on a copy filled from the live geometry, so the fractions fit the parent's present size
// even if it changed since the last sync.
SLIDE_RECT RegionRectWidget::rcPos() const {
    RegionRect r = m_rect;
    if (parentWidget())
        r.setParentSize(parentWidget()->width(), parentWidget()->height());
    // isHidden, not !isVisible: a control whose panel is not on screen yet still reports its own
    // place, not the kept one.
    r.visible = !isHidden();
    r.bounds = {x(), y(), x() + width(), y() + height()};
    return r.rcPos();
}

// For a shape on a 640 x 360 panel, 0.25 to 0.75 both ways gives left 160 - 4 = 156, top 90 - 4 =
// 86 and size 328 x 188, handle margin included.
void RegionRectWidget::setRcPos(const SLIDE_RECT& r) {
    syncFromParent();
    m_rect.setRcPos(r);
    applyBounds();
}

// A crop keeps its width if it can: 200 x 200 with ratio 2 becomes 200 x 100. A shape only stores
// the ratio.
void RegionRectWidget::setfRatio(float ratio) {
    syncFromParent();
    m_rect.bounds = {x(), y(), x() + width(), y() + height()};
    m_rect.setRatio(ratio);
    applyBounds();
}

void RegionRectWidget::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void RegionRectWidget::keepHidden(const SLIDE_RECT& kept) {
    m_rect.kept = kept;
    hide();
}

void RegionRectWidget::mousePressEvent(QMouseEvent* e) {
    // Sent for any button, before the drag is set up; only the left button goes on to drag.
    emit pressed(this);
    if (e->button() != Qt::LeftButton)
        return;
    syncFromParent();
    m_rect.bounds = {x(), y(), x() + width(), y() + height()};
    m_rect.setRatio(m_rect.ratio());
    applyBounds();
    const QPoint p = e->position().toPoint();
    m_rect.press(p.x(), p.y());
    m_pressGlobal = e->globalPosition().toPoint();
}

void RegionRectWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!m_rect.dragging()) {
        const QPoint p = e->position().toPoint();
        setCursor(cursorFor(m_rect.hitTest(p.x(), p.y())));
        return;
    }
    // The screen position: the drag goes on when the cursor leaves the control.
    const QPoint d = e->globalPosition().toPoint() - m_pressGlobal;
    // The movement is the total since the press, applied to the bounds at the press. A crop at
    // left 10 moved by -50 stops at 0, and at -5 it stands at 5 again.
    m_rect.drag(d.x(), d.y());
    applyBounds();
    if (parentWidget())
        parentWidget()->update();
}

void RegionRectWidget::mouseReleaseEvent(QMouseEvent*) {
    m_rect.release();
}

void TSelectCrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width(), H = height();
    QPen frame(kHandleBlue, 3, Qt::DashLine);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    // The 3 px pen is centred on its path, so an inset of 1.5 keeps the whole stroke inside the
    // widget.
    p.drawRect(QRectF(1.5, 1.5, W - 3, H - 3));
    if (!m_selected)
        return;
    const int l = RegionRect::kBarLength, t = RegionRect::kBarThickness;
    auto bar = [&](int x, int y, int w, int h) { p.fillRect(x, y, w, h, kHandleBlue); };
    bar(0, 0, t, l), bar(0, 0, l, t);                 // top left
    bar(W - l, 0, l, t), bar(W - t, 0, t, l);         // top right
    bar(0, H - l, t, l), bar(0, H - t, l, t);         // bottom left
    bar(W - t, H - l, t, l), bar(W - l, H - t, l, t); // bottom right
    // The same limit as in hitTest (over 144 px), so a middle bar is drawn just where it can be
    // grabbed.
    if (W > 4 * l)
        bar(W / 2 - l / 2, 0, l, t), bar(W / 2 - l / 2, H - t, l, t);
    if (H > 4 * l)
        bar(0, H / 2 - l / 2, t, l), bar(W - t, H / 2 - l / 2, t, l);
}

void TShapeCrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width(), H = height(), m = m_rect.margin();
    // The picture under the control shows through, tinted: handle blue when selected.
    p.fillRect(QRect(m, m, W - 2 * m, H - 2 * m),
               m_selected ? QColor(0x27, 0x87, 0xFF, 0x32) : QColor(0, 0, 0, 0x32));
    p.setPen(QPen(Qt::white, 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(m, m, W - 2 * m, H - 2 * m));
    p.setPen(QPen(QColor(0x42, 0x42, 0x42), 1, Qt::DotLine));
    p.drawRect(QRect(m - 1, m - 1, W - 2 * m + 1, H - 2 * m + 1));
    if (!m_selected)
        return;
    const int s = RegionRect::kHandle;
    auto handle = [&](int x, int y) { p.fillRect(x, y, s, s, kHandleBlue); };
    handle(0, 0), handle(W - s, 0), handle(0, H - s), handle(W - s, H - s);
    // At a width of 8 the middle handles would start at 8 / 2 - 4 = 0, on top of the corner ones.
    if (s < W)
        handle(W / 2 - s / 2, 0), handle(W / 2 - s / 2, H - s);
    if (s < H)
        handle(0, H / 2 - s / 2), handle(W - s, H / 2 - s / 2);
}

} // namespace ce
