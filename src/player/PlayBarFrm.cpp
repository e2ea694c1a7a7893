/*
 * Draws the round thumb of the progress bar and passes its mouse input on. The enter, leave, press
 * and release handlers keep two flags that choose the ring colour, and each asks for a repaint. A
 * drag does not move the thumb by itself: it emits the positions and stays where it is until it is
 * moved from outside.
 */
#include "player/PlayBarFrm.h"

#include <QMouseEvent>
#include <QPainter>

TfrmPlayBar::TfrmPlayBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPlayBar"));
    resize(20, 20);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TfrmPlayBar::SetFloatPlaySlipPos(int X, int trackTop, int trackHeight) {
    // Half the height difference centres the thumb: a track at 8 and 4 high puts the 20-high thumb
    // at 8 + (4 - 20) / 2 = 0.
    move(X, trackTop + (trackHeight - height()) / 2);
    raise();
}

void TfrmPlayBar::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    // Pressed is tested before hover, because both flags can be set at once.
    const QColor ring = m_bMouseDown ? QColor(0xE0, 0x6E, 0x10)
                        : m_bMouseOn ? QColor(0xFF, 0xA0, 0x50)
                                     : QColor(0xFF, 0x87, 0x28);
    g.setPen(Qt::NoPen);
    g.setBrush(ring);
    g.drawEllipse(QRectF(2, 2, width() - 4, height() - 4));
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(width() / 2.0 - 3, height() / 2.0 - 3, 6, 6));
}

void TfrmPlayBar::enterEvent(QEnterEvent* e) {
    m_bMouseOn = true;
    update();
    QWidget::enterEvent(e);
}

void TfrmPlayBar::leaveEvent(QEvent* e) {
    m_bMouseOn = false;
    m_bMouseDown = false;
    update();
    QWidget::leaveEvent(e);
}

void TfrmPlayBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    m_bMouseDown = true;
    raise();
    update();
    emit thumbPressed(e->position().toPoint());
}

void TfrmPlayBar::mouseMoveEvent(QMouseEvent* e) {
    emit thumbMoved(e->position().toPoint());
}

void TfrmPlayBar::mouseReleaseEvent(QMouseEvent* e) {
    m_bMouseDown = false;
    update();
    emit thumbReleased(e->position().toPoint());
    raise();
}
