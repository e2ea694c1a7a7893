/*
 * Shows a short text as a child widget that grows from its centre, stays until a timer closes it,
 * and shrinks away. ShowToast sets text and top before showing, because the show event places the
 * toast and starts the animation from them. The look is rendered once into m_picture at full size,
 * and painting only stretches that picture to the current size. Closing takes two stages: the
 * close event is refused while the toast shrinks, and the end of the animation hides it.
 */
#include "widgets/WindowsToastFrm.h"

#include "core/ColorConvert.h"
#include "core/DpiScale.h"
#include "core/OverlayGeometry.h"
#include "widgets/FormSupport.h"
#include "widgets/TextMeasure.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

TfrmWindowsToast* g_frmWindowsToast = nullptr;

TfrmWindowsToast::TfrmWindowsToast(QWidget* owner) : QWidget(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(ScaleSize(185), ScaleSize(52));
    lblToastTip = new QLabel(this);
    lblToastTip->setFont(YaHeiFont(ScaleSize(16)));
    lblToastTip->hide(); // only measures the text
    TimerHide = new QTimer(this);
    TimerHide->setInterval(5000);
    connect(TimerHide, &QTimer::timeout, this, &TfrmWindowsToast::TimerHideTimer);
    DrawToast();
}

void TfrmWindowsToast::SetText(const QString& text) {
    lblToastTip->setText(text);
    lblToastTip->adjustSize();
    resize(ToastWidth(lblToastTip->width(), ScaleByDpi(74)), height());
    lblToastTip->move((width() - lblToastTip->width()) / 2, (height() - lblToastTip->height()) / 2);
    DrawToast();
}

QString TfrmWindowsToast::Text() const {
    return lblToastTip->text();
}

QImage TfrmWindowsToast::GetToastBMP() const {
    QImage bmp(size(), QImage::Format_ARGB32_Premultiplied);
    bmp.fill(Qt::transparent);
    QPainter p(&bmp);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool high = g_fDPI > 1;
    const QImage back =
        SkinImage(high ? QStringLiteral("imgToastBk@2X.png") : QStringLiteral("imgToastBk.png"));
    // Without the skin picture the text still appears, on a transparent ground.
    if (!back.isNull()) {
        for (const PictureSlice& slice : ToastSlices(back.size(), size(), high ? 40 : 20))
            p.drawImage(slice.target, back, slice.source);
    }
    QFont font = YaHeiFont(12);
    font.setPointSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(10, 0, width() - 20, height()), Qt::AlignCenter, lblToastTip->text());
    return bmp;
}

void TfrmWindowsToast::DrawToast() {
    m_picture = GetToastBMP();
    update();
}

void TfrmWindowsToast::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // While opening or closing, the picture is squeezed towards the centre.
    p.drawImage(rect(), m_picture);
}

void TfrmWindowsToast::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_closing = false;
    SetRoundWindowRegion(this, 2);
    // Must come before animate(): the picture takes the widget's current size, which the first
    // animation step may already have squeezed.
    DrawToast();
    const int ownerWidth = parentWidget() ? parentWidget()->width() : width();
    move(ToastLeft(ownerWidth, width()), m_nTop);
    animate(true);
    TimerHide->start();
}

void TfrmWindowsToast::TimerHideTimer() {
    TimerHide->stop();
    close();
}

// The first close of a visible toast is ignored so that it stays on screen for the 200 ms of
// shrinking. A second close during that time finds m_closing set and goes through at once.
void TfrmWindowsToast::closeEvent(QCloseEvent* event) {
    TimerHide->stop();
    if (!m_closing && isVisible()) {
        // Shrink towards the centre first, then hide for real.
        m_closing = true;
        event->ignore();
        animate(false);
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmWindowsToast::animate(bool open) {
    const QRect full(ToastLeft(parentWidget() ? parentWidget()->width() : width(), width()), m_nTop, width(),
                     height());
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(200);
    m_animation->setStartValue(open ? 0.0 : 1.0);
    m_animation->setEndValue(open ? 1.0 : 0.0);
    QVariantAnimation* anim = m_animation;
    connect(anim, &QVariantAnimation::valueChanged, this, [this, full](const QVariant& v) {
        const double f = v.toDouble();
        // For a full width of 200 from x 100 the centre is 199; at f = 0.5, w is 100 and x is 199
        // - 50 + 1 = 150, leaving 50 pixels on either side. The size never drops below 1.
        const int w = qMax(1, int(full.width() * f)), h = qMax(1, int(full.height() * f));
        setGeometry(full.center().x() - w / 2 + 1, full.center().y() - h / 2 + 1, w, h);
    });
    connect(anim, &QVariantAnimation::finished, this, [this, full, open, anim] {
        // Sets the exact place, since rounding puts an odd width one pixel to the right, and gives
        // a shrunk toast its full size back.
        setGeometry(full);
        if (!open)
            hide();
        // A newer animation may have taken the pointer; only its own entry is cleared.
        if (m_animation == anim)
            m_animation = nullptr;
        anim->deleteLater();
    });
    anim->start();
}

void ShowToast(const QString& text, QWidget* owner, int top) {
    // Deleting the old toast runs its destroyed handler, which clears the global pointer before
    // the new one is stored.
    delete g_frmWindowsToast;
    auto* toast = new TfrmWindowsToast(owner);
    // The owner may take the toast with it.
    QObject::connect(toast, &QObject::destroyed, [toast] {
        if (g_frmWindowsToast == toast)
            g_frmWindowsToast = nullptr;
    });
    g_frmWindowsToast = toast;
    g_frmWindowsToast->SetText(text);
    g_frmWindowsToast->m_nTop = top;
    g_frmWindowsToast->show();
    g_frmWindowsToast->raise();
}

// hide() sends no close event, so the toast vanishes without shrinking. Deleting it also frees its
// timer and any running animation, which are its children.
void CloseToast(bool closeFirst) {
    if (!g_frmWindowsToast)
        return;
    if (closeFirst && g_frmWindowsToast->isVisible())
        g_frmWindowsToast->hide();
    delete g_frmWindowsToast;
    g_frmWindowsToast = nullptr;
}
