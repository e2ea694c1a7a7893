#pragma once
// The selection frame over the player: the selected item's picture rectangle, straight or turned
// by the item's angle, with 8 px handles. Dragging inside moves the picture, a handle or (turned)
// a band resizes it; the frame snaps to the overlay's edges and centre lines within 8 px and may
// keep a width ÷ height ratio. It converts between its bounds and the engine's fractions but
// never calls the engine: its owner (the overlay window) does, from the frame's signals.
// Bounds exceed the picture by 4 px (half a handle) on every side. GUI thread only.
#include "core/Geometry.h"
#include "core/UIStructAndFunction.h"

#include <QPoint>
#include <QWidget>

class TImageVideo;

class TShapeEx : public QWidget {
    Q_OBJECT
public:
    explicit TShapeEx(QWidget* AOwner);

    bool bMouseDown() const { return FbMouseDown; }
    int MoveType() const { return FnMoveType; }
    float fRatio() const { return FfRatio; }
    void SetfRatio(float value);
    // The picture it frames has its media in the engine (a drag then has something to move).
    bool HasMedia() const { return FbHasMedia; }
    void SetHasMedia(bool b) { FbHasMedia = b; }
    int Angle() const { return FnAngle; }
    void SetAngle(int value) { FnAngle = value % 360; }
    TImageVideo* EditImage() const { return FpEditImage; }
    void SetEditImage(TImageVideo* item) { FpEditImage = item; }
    bool CanChangSize() const { return FbCanChangSize; }
    void SetCanChangSize(bool v) { FbCanChangSize = v; }
    int WidthNoAngle() const { return FnWidthNoAngle; }
    int HeightNoAngle() const { return FnHeightNoAngle; }
    void SetSizeWithNoAngle(int nWidth, int nHeight);
    bool IsTurned() const { return FnAngle % 360 != 0; }

    // The picture rectangle in fractions of the overlay (rcPos): for a turned frame of a picture
    // the straight rectangle of its true corners.
    SLIDE_RECT rcPos();
    void SetrcPos(const SLIDE_RECT& rc);
    void RefreshSelfPos();
    void ClearEdge() { FbMouseDown = false; }

    // Drag steps in screen coordinates (the mouse handlers and tests call them).
    bool BeginDrag(QPoint local, QPoint screen);
    void DragTo(QPoint screen);
    void EndDrag();

signals:
    void shapeMouseDown();
    void shapeMouseMove();
    void shapeMouseUp();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QSize parentSize() const;
    void ResizeRotated(QPoint screen);

    bool FbMouseDown = false;
    int FnMoveType = 0;
    QPoint m_ptMouseDown;
    TRect m_rcMouseDown;
    float FfRatio = -1.0f;
    bool FbHasMedia = false;
    SLIDE_RECT FrcPos{0, 0, 0, 0};
    int FnAngle = 0;
    TImageVideo* FpEditImage = nullptr;
    bool FbCanChangSize = true;
    int FnWidthNoAngle = 0;
    int FnHeightNoAngle = 0;
};
