#include "widgets/HalfTransLayerFrm.h"

#include "core/Log.h"
#include "widgets/TextMeasure.h"

#include <QCloseEvent>
#include <QPainter>

TfrmHalfTransLayer::TfrmHalfTransLayer(QWidget* owner) : QWidget(owner), m_owner(owner) {
    setObjectName(QStringLiteral("frmHalfTransLayer"));
    // Painted over the host's own pixels; clicks stop here so the dimmed window stays still.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    if (owner)
        owner->installEventFilter(this);
}

void TfrmHalfTransLayer::SetAlpha(int alpha) {
    m_alpha = qBound(0, alpha, 255);
    update();
}

void TfrmHalfTransLayer::moveInto(QWidget* window) {
    if (!window || window == parentWidget())
        return;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(window); // hidden until shown again
    window->installEventFilter(this);
}

void TfrmHalfTransLayer::ShowOver(QWidget* window) {
    ShowOverRect(window, window ? window->rect() : geometry());
    m_wholeHost = true;
}

void TfrmHalfTransLayer::ShowOverRect(QWidget* window, const QRect& area) {
    moveInto(window);
    m_wholeHost = false;
    setGeometry(area);
    show();
    raise();
    // Painted at once: callers may block the event loop while it shows (a long job below it).
    repaint();
}

bool TfrmHalfTransLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize && m_wholeHost)
            setGeometry(parentWidget()->rect());
        // Children the host adds later (a panel shown meanwhile) stay below the layer.
        else if (event->type() == QEvent::ChildAdded && isVisible())
            raise();
        // A borrowed window that goes away gives the layer back first.
        else if (event->type() == QEvent::Hide && parentWidget() != m_owner && !isHidden())
            close();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmHalfTransLayer::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Back to the window it was made for, so that another window's end does not take it along.
    if (m_owner && parentWidget() != m_owner)
        moveInto(m_owner);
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
