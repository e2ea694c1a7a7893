/*
 * Replaces Qt's tooltips with a self-painted hint window. An application-wide event filter catches
 * tooltip requests, takes the text from the widget's registered source or else its toolTip(), and
 * has the window measure, render and show it. A timer or the next user input hides it again. Until
 * InstallHintWindow() has run there is no window or filter, and Qt shows its own tips.
 */
#include "widgets/HintWnd.h"

#include "core/ColorConvert.h"
#include "core/OverlayGeometry.h"

#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace {
// Read each time a hint is shown, so a change takes effect from the next hint.
int g_hintHidePause = 2500; // ms a hint stays up

// Turns null by itself if the window is destroyed; users check it first.
QPointer<TwdHintWnd> g_hintWnd;

// Keyed by bare address, so an entry must go when its widget does; SetHintSource() sees to that.
QHash<const QWidget*, std::function<QString(QPoint)>>& hintSources() {
    static QHash<const QWidget*, std::function<QString(QPoint)>> sources;
    return sources;
}

// Routes the hint requests of all controls to the hint window and hides it again.
class HintRouter : public QObject {
public:
    explicit HintRouter(QObject* parent) : QObject(parent) {
        m_hideTimer.setSingleShot(true);
        m_hideTimer.setInterval(g_hintHidePause);
        connect(&m_hideTimer, &QTimer::timeout, this, [] {
            if (g_hintWnd)
                g_hintWnd->hide();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ToolTip: {
            auto* w = qobject_cast<QWidget*>(watched);
            // Returning false leaves the event to its normal handling.
            if (!w || !g_hintWnd)
                return false;
            const auto* help = static_cast<QHelpEvent*>(event);
            const auto source = hintSources().constFind(w);
            const QString text = source != hintSources().constEnd() ? (*source)(help->pos()) : w->toolTip();
            if (text.isEmpty()) {
                g_hintWnd->hide();
                // Consumed although nothing is shown, so that Qt does not put up a tip of its own.
                return true;
            }
            // 20 pixels below the pointer, so the hint does not start right under it.
            const QPoint at = help->globalPos() + QPoint(0, 20);
            const QScreen* screen = w->screen();
            const int maxWidth = screen ? screen->geometry().width() : 1920;
            g_hintWnd->ActivateHint(g_hintWnd->CalcHintRect(maxWidth, text, at), text, w->layoutDirection());
            // Starting a running timer restarts it, so a new hint gets its full time.
            m_hideTimer.start(g_hintHidePause);
            return true;
        }
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Hide:
            // The filter sees the events of all objects, the hint window's own Hide included,
            // which is left out here. False is returned afterwards so the click or key still
            // reaches its target.
            if (g_hintWnd && g_hintWnd->isVisible() && watched->isWidgetType() && watched != g_hintWnd)
                g_hintWnd->hide();
            return false;
        default:
            return false;
        }
    }

private:
    QTimer m_hideTimer;
};
} // namespace

TwdHintWnd::TwdHintWnd(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput) {
    // Together with the flags above this keeps focus where it is and lets pointer input pass
    // through to the controls below.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TwdHintWnd::~TwdHintWnd() = default;

QRect TwdHintWnd::CalcHintRect(int maxWidth, const QString& text, QPoint pos) const {
    const QFontMetrics fm(QToolTip::font());
    QRect r = fm.boundingRect(QRect(0, 0, maxWidth, 0), Qt::TextWordWrap, text);
    // Adds 3 pixels left and right and 1 above and below: text of 100 x 16 gives a hint of 106 x
    // 18. PaintHintBitmap() starts its text at (3, 1) to match, so change both together.
    return QRect(pos, QSize(r.width() + 6, r.height() + 2));
}

void TwdHintWnd::PaintHintBitmap(const QString& text, Qt::LayoutDirection direction) {
    QPainter p(&FHintBmp);
    p.fillRect(FHintBmp.rect(), QApplication::palette().color(QPalette::ToolTipBase));
    p.setPen(ColorRefToQColor(0x707070));
    // A one-pixel outline drawn by drawRect() extends a pixel past the rectangle's width and
    // height; without the -1 its right and bottom edges would fall outside the image.
    p.drawRect(FHintBmp.rect().adjusted(0, 0, -1, -1));
    p.setFont(QToolTip::font());
    p.setPen(ColorRefToQColor(0xC4C4C4));
    p.setLayoutDirection(direction);
    const int align = Qt::TextWordWrap | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    p.drawText(QRect(3, 1, FHintBmp.width() - 3, FHintBmp.height() - 1), align, text);
}

void TwdHintWnd::ActivateHint(QRect rect, const QString& text, Qt::LayoutDirection direction) {
    m_text = text;
    FHintBmp = QImage(rect.size(), QImage::Format_RGB32);
    PaintHintBitmap(text, direction);
    FWndBmp = QImage(rect.size(), QImage::Format_RGB888);
    QScreen* screen = QGuiApplication::primaryScreen();
    // The area of all screens of the virtual desktop, not just the primary one.
    const QRect desktop = screen ? screen->virtualGeometry() : rect;
    setGeometry(KeepHintOnDesktop(rect, desktop));
    FWndBmp = FHintBmp.convertToFormat(QImage::Format_RGB888);
    show();
    raise();
    // Needed when the window is already up: show() then does nothing, and the old text could
    // remain.
    update();
}

void TwdHintWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, FWndBmp);
}

void InstallHintWindow() {
    if (g_hintWnd)
        return;
    g_hintWnd = new TwdHintWnd();
    // Owned by the application object, which must therefore exist before this call.
    auto* router = new HintRouter(qApp);
    qApp->installEventFilter(router);
}

TwdHintWnd* CurrentHintWindow() {
    return g_hintWnd.data();
}

void SetHintSource(QWidget* w, std::function<QString(QPoint)> source) {
    if (!w)
        return;
    // An empty function unregisters the widget, which goes back to its toolTip() text.
    if (!source) {
        hintSources().remove(w);
        return;
    }
    // Connected only for a new entry, so replacing a source adds no second connection. Without the
    // removal, a later widget at the same address would inherit the source.
    if (!hintSources().contains(w))
        QObject::connect(w, &QObject::destroyed, [w] { hintSources().remove(w); });
    hintSources().insert(w, std::move(source));
}

void SetHintHidePause(int ms) {
    // At least 1 ms, so zero or negative values never reach the timer.
    g_hintHidePause = std::max(1, ms);
}
