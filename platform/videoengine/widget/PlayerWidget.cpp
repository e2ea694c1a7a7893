/*
 * Shows the newest frame delivered by the engine. presentFrame copies the pixels and time under
 * the mutex, possibly on an engine thread, and queues a call to the GUI thread, which requests a
 * repaint; paintEvent then draws the stored copy under the same mutex. The wanted size travels the
 * other way through atomics.
 */
#include "videoengine/widget/PlayerWidget.h"

#include <QMutexLocker>
#include <QPainter>
#include <QResizeEvent>

#include <cstring>

PlayerWidget::PlayerWidget(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateDeviceSize();
}

void PlayerWidget::updateDeviceSize() {
    // Read by the engine's thread, which must not touch the widget itself.
    const qreal ratio = devicePixelRatioF();
    m_deviceWidth.store(qRound(width() * ratio));
    m_deviceHeight.store(qRound(height() * ratio));
}

void PlayerWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateDeviceSize();
}

void PlayerWidget::preferredSize(int32_t& width, int32_t& height) const {
    width = m_deviceWidth.load();
    height = m_deviceHeight.load();
}

void PlayerWidget::presentFrame(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride,
                                int64_t timeUs) {
    if (!bgra || width <= 0 || height <= 0)
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (m_frame.width() != width || m_frame.height() != height)
            m_frame = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        // Copied row by row because the source stride and QImage's own row length may differ.
        for (int y = 0; y < height; ++y)
            std::memcpy(m_frame.scanLine(y), bgra + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(width) * 4);
        m_time = timeUs;
    }
    // One queued repaint at a time: frames faster than the GUI paints simply replace each other.
    if (!m_updateQueued.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the repaint is requested: a frame arriving from here on queues a
                // new call instead of being missed. frameTime() takes the mutex itself, so it must
                // not be called with the mutex held.
                m_updateQueued.store(false);
                update();
                emit framePresented(frameTime());
            },
            Qt::QueuedConnection);
    }
}

qint64 PlayerWidget::frameTime() const {
    QMutexLocker lock(&m_mutex);
    return m_time;
}

QImage PlayerWidget::frame() const {
    QMutexLocker lock(&m_mutex);
    return m_frame.copy();
}

void PlayerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    QMutexLocker lock(&m_mutex);
    if (m_frame.isNull())
        return;
    // A 1920 × 1080 frame in an 800 × 600 widget becomes 800 × 450, with black bars of 75 above
    // and below.
    QSizeF size = QSizeF(m_frame.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                        size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}
