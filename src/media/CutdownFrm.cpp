/*
 * Plays numbered pictures over the owner and signals when they end. Showing the widget draws frame
 * 1 and starts the timer; each tick advances the counter, loads that picture and asks for a
 * repaint, and the last frame stops the timer and hides the widget. It plays once: the counter
 * then stays at the last frame, so a later show starts nothing.
 */
#include "media/CutdownFrm.h"

#include "core/DpiScale.h"
#include "widgets/PictureUtils.h"

#include <QFileInfo>
#include <QPainter>
#include <QTimer>

QPointer<TfrmCutdown> frmCutdown;

TfrmCutdown::TfrmCutdown(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmCutdown"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(ScaleByDpi(200), ScaleByDpi(200));
    TimerCutDown = new QTimer(this);
    TimerCutDown->setInterval(kFrameMs);
    TimerCutDown->setTimerType(Qt::PreciseTimer);
    connect(TimerCutDown, &QTimer::timeout, this, &TfrmCutdown::TimerCutDownTimer);
    m_nCutDown = 0;
    DrawCutDown(0);
}

void TfrmCutdown::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    raise();
    if (TimerCutDown->isActive() || m_nCutDown >= kLastFrame)
        return;
    m_nCutDown = 1;
    DrawCutDown(1);
    TimerCutDown->start();
}

void TfrmCutdown::TimerCutDownTimer() {
    ++m_nCutDown;
    DrawCutDown(m_nCutDown);
    if (m_nCutDown >= kLastFrame) {
        TimerCutDown->stop();
        hide();
        // Queued, so receivers run after the timer's handler has returned.
        QMetaObject::invokeMethod(this, &TfrmCutdown::finished, Qt::QueuedConnection);
    }
}

// The number is padded to two digits: frame 7 loads daojishi_00007.png.
void TfrmCutdown::DrawCutDown(int nIndex) {
    // A missing frame leaves the window transparent for that frame.
    const QString file =
        g_strImagesDir + QStringLiteral("countdown/daojishi_000%1.png").arg(nIndex, 2, 10, QLatin1Char('0'));
    m_frame = QFileInfo::exists(file) ? QImage(file) : QImage();
    update();
}

void TfrmCutdown::paintEvent(QPaintEvent*) {
    if (m_frame.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_frame);
}
