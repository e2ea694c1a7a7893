/*
 * Draws a vertical volume slider in a pop-up window and converts between the thumb's place and a
 * percentage. A thumb drag or track press moves the thumb first, reads the value back from it and
 * passes a change to tbVolumeChange, which hands 0..1 to applyVolume and emits volumeChanged.
 * SetPosition goes the other way, from value to thumb. The value stays in m_nPosition while the
 * window is closed and is applied again at each show.
 */
#include "player/VolumeFrm.h"

#include "core/Log.h"

#include <QMouseEvent>
#include <QPainter>

using namespace vp;

TfrmVolume::TfrmVolume(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmVolume"));
    resize(30, 170);
    setWindowOpacity(220 / 255.0);
    m_track.top = 10;
    m_track.height = 150;
    m_track.thumbHeight = 20;
    // The lowest place of the thumb: top 10 + 150 - 20 = 140. placeThumb then moves it to the
    // initial value.
    m_thumb = QRect((width() - 20) / 2, m_track.top + m_track.height - 20, 20, 20);
    placeThumb(ThumbForVolume(m_track, m_nPosition));
}

void TfrmVolume::SetPosition(int value) {
    // Clamped before the comparison, so 130 at a current value of 100 counts as no change.
    value = std::clamp(value, m_track.min, m_track.max);
    if (value == m_nPosition)
        return;
    m_nPosition = value;
    tbVolumeChange();
}

void TfrmVolume::tbVolumeChange() {
    if (applyVolume)
        applyVolume(m_nPosition / 100.0);
    // During a drag the thumb stays where the mouse put it; recomputing it from the whole percent
    // could shift it under the cursor.
    if (!m_btnDown)
        placeThumb(ThumbForVolume(m_track, m_nPosition));
    emit volumeChanged(m_nPosition);
}

void TfrmVolume::placeThumb(int thumbTop) {
    m_thumb.moveTop(ClampVolumeThumb(m_track, thumbTop));
    update();
}

void TfrmVolume::btnVolumeClick(QWidget* button) {
    if (isVisible()) {
        close();
        return;
    }
    const QPoint g = button->mapToGlobal(QPoint(0, 0));
    move(g.x(), g.y() - height() - 4);
    show();
}

void TfrmVolume::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    tbVolumeChange(); // the stored value reaches both engines at once
}

void TfrmVolume::btnVolumeSlipMouseDown(int y) {
    m_btnDown = true;
    // The grab point inside the thumb: a press at 75 on a thumb at 70 keeps 5, so moving to 95
    // asks for top 90.
    m_YDown = y - m_thumb.top();
}

void TfrmVolume::btnVolumeSlipMouseMove(int y) {
    if (!m_btnDown)
        return;
    placeThumb(y - m_YDown);
    // Read from the clamped thumb, so a mouse beyond the track gives the end value.
    const int v = VolumeForThumb(m_track, m_thumb.top());
    WriteLog(QStringLiteral("音量:%1").arg(v));
    if (v != m_nPosition) {
        m_nPosition = v;
        tbVolumeChange();
    }
}

void TfrmVolume::btnVolumeSlipMouseUp() {
    m_btnDown = false;
}

void TfrmVolume::imgVolumeBKMouseDown(int y) {
    // Centres the thumb on the press: y 80 asks for top 70.
    placeThumb(y - m_track.thumbHeight / 2);
    const int v = VolumeForThumb(m_track, m_thumb.top());
    if (v != m_nPosition) {
        m_nPosition = v;
        tbVolumeChange();
    }
}

void TfrmVolume::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), QColor(0x33, 0x33, 0x33));
    const int trackLeft = (width() - 4) / 2;
    g.fillRect(trackLeft, m_track.top, 4, m_track.height, QColor(0x5A, 0x5A, 0x5A));
    // The fill starts behind the thumb's middle: at top 70 it runs from 80 down to 160.
    const int fillTop = m_thumb.top() + m_track.thumbHeight / 2;
    g.fillRect(trackLeft, fillTop, 4, m_track.top + m_track.height - fillTop, QColor(0xFF, 0x87, 0x28));
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xFF, 0x87, 0x28));
    g.drawEllipse(QRectF(m_thumb).adjusted(2, 2, -2, -2));
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(m_thumb.center().x() - 3 + 0.5, m_thumb.center().y() - 3 + 0.5, 6, 6));
}

void TfrmVolume::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (!rect().contains(p)) {
        QWidget::mousePressEvent(e); // outside: the pop-up closes
        return;
    }
    // The thumb goes first because it lies over the track strip, which would otherwise take its
    // presses.
    if (m_thumb.contains(p))
        btnVolumeSlipMouseDown(p.y());
    else if (std::abs(p.x() - width() / 2) <= 6 && p.y() >= m_track.top &&
             p.y() <= m_track.top + m_track.height)
        imgVolumeBKMouseDown(p.y());
}

void TfrmVolume::mouseMoveEvent(QMouseEvent* e) {
    btnVolumeSlipMouseMove(e->position().toPoint().y());
}

void TfrmVolume::mouseReleaseEvent(QMouseEvent*) {
    btnVolumeSlipMouseUp();
}
