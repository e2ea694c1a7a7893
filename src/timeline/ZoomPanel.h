#pragma once
// The zoom controls of the timeline's tool strip (pnZoom): the zoom-in and zoom-out
// buttons, fit to window, and the slider (track picture, fill picture, thumb) over the
// hidden track bar tbTimeZoom that holds the zoom level. The view does the zooming;
// this panel only turns presses into levels and follows the view's level.
#include "timeline/ZoomSlider.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QSlider;
class TRdImageButton;
class TTimelineView;

class TTimelineZoomPanel : public QWidget {
    Q_OBJECT
public:
    TTimelineZoomPanel(TTimelineView* view, QWidget* parent);

    TRdImageButton* btnZoomIn = nullptr;   // lowers the level by 5
    TRdImageButton* btnZoomOut = nullptr;  // raises the level by 5
    TRdImageButton* btnZoomAuto = nullptr; // fit to window
    TRdImageButton* btnZoomSlip = nullptr; // the thumb
    QLabel* imgZoomBK = nullptr;           // the track picture
    QLabel* imgZoomTop = nullptr;          // the fill picture, from the track's left to the thumb
    QSlider* tbTimeZoom = nullptr;         // hidden: holds the zoom level

    // Handlers, x in the coordinates of the control that was pressed.
    void btnZoomSlipMouseDown(int x);
    void btnZoomSlipMouseMove(int x);
    void btnZoomSlipMouseUp();
    void imgZoomBKMouseDown(int x);
    void pnZoomMouseDown(int x);

    // Empty timeline: the four buttons disabled and the fill hidden.
    void SetZoomEnabled(bool bEnabled);
    // Places thumb and fill from the track bar (skipped while the thumb is dragged).
    void SyncFromTrackBar();
    bool IsThumbDragged() const { return m_bMouseDownTime; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void loadTrackPictures();

    TTimelineView* m_view;
    bool m_bMouseDownTime = false; // the thumb is being dragged
    int m_MouseDownX = 0;
    tl::ThumbMoveThrottle m_thumbMoves;
    QElapsedTimer m_clock;
};
