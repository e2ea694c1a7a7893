/*
 * Runs one colour pick as a round loupe window that follows the pointer. Showing it grabs the
 * mouse, sets a cross cursor and disables the host's panels; closing it undoes all of this. In
 * between, each mouse move passes through RefreshCapture, which magnifies a square of a stored
 * window grab, draws it and moves the loupe and the read-out. A click or the loss of the
 * foreground starts TimerClose, whose handler reports the result to the host and closes the
 * window.
 */
#include "widgets/DisplayPickColorFrm.h"

#include "core/ColorConvert.h"
#include "core/DpiScale.h"
#include "core/PickColorPlacement.h"
#include "widgets/ChromaKeyHost.h"
#include "widgets/DisplayPickColorValueFrm.h"
#include "widgets/FormSupport.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

TfrmDisplayPickColor::TfrmDisplayPickColor(ChromaKeyHost* host, TfrmDisplayPickColorValue* valueForm,
                                           QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_host(host), m_valueForm(valueForm) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    resize(ScaleSize(110), ScaleSize(110));
    TimerClose = new QTimer(this);
    TimerClose->setInterval(100);
    connect(TimerClose, &QTimer::timeout, this, &TfrmDisplayPickColor::TimerCloseTimer);
    // Where the mouse cannot be held (another program came to the front), the pick is cancelled.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A running timer means the pick is already decided, so losing the foreground now must not
        // turn a taken colour into a cancelled one.
        if (state != Qt::ApplicationActive && isVisible() && !TimerClose->isActive())
            endPick(false);
    });
}

TfrmDisplayPickColor::~TfrmDisplayPickColor() {
    // Qt keeps override cursors on a stack, so a picker destroyed without being closed has to take
    // its own one off.
    if (m_cursorSet)
        QGuiApplication::restoreOverrideCursor();
}

bool TfrmDisplayPickColor::onPickWindow(QPoint pt) const {
    QWidget* w = m_host ? m_host->PickWindow() : nullptr;
    if (!w)
        return false;
    const QPoint tl = w->mapToGlobal(QPoint(0, 0));
    return tl.x() <= pt.x() && pt.x() <= tl.x() + w->width() && tl.y() <= pt.y() &&
           pt.y() <= tl.y() + w->height();
}

void TfrmDisplayPickColor::RefreshCapture(QPoint pt) {
    if (!onPickWindow(pt))
        return;
    // The capture comes first because it sets m_ColorPick, which MoveByCursor then shows in the
    // swatch and the read-out.
    const QImage picture = CaptureScreenByPt(pt);
    DrawCapture(picture);
    MoveByCursor(pt);
}

QImage TfrmDisplayPickColor::CaptureScreenByPt(QPoint pt) {
    QWidget* w = m_host->PickWindow();
    // The window is grabbed once per pick and the picture is reused until FormClose drops it, so
    // changes in the window during the pick are not seen.
    if (m_bmpScreen.isNull()) {
        m_bmpScreen = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        m_bmpScreen.setDevicePixelRatio(1);
    }
    const QRect src = PickSourceSquare(pt, width(), ScaleByDpi(10));
    // The grab may hold more pixels than the window has (a device pixel ratio above 1).
    const double ratio = w->width() > 0 ? double(m_bmpScreen.width()) / w->width() : 1.0;
    const QPoint local = w->mapFromGlobal(src.topLeft());
    // For an 800 wide window whose grab is 1600 pixels wide the ratio is 2, so local x 30 is read
    // from grab pixel 60.
    const QRectF from(local.x() * ratio, local.y() * ratio, src.width() * ratio, src.height() * ratio);
    QImage picture(size(), QImage::Format_ARGB32);
    // Near the window's edge the source square can reach past the grab; that part of the loupe
    // stays black.
    picture.fill(Qt::black);
    {
        // Nearest-pixel stretching: every source pixel becomes a square of the loupe.
        QPainter p(&picture);
        p.drawImage(QRectF(picture.rect()), m_bmpScreen, from);
    }
    // Read before DrawCapture adds the ring and the marker, so neither can tint the picked colour.
    m_ColorPick = picture.pixel(picture.width() / 2, picture.height() / 2);
    return picture;
}

void TfrmDisplayPickColor::DrawCapture(const QImage& picture) {
    if (m_bmpCircle.isNull())
        m_bmpCircle = SkinImage(QStringLiteral("imgPickColorCircleBK.png"));
    QImage surface(size(), QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    {
        QPainter p(&surface);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(surface.rect()));
        // The picture is as large as the surface, so used as a brush it lies exactly in place and
        // the path cuts it to a circle.
        p.fillPath(circle, QBrush(picture));
        if (!m_bmpCircle.isNull())
            p.drawImage(QRectF(surface.rect()), m_bmpCircle);
        p.setRenderHint(QPainter::Antialiasing, false);
        QColor marker(255, 255, 0, 150);
        p.setPen(QPen(marker, 1));
        p.setBrush(Qt::NoBrush);
        const int s5 = ScaleByDpi(5), s10 = ScaleByDpi(10);
        // A one pixel outline is a pixel larger than its rectangle, hence the minus 1: with s5 = 5
        // and s10 = 10 on a 110 pixel surface it covers pixels 50 to 59.
        p.drawRect(surface.width() / 2 - s5, surface.height() / 2 - s5, s10 - 1, s10 - 1);
    }
    m_loupe = surface;
    update();
}

void TfrmDisplayPickColor::MoveByCursor(QPoint pt) {
    const QPoint pos = PickLoupePos(pt, size(), ScaleByDpi(10), ScaleByDpi(20));
    move(pos);
    const quint32 colorRef = ArgbToColorRef(m_ColorPick);
    if (m_host)
        m_host->SetSwatchColor(colorRef);
    const QColor c = ColorRefToQColor(colorRef);
    const HslValue hsl = RgbToHsl(c.red(), c.green(), c.blue());
    if (!m_valueForm)
        return;
    m_valueForm->SetRGBandHSL(QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue()),
                              QStringLiteral("%1,%2,%3").arg(hsl.hue).arg(hsl.saturation).arg(hsl.lightness));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize work = screen ? screen->availableGeometry().size() : QSize(1920, 1080);
    m_valueForm->move(
        PickReadoutPos(pt, work, m_valueForm->size(), QRect(pos, size()), ScaleByDpi(10), ScaleByDpi(20)));
}

void TfrmDisplayPickColor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TfrmDisplayPickColor::FormShow() {
    // If the pointer is already over the window, the grab is taken here, before the panels are
    // disabled below, so their disabled look cannot get into the sampled colours.
    RefreshCapture(QCursor::pos());
    m_bHasPick = false;
    TimerClose->stop();
    // Every click while picking comes to the picker, wherever the pointer is. The
    // window system grants the grab only to a mapped window, so it is asked again
    // once the picker is on screen.
    grabMouse();
    QTimer::singleShot(50, this, [this] {
        if (isVisible() && !TimerClose->isActive())
            grabMouse();
    });
    if (m_valueForm && m_valueForm->isHidden())
        m_valueForm->show();
    m_disabledPanels.clear();
    if (m_host) {
        for (QWidget* panel : m_host->PickBlockedPanels()) {
            // Only panels that were enabled are remembered, so that closing does not enable one
            // that was disabled before the pick.
            if (panel && panel->isEnabled()) {
                panel->setEnabled(false);
                m_disabledPanels << panel;
            }
        }
    }
    if (!m_cursorSet) {
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        m_cursorSet = true;
    }
}

void TfrmDisplayPickColor::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmDisplayPickColor::FormClose() {
    TimerClose->stop();
    if (m_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    if (m_valueForm)
        m_valueForm->close();
    for (QWidget* panel : m_disabledPanels)
        panel->setEnabled(true);
    m_disabledPanels.clear();
    releaseMouse();
    // Without this the next pick would sample the old picture of the window.
    m_bmpScreen = QImage();
}

void TfrmDisplayPickColor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    if (!m_loupe.isNull())
        p.drawImage(0, 0, m_loupe);
}

void TfrmDisplayPickColor::mouseMoveEvent(QMouseEvent* event) {
    // After the deciding click further moves are ignored, so m_ColorPick keeps its value until the
    // timer hands it over.
    if (!TimerClose->isActive())
        RefreshCapture(event->globalPosition().toPoint());
    event->accept();
}

void TfrmDisplayPickColor::mousePressEvent(QMouseEvent* event) {
    // The click is the picker's own: it is not passed on to what lies beneath.
    event->accept();
    if (TimerClose->isActive())
        return;
    const bool takes = event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton;
    // A click outside the program takes nothing: the colour there was never under the loupe.
    endPick(takes && onPickWindow(event->globalPosition().toPoint()));
}

void TfrmDisplayPickColor::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void TfrmDisplayPickColor::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

// Records the decision and leaves the rest to the timer 100 ms later. Until then the mouse stays
// grabbed, and the running timer tells the other handlers that the pick is over.
void TfrmDisplayPickColor::endPick(bool take) {
    m_bHasPick = take;
    TimerClose->start();
}

// The only place that reports to the host: closing the window in another way restores the panels
// and the cursor but calls neither SetChromaKey nor RecoverChromaKey.
void TfrmDisplayPickColor::TimerCloseTimer() {
    TimerClose->stop();
    if (m_host) {
        if (m_bHasPick)
            m_host->SetChromaKey(ArgbToColorRef(m_ColorPick));
        else
            m_host->RecoverChromaKey();
    }
    close();
}
