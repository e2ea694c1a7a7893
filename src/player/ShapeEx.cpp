/*
 * Draws a selection frame with handles over its parent widget and turns mouse drags into moves and
 * resizes of that frame. The widget's geometry is the working state: the position as fractions of
 * the parent is read back from it, and the unturned width and height are kept beside it because a
 * turned picture's enclosing frame does not give them. A press fixes the move type and the
 * starting rectangle, every move is worked out afresh from those two, and the release reports
 * before it clears the drag. Listeners follow through the three mouse signals.
 */
#include "player/ShapeEx.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "player/PlayerGeometry.h"
#include "timeline/ImageVideo.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace vp;

TShapeEx::TShapeEx(QWidget* AOwner) : QWidget(AOwner) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Moves must arrive with no button held too, so that the cursor can show which handle lies
    // under the mouse.
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
}

QSize TShapeEx::parentSize() const {
    return parentWidget() ? parentWidget()->size() : QSize();
}

// Only stores the size; the frame itself does not move. While the picture is turned, rcPos, the
// painting and BeginDrag all rely on it.
void TShapeEx::SetSizeWithNoAngle(int nWidth, int nHeight) {
    FnWidthNoAngle = nWidth;
    FnHeightNoAngle = nHeight;
    WriteLog(QStringLiteral("----SetSizeWithNoAngle:%1 ,%2 ").arg(nWidth).arg(nHeight));
}

void TShapeEx::SetfRatio(float value) {
    FfRatio = value;
    // -1, zero and negative ratios are stored for later drags but leave the present frame as it
    // is.
    if (value == -1.0f || !(value > 0))
        return;
    const QRect old = geometry();
    // The ratio applies to the picture without the handle margin: a width of 160 + kHandle at
    // ratio 1.6 gives a height of 100 + kHandle.
    const int h = int(RoundHalfToEven((old.width() - kHandle) / double(value))) + kHandle;
    QRect r(old.x(), old.y(), old.width(), std::max(h, kHandle));
    // The height changes about the frame's vertical middle, so the picture stays centred where it
    // was.
    r.moveTop(old.y() + old.height() / 2 - r.height() / 2);
    setGeometry(r);
    RefreshSelfPos();
}

void TShapeEx::RefreshSelfPos() {
    const QSize p = parentSize();
    FrcPos = SlideFromFrame(geometry(), p.width(), p.height());
}

// Gives the unturned picture's place, taken anew from the geometry at each call. For text the
// frame itself is the answer, even when turned.
SLIDE_RECT TShapeEx::rcPos() {
    RefreshSelfPos();
    const bool text = FpEditImage && FpEditImage->MaterialType() == 1;
    if (!IsTurned() || text)
        return FrcPos;
    const QSize p = parentSize();
    return StraightSlideOfTurnedFrame(geometry(), FnWidthNoAngle, FnHeightNoAngle, p.width(), p.height());
}

void TShapeEx::SetrcPos(const SLIDE_RECT& rc) {
    const QSize p = parentSize();
    const QRect r = FrameFromSlide(rc, p.width(), p.height());
    WriteLog(
        QStringLiteral("----SetrcPos:%1 ,%2 ,%3 ,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    setGeometry(r);
    // Reading the position back from the whole-pixel geometry keeps FrcPos in step with what is on
    // screen rather than with the fractions passed in.
    RefreshSelfPos();
    update();
}

// ------------------------------------------------------------------ painting

void TShapeEx::paintEvent(QPaintEvent*) {
    QPainter g(this);
    const QColor dark(0x42, 0x42, 0x42), handle(0x27, 0x87, 0xFF);
    const int W = width(), H = height(), p = kHandle;
    if (!IsTurned()) {
        g.setPen(QPen(Qt::white, 2));
        g.drawRect(QRect(QPoint(p / 2, p / 2), QPoint(W - p / 2 + 1, H - p / 2 + 1)).adjusted(0, 0, -2, -2));
        QPen dotted(dark, 1, Qt::DotLine);
        g.setPen(dotted);
        // Each side is a double dotted line, just inside the white one.
        const int c = p / 2 - 1, b = p / 2;
        g.drawLine(c, c, W - c, c);
        g.drawLine(c, b, W - c, b);
        g.drawLine(W - c - 1, c, W - c - 1, H - c);
        g.drawLine(W - c - 2, c, W - c - 2, H - c);
        g.drawLine(c, H - c - 1, W - c, H - c - 1);
        g.drawLine(c, H - c - 2, W - c, H - c - 2);
        g.drawLine(c, c, c, H - c);
        g.drawLine(b, c, b, H - c);
        g.setPen(QPen(dark, 1));
        g.setBrush(handle);
        // A one-pixel pen makes drawRect cover one pixel more than the size given, so p - 1 yields
        // a square of p pixels.
        auto square = [&](int l, int t) { g.drawRect(l, t, p - 1, p - 1); };
        square(0, 0);
        if (W > p) {
            square(W / 2 - p / 2, 0);
            square(W / 2 - p / 2, H - p);
        }
        square(W - p, 0);
        if (H > p) {
            square(0, H / 2 - p / 2);
            square(W - p, H / 2 - p / 2);
        }
        square(0, H - p);
        square(W - p, H - p);
        return;
    }
    const QList<QPoint> c = TurnedCorners(geometry(), FnAngle, FnWidthNoAngle, FnHeightNoAngle);
    // The last two corners are swapped so that the line runs round the outline instead of crossing
    // it, and the first is repeated because drawPolyline does not close the shape.
    QPolygon poly{c[0], c[1], c[3], c[2], c[0]};
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::white, 2.0));
    g.drawPolyline(poly);
    g.setPen(QPen(dark, 2.0, Qt::DotLine));
    g.drawPolyline(poly);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(dark, 1));
    g.setBrush(handle);
    for (const QPoint& pt : c)
        g.drawRect(pt.x() - p / 2, pt.y() - p / 2, p - 1, p - 1);
}

// ------------------------------------------------------------------ dragging

bool TShapeEx::BeginDrag(QPoint local, QPoint screen) {
    if (FbMouseDown)
        return false;
    FnMoveType = IsTurned() ? HitTestEdges(local.x(), local.y(), width(), height(), FbCanChangSize)
                            : HitTestHandles(local.x(), local.y(), width(), height(), FbCanChangSize);
    FbMouseDown = true;
    // Screen coordinates, because the widget moves under the mouse during the drag and local ones
    // would shift with it.
    m_ptMouseDown = screen;
    const bool text = FpEditImage && FpEditImage->MaterialType() == 1;
    if (IsTurned() && !text && FnMoveType != HT_CLIENT) {
        // The straight rectangle of the turned picture, centred where the frame is.
        const int cx = x() + width() / 2, cy = y() + height() / 2;
        // The right edge is the left plus the full width, so an odd size survives the halving:
        // centre 200 and width 101 give 150 to 251.
        m_rcMouseDown =
            TRect{cx - FnWidthNoAngle / 2, cy - FnHeightNoAngle / 2, cx - FnWidthNoAngle / 2 + FnWidthNoAngle,
                  cy - FnHeightNoAngle / 2 + FnHeightNoAngle};
    } else {
        m_rcMouseDown = TRect{x(), y(), x() + width(), y() + height()};
    }
    WriteLog(QStringLiteral("-------------TShapeEx.MouseDown"));
    return true;
}

void TShapeEx::ResizeRotated(QPoint screen) {
    const QPoint d = screen - m_ptMouseDown;
    TRect r;
    if (!vp::ResizeRotated(FnMoveType, m_rcMouseDown, d.x(), d.y(), r))
        return;
    const QSize p = parentSize();
    if (p.width() <= 0 || p.height() <= 0)
        return;
    // r is the picture itself (no handles): its own edges snap.
    r = CheckIsAlignment(r, FnMoveType, p.width(), p.height(), 0);
    const SLIDE_RECT rc{float(r.Left) / p.width(), float(r.Top) / p.height(), float(r.Right) / p.width(),
                        float(r.Bottom) / p.height()};
    // The straight size and the enclosing frame must change together, since the next press
    // rebuilds the straight rectangle from both.
    SetSizeWithNoAngle(r.Right - r.Left, r.Bottom - r.Top);
    SetrcPos(GetPosWithAngle(rc, FnAngle, p.width(), p.height()));
}

void TShapeEx::DragTo(QPoint screen) {
    if (!FbMouseDown)
        return;
    // Only resizing needs the straight rectangle; moving a turned picture shifts its frame by the
    // path below.
    if (IsTurned() && FnMoveType != HT_CLIENT) {
        ResizeRotated(screen);
        emit shapeMouseMove();
        return;
    }
    const QPoint d = screen - m_ptMouseDown;
    const QSize p = parentSize();
    TRect r;
    if (!DragRect(FnMoveType, m_rcMouseDown, d.x(), d.y(), p.width(), p.height(), FfRatio, r)) {
        emit shapeMouseMove();
        return;
    }
    r = CheckIsAlignment(r, FnMoveType, p.width(), p.height());
    setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    RefreshSelfPos();
    update();
    emit shapeMouseMove();
}

void TShapeEx::EndDrag() {
    WriteLog(QStringLiteral("TShapeEx.MouseUp"));
    emit shapeMouseUp(); // the owner still sees the drag running
    FbMouseDown = false;
    if (mouseGrabber() == this)
        releaseMouse();
}

void TShapeEx::mousePressEvent(QMouseEvent* e) {
    // Sent for any button and before the drag begins, so listeners still find the frame where it
    // stood.
    emit shapeMouseDown();
    if (e->button() != Qt::LeftButton)
        return;
    BeginDrag(e->position().toPoint(), e->globalPosition().toPoint());
}

void TShapeEx::mouseMoveEvent(QMouseEvent* e) {
    if (!FbMouseDown) {
        const QPoint l = e->position().toPoint();
        const int code = IsTurned() ? HitTestEdges(l.x(), l.y(), width(), height(), FbCanChangSize)
                                    : HitTestHandles(l.x(), l.y(), width(), height(), FbCanChangSize);
        setCursor(Qt::CursorShape(CursorForMoveType(code, IsTurned())));
        // Sent on plain hovering as well, so the signal alone does not mean that a drag is
        // running.
        emit shapeMouseMove();
        return;
    }
    DragTo(e->globalPosition().toPoint());
}

void TShapeEx::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && FbMouseDown)
        EndDrag();
}
