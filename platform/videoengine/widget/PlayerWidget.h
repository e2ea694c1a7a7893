// The player widget: the frame sink of a preview. Frames arrive on the engine's player thread; the
// widget keeps the latest one and paints it scaled to fit (aspect kept) on black.
//
// Before the widget goes, detach it from its virtual video (rdVESetPreviewWindowsHwnd(vv, nullptr)):
// once that returns, the engine no longer calls into it.
#pragma once

#include "videoengine/common/FrameSink.h"

#include <QImage>
#include <QMutex>
#include <QWidget>

#include <atomic>

class PlayerWidget : public QWidget, public ve::FrameSink {
    Q_OBJECT
public:
    explicit PlayerWidget(QWidget* parent = nullptr);

    void preferredSize(int32_t& width, int32_t& height) const override;
    void presentFrame(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride,
                      int64_t timeUs) override;

    // The time of the frame shown last (µs), -1 before the first.
    qint64 frameTime() const;
    // A copy of the frame shown last.
    QImage frame() const;

signals:
    // Emitted on the GUI thread after a new frame was painted in.
    void framePresented(qint64 timeUs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateDeviceSize();

    mutable QMutex m_mutex;
    QImage m_frame; // premultiplied ARGB32: BGRA bytes in memory on little-endian machines
    qint64 m_time = -1;
    std::atomic<int32_t> m_deviceWidth{0};
    std::atomic<int32_t> m_deviceHeight{0};
    std::atomic<bool> m_updateQueued{false};
};
