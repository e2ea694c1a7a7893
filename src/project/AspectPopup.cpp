/*
 * Builds the menu of aspect modes from pj::AspectPopupCodes, one checkable QWidgetAction with its
 * own painted row per code. The code is stored as the action's data, which is how Prepare and
 * ItemOf find a mode again. A click on a row triggers its action, which closes the menu and emits
 * aspectChosen. Call Prepare before each opening, since a click changes the check mark of its
 * action.
 */
#include "project/AspectPopup.h"

#include "core/DpiScale.h"
#include "project/ProjectAspect.h"
#include "widgets/FormSupport.h"

#include <QEnterEvent>
#include <QPainter>
#include <QWidgetAction>

namespace {

// One owner-drawn item (popProjectAspect_169DrawItem).
class AspectItem : public QWidget {
public:
    AspectItem(int32_t code, QAction* action, QWidget* parent)
        : QWidget(parent), m_code(code), m_action(action) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        setFixedSize(ScaleSize(150), ScaleSize(32));
        m_icon = TAspectPopup::AspectIcon(code, ScaleSize(16));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        const bool checked = m_action->isChecked();
        const bool hot = underMouse();
        // The current mode keeps its own colour even under the pointer.
        g.fillRect(rect(), QColor(checked ? "#2687FF" : hot ? "#64A9FF" : "#444444"));
        if (!m_icon.isNull()) {
            const int x0 = ScaleSize(5);
            const int x1 = int(RoundHalfToEven((m_icon.width() / m_icon.devicePixelRatio() + 5) * g_fDPI));
            const int h = int(m_icon.height() / m_icon.devicePixelRatio());
            g.drawPixmap(QRect(x0, (height() - h) / 2, x1 - x0, h), m_icon);
        }
        g.setFont(YaHeiFont(ScaleSize(12)));
        g.setPen(QColor("#DADADA"));
        const QFontMetrics fm(g.font());
        // drawText takes the baseline, so the ascent is added to the wanted top edge.
        g.drawText(ScaleSize(30), ScaleSize(9) + fm.ascent(), caption());
    }
    // Read when drawn: the pop-up is made before the language file is loaded, and the
    // language may change afterwards.
    QString caption() const {
        const QString text = FormText(QStringLiteral("frmMain"), pj::AspectItemName(m_code));
        return text == QLatin1String("???") ? pj::AspectShortName(m_code) : text;
    }
    // The hover state is read from underMouse() while painting, so entering and leaving only need
    // a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent*) override { m_action->trigger(); }

private:
    int32_t m_code;
    QAction* m_action;
    QPixmap m_icon;
};

} // namespace

TAspectPopup::TAspectPopup(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("popProjectAspect"));
    setStyleSheet(QStringLiteral("QMenu{background:#444444;border:0;padding:0;}"));
    for (int32_t code : pj::AspectPopupCodes()) {
        auto* action = new QWidgetAction(this);
        action->setObjectName(pj::AspectItemName(code));
        action->setCheckable(true);
        action->setData(code);
        action->setDefaultWidget(new AspectItem(code, action, this));
        // The row handles the mouse itself, so the menu is closed here. It closes before the
        // signal goes out, so a slot that opens a window does not do so over an open pop-up.
        connect(action, &QAction::triggered, this, [this, code] {
            close();
            emit aspectChosen(code);
        });
        addAction(action);
    }
}

// The actions are in no exclusive group, so every mark is set again: this also clears one toggled
// by an earlier click.
void TAspectPopup::Prepare(int32_t nCurrentAspect, bool bHasItems) {
    for (QAction* a : actions()) {
        const int32_t code = a->data().toInt();
        if (code == pj::kAspectOriginal)
            a->setVisible(bHasItems);
        a->setChecked(code == nCurrentAspect);
    }
}

// Hidden items are found too; a code not in the menu gives null.
QAction* TAspectPopup::ItemOf(int32_t nAspect) const {
    for (QAction* a : actions())
        if (a->data().toInt() == nAspect)
            return a;
    return nullptr;
}

QPixmap TAspectPopup::AspectIcon(int32_t nAspect, int height) {
    const QImage skin = SkinImage(pj::AspectIconFile(nAspect));
    if (!skin.isNull())
        return QPixmap::fromImage(skin.scaledToHeight(height, Qt::SmoothTransformation));
    // The mode's shape as an outline, the original mode as a dashed one.
    const double shape = nAspect == pj::kAspectOriginal ? 1.25 : pj::AspectShape(nAspect, QSize());
    const int h = height, w = std::max(4, int(h * std::min(shape, 1.25))); // clear of the caption at 30 px
    const qreal dpr = PictureDevicePixelRatio();
    // Allocated in device pixels; once the ratio is set, the painter below works in logical units.
    QPixmap pixmap(QSize(int(std::max(w, h) * dpr), int(h * dpr)));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor("#DADADA"), 1.5);
    if (nAspect == pj::kAspectOriginal)
        pen.setStyle(Qt::DashLine);
    g.setPen(pen);
    // The longer side fills the square less 2, which leaves room for the pen. With height 16, a
    // shape of 16:9 gives w = 20 and a frame of 18 by about 10.1; 9:16 gives about 7.9 by 14 in a
    // picture 16 wide.
    const double bw = shape >= 1 ? std::max(w, h) - 2 : (h - 2) * shape;
    const double bh = shape >= 1 ? bw / std::max(shape, 1.0) : h - 2;
    g.drawRoundedRect(QRectF((std::max(w, h) - bw) / 2, (h - bh) / 2, bw, bh), 2, 2);
    return pixmap;
}
