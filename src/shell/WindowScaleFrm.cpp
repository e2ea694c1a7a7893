#include "shell/WindowScaleFrm.h"

#include "shell/FrameRules.h"

#include <QPainter>

TfrmWindowScale::TfrmWindowScale(QWidget* mainWindow, const QRect& workArea)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      m_workArea(workArea) {
    setObjectName(QStringLiteral("frmWindowScale"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(workArea);
    m_FrmMainRectOld = mainWindow->frameGeometry();
    m_FrmMainRectNew = m_FrmMainRectOld;
    m_minSize = mainWindow->minimumSize();
}

void TfrmWindowScale::SetMousePos(int x, int y) {
    if (frame::EdgesOf(m_nType) == Qt::Edges())
        return;
    m_FrmMainRectNew = frame::ScaledWindowRect(
        m_FrmMainRectOld, m_nType, QPoint(x - m_ptMouseDown.x(), y - m_ptMouseDown.y()), m_minSize);
    update();
}

void TfrmWindowScale::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPen pen(QColor(0x80, 0x80, 0x80));
    pen.setWidth(3);
    p.setPen(pen);
    p.drawRect(m_FrmMainRectNew.translated(-m_workArea.topLeft()).adjusted(1, 1, -2, -2));
}
