#pragma once
// The floating split button that rides on the play-head line over the tracks. Here it
// is a child of the timeline view; a click without moving splits the selected item.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

namespace tl {
// Placement of the button for a line at screen x nLeft inside the area [areaLeft, areaRight):
// type 0 whole, 1 cut on the left, 2 cut on the right.
struct SlipPlacement {
    int type = 0;
    int left = 0;
    int width = 0;
};
SlipPlacement slipPlacement(int nLeft, int areaLeft, int areaRight, int orgWidth);
} // namespace tl

class TfrmSlip : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSlip(QWidget* parent);

    void SetEnabled(bool bEnabled);
    void SetTransparent(int nTran);
    // The skin picture of the current state is loaded (false: the plain fallback tab is drawn).
    bool HasPicture() const { return !m_picture.isNull(); }
    // nLeft in the parent's coordinates; nTop relative to the timeline area.
    void SetPos(int nLeft, int nTop);
    void setArea(int left, int right, int top) {
        m_areaLeft = left;
        m_areaRight = right;
        m_areaTop = top;
    }

    // The view follows the drags: horizontal knob moves, vertical top changes, release.
    std::function<void(int knobLeft)> onDragTo;
    std::function<void()> onPress;
    std::function<void(bool moved)> onRelease;
    std::function<int()> knobLeft;

    bool m_bEnabled = false;
    bool m_bMouseOn = false;
    bool m_bMouseDown = false;
    bool m_bMouseMove = false;
    int m_nOrgWidth = 28;
    int m_nPosType = 0;
    int m_nTop = 20;
    QPoint m_ptOldPos;
    QPoint m_ptMouseDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QImage m_picture;
    int m_nAlpha = 255;
    int m_areaLeft = 0;
    int m_areaRight = 0;
    int m_areaTop = 0;
};
