/*
 * Reads the widgets' geometry, has SliderMath compute the placement and applies it.
 * SliderMoveThumbBy leaves the track bar's value alone, so a drag also needs SliderThumbToTrackBar
 * afterwards.
 */
#include "widgets/PropertySlider.h"

#include "core/SliderMath.h"

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QWidget>

namespace {
// User input stays queued, so a mouse move can't re-enter the drag handler that called. Other
// events, such as timers, do run here.
void letPaintRun() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

void SliderSyncFromTrackBar(QWidget* track, QWidget* fill, QWidget* thumb, QAbstractSlider* trackBar) {
    const SliderPlacement p =
        SliderPlaceForPosition(track->x(), track->width(), thumb->width(), trackBar->value(),
                               trackBar->minimum(), trackBar->maximum());
    thumb->move(p.thumbLeft, thumb->y());
    if (fill)
        fill->resize(p.fillWidth, fill->height());
    letPaintRun();
}

// When the value changes, setValue signals it to the track bar's listeners before the paint work
// runs.
void SliderThumbToTrackBar(QWidget* track, QWidget* thumb, QAbstractSlider* trackBar) {
    trackBar->setValue(SliderPositionForThumb(track->x(), track->width(), thumb->x(), thumb->width(),
                                              trackBar->minimum(), trackBar->maximum()));
    letPaintRun();
}

void SliderMoveThumbBy(QWidget* track, QWidget* fill, QWidget* thumb, int dx) {
    const SliderPlacement p = SliderMoveThumb(track->x(), track->width(), thumb->x(), thumb->width(), dx);
    thumb->move(p.thumbLeft, thumb->y());
    if (fill)
        fill->resize(p.fillWidth, fill->height());
    letPaintRun();
}
