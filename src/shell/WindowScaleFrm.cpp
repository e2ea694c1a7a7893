#include "shell/WindowScaleFrm.h"

#include "shell/FrameRules.h"
#include "widgets/WindowPlacement.h"

#include <QPainter>
#include <QRegion>

TfrmWindowScale::TfrmWindowScale(QWidget* mainWindow, const QRect& workArea)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      m_workArea(workArea) {
    setObjectName(QStringLiteral("frmWindowScale"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(workArea);
    m_FrmMainRectOld = wp::WindowScreenRect(mainWindow);
    m_FrmMainRectNew = m_FrmMainRectOld;
    // An edge drag never makes the window smaller than its design size, whatever the display
    // scale (the window's own minimum, for small screens, is smaller).
    m_minSize = QSize(kEdgeResizeMinWidth, kEdgeResizeMinHeight);
    updateShape();
}

void TfrmWindowScale::updateShape() {
    // Only the outline is part of the window, so it shows over the main window with or
    // without a compositor.
    const QRect r = m_FrmMainRectNew.translated(-m_workArea.topLeft());
    setMask(QRegion(r).subtracted(QRegion(r.adjusted(3, 3, -3, -3))));
}

void TfrmWindowScale::SetMousePos(int x, int y) {
    if (frame::EdgesOf(m_nType) == Qt::Edges())
        return;
    m_FrmMainRectNew = frame::ScaledWindowRect(
        m_FrmMainRectOld, m_nType, QPoint(x - m_ptMouseDown.x(), y - m_ptMouseDown.y()), m_minSize);
    updateShape();
    update();
}

void TfrmWindowScale::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(m_FrmMainRectNew.translated(-m_workArea.topLeft()), QColor(0x80, 0x80, 0x80));
}
