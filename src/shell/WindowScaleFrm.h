#pragma once
// TfrmWindowScale: the outline that shows the main window's new rectangle during an
// edge resize, where the window system cannot resize the window itself (no window
// manager). It covers the work area and draws the rectangle in screen coordinates;
// the main window takes the rectangle when the mouse is released.
#include "shell/MainLayoutRules.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class TfrmWindowScale : public QWidget {
    Q_OBJECT
public:
    // mainWindow: the window being resized; workArea: the screen area covered.
    TfrmWindowScale(QWidget* mainWindow, const QRect& workArea);

    // Follows the pointer at screen point (x, y).
    void SetMousePos(int x, int y);

    QRect m_FrmMainRectOld; // the main window's rectangle when the resize began
    QRect m_FrmMainRectNew; // the rectangle the resize gives
    int m_nType = 0;        // hit code of the dragged edge
    QPoint m_ptMouseDown;   // pointer at the press
    QSize m_minSize;        // the smallest rectangle the drag gives

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateShape();
    QRect m_workArea;
};
