/*
 * Draws a button that rides on a line, is cut off at the area's edges and reports its drags
 * through callbacks. The state flags choose the picture in SetTransparent, so a change of flag is
 * followed by a call to it. SetPos narrows the widget to the visible part and paintEvent picks the
 * matching part of the picture. A drag does not move the widget here: it stores m_nTop and calls
 * onDragTo, and the new place shows once SetPos is called. setArea has to come before SetPos.
 */
#include "timeline/SlipFrm.h"

#include "core/DpiScale.h"
#include "timeline/TimelineSkin.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tl {
// With orgWidth 28 and an area starting at 100, a line at 105 would put the button at 91; it is
// cut to left 100 and width 19. A line far enough outside gives width 0, not a negative one.
SlipPlacement slipPlacement(int nLeft, int areaLeft, int areaRight, int orgWidth) {
    const int h = orgWidth / 2;
    if (nLeft - h < areaLeft)
        return {1, areaLeft, std::max(0, h + (nLeft - areaLeft))};
    if (areaRight - orgWidth < nLeft + h)
        return {2, nLeft - h, std::max(0, areaRight - (nLeft - h))};
    return {0, nLeft - h, orgWidth};
}
} // namespace tl

TfrmSlip::TfrmSlip(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    // The full width is kept apart from width(), which SetPos shrinks while the button is cut.
    m_nOrgWidth = int(RoundHalfToEven(28 * g_fDPI));
    resize(m_nOrgWidth, int(RoundHalfToEven(23 * g_fDPI)));
    m_nTop = int(RoundHalfToEven(20 * g_fDPI));
    SetTransparent(100); // the picture of the first state (disabled), not the bare fallback
    hide();
}

void TfrmSlip::SetEnabled(bool bEnabled) {
    if (m_bEnabled == bEnabled)
        return;
    m_bEnabled = bEnabled;
    SetTransparent(100);
}

void TfrmSlip::SetTransparent(int nTran) {
    // Disabled wins over pressed, and pressed over hovered.
    const QString base = !m_bEnabled    ? QStringLiteral("imgCut_Disable")
                         : m_bMouseDown ? QStringLiteral("imgCut_Down")
                         : m_bMouseOn   ? QStringLiteral("imgCut_On")
                                        : QStringLiteral("imgCut_Normal");
    QImage pic(tl::skinFile(tl::densityName(base + QStringLiteral(".png"))));
    if (pic.isNull())
        return; // a missing picture leaves the button as it was
    m_picture = pic;
    // An opacity outside 0 to 100 counts as fully opaque. 40 percent becomes alpha 102, 100
    // percent 255.
    if (nTran < 0 || nTran > 100)
        nTran = 100;
    m_nAlpha = int(RoundHalfToEven(nTran * 2.55));
    update();
}

void TfrmSlip::SetPos(int nLeft, int nTop) {
    m_nTop = nTop;
    const tl::SlipPlacement p = tl::slipPlacement(nLeft, m_areaLeft, m_areaRight, m_nOrgWidth);
    setGeometry(p.left, m_areaTop + m_nTop, p.width, height());
    // A cut button shows a different part of the picture as the line moves, so it is repainted
    // each time; a whole one only when it has just stopped being cut.
    if (p.type != 0 || p.type != m_nPosType) {
        m_nPosType = p.type;
        update();
    }
}

void TfrmSlip::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setOpacity(m_nAlpha / 255.0);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_picture.isNull()) {
        // Without the skin picture: a plain scissors-coloured tab.
        g.fillRect(rect(), m_bEnabled ? QColor(0x27, 0x86, 0xFF) : QColor(0x55, 0x55, 0x55));
        return;
    }
    // Keeps the picture's scale when the button is cut: 19 of 28 columns of a picture 56 wide take
    // 38 source columns, from its right end when the left is cut.
    const int srcW = int(RoundHalfToEven(double(m_picture.width()) * width() / std::max(1, m_nOrgWidth)));
    QRect src(0, 0, m_picture.width(), m_picture.height());
    if (m_nPosType == 1)
        src = QRect(m_picture.width() - srcW, 0, srcW, m_picture.height());
    else if (m_nPosType == 2)
        src = QRect(0, 0, srcW, m_picture.height());
    g.drawImage(rect(), m_picture, src);
}

void TfrmSlip::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    m_bMouseDown = true;
    m_bMouseMove = false;
    SetTransparent(100);
    m_ptOldPos = QPoint(knobLeft ? knobLeft() : 0, y());
    // Global coordinates, because the button moves under the pointer during the drag and local
    // ones would shift with it.
    m_ptMouseDown = e->globalPosition().toPoint();
    if (onPress)
        onPress();
}

void TfrmSlip::mouseMoveEvent(QMouseEvent* e) {
    if (!m_bMouseDown)
        return;
    const QPoint now = e->globalPosition().toPoint();
    // Stays set once the pointer has moved, so a drag that returns to its start is not released as
    // a click.
    if (now != m_ptMouseDown)
        m_bMouseMove = true;
    const int parentH = parentWidget() ? parentWidget()->height() : height();
    // The inner max keeps the upper bound from falling below the lower one in a low parent, which
    // std::clamp does not allow.
    const int top = std::clamp(m_ptOldPos.y() + (now.y() - m_ptMouseDown.y()), m_areaTop,
                               std::max(m_areaTop, parentH - int(RoundHalfToEven(18 * g_fDPI)) - height()));
    // Stored relative to the area, since SetPos adds m_areaTop again.
    m_nTop = top - m_areaTop;
    if (onDragTo)
        onDragTo(m_ptOldPos.x() + (now.x() - m_ptMouseDown.x()));
}

void TfrmSlip::mouseReleaseEvent(QMouseEvent*) {
    if (!m_bMouseDown)
        return;
    m_bMouseDown = false;
    SetTransparent(100);
    // The flags are reset before the callback, so onRelease already finds the button released.
    const bool moved = m_bMouseMove;
    m_bMouseMove = false;
    if (onRelease)
        onRelease(moved);
}

void TfrmSlip::enterEvent(QEnterEvent*) {
    m_bMouseOn = true;
    SetTransparent(100);
}

void TfrmSlip::leaveEvent(QEvent*) {
    m_bMouseOn = false;
    // Also drops the press: later moves and the release are then ignored.
    m_bMouseDown = false;
    SetTransparent(100);
}
