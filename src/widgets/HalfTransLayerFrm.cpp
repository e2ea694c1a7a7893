#include "widgets/HalfTransLayerFrm.h"

#include "core/Log.h"
#include "widgets/TextMeasure.h"

#include <QPainter>

TfrmHalfTransLayer::TfrmHalfTransLayer(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TfrmHalfTransLayer::SetAlpha(int alpha) {
    m_alpha = qBound(0, alpha, 255);
    update();
}

void TfrmHalfTransLayer::ShowOver(QWidget* window) {
    if (window)
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    show();
}

bool TfrmHalfTransLayer::event(QEvent* event) {
    if (const TMessageEvent* m = AsMessage(event)) {
        if (m->msg == WM_CLOSERETAINVIEW) {
            WriteLog(QStringLiteral("------挽留窗发送过来的关闭消息"));
            if (isVisible())
                close();
            return true;
        }
    }
    return QWidget::event(event);
}

void TfrmHalfTransLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), QColor(0, 0, 0, m_alpha));
}

void TfrmHalfTransLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetRoundWindowRegion(this, 5);
}

void TfrmHalfTransLayer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    SetRoundWindowRegion(this, 5);
}
