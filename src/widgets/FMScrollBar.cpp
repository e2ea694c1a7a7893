/*
 * Paints the scroll bars of a Qt scroll area in the program's own look while Qt goes on doing the
 * scrolling. TFMScrollBar attaches a TDBScrollBar to the vertical and the horizontal bar and
 * watches the area's events to keep both up to date. Each TDBScrollBar filters its bar's events,
 * notes which part is hot or pressed and replaces the bar's painting. Thumb and hit-test positions
 * come from one shared style, and the arrows from one shared sprite, which LoadScrollBarImage must
 * fill before arrows appear.
 */
#include "widgets/FMScrollBar.h"

#include "core/DpiScale.h"

#include <QAbstractScrollArea>
#include <QCommonStyle>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace {
// Created on first use rather than at program start, because a QPixmap needs the application
// object to exist.
QPixmap& sprite() {
    static QPixmap s;
    return s;
}

constexpr int kSpriteCell = 16;
constexpr int kBarExtent = 17; // the arrow button size of the skin's bars

// Plain geometry for every painted bar: arrow buttons of the bar's thickness at both
// ends, whatever the desktop's own style does, so that hit-testing matches the painting.
class BarStyle : public QProxyStyle {
public:
    BarStyle() : QProxyStyle(new QCommonStyle) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent)
            return ScaleByDpi(kBarExtent);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// QWidget::setStyle does not take ownership, so one instance serves all bars and is kept for the
// life of the program.
BarStyle* barStyle() {
    static BarStyle* style = new BarStyle;
    return style;
}

// Sprite column of an arrow: up, down, left, right; then the look's block of four.
void drawArrow(QPainter& painter, int column, ScrollLook look, const QRect& target) {
    if (sprite().isNull())
        return;
    const double ratio = sprite().devicePixelRatio();
    // The source is counted in the pixmap's real pixels. Column 1 with a look value of 1 is cell
    // 5, which starts at x 80 in a plain sprite and at x 160 in a double density one.
    const QRectF source((column + 4 * look) * kSpriteCell * ratio, 0, kSpriteCell * ratio,
                        kSpriteCell * ratio);
    painter.drawPixmap(QRectF(target), sprite(), source);
}

// Translates Qt's slider actions into the part to highlight. An action without a part of its own
// gives kScrollNone, which clears the highlight.
int scrollCodeOfAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return kScrollFirstArrow;
    case QAbstractSlider::SliderSingleStepAdd:
        return kScrollSecondArrow;
    case QAbstractSlider::SliderPageStepSub:
        return kScrollPageBefore;
    case QAbstractSlider::SliderPageStepAdd:
        return kScrollPageAfter;
    case QAbstractSlider::SliderMove:
        return kScrollThumb;
    case QAbstractSlider::SliderToMinimum:
        return 6; // top / bottom: highlight nothing
    case QAbstractSlider::SliderToMaximum:
        return 7;
    default:
        return kScrollNone;
    }
}
} // namespace

QColor ScrollBarBackColor() {
    return QColor(0x21, 0x1E, 0x21);
}

QColor ScrollThumbColor(int look) {
    switch (look) {
    case slHot:
        return QColor(0x4D, 0x4D, 0x4D);
    case slPressed:
        return QColor(0x48, 0x48, 0x48);
    default:
        return QColor(0x37, 0x37, 0x37);
    }
}

// The tests run from the start of the bar and each range excludes its end. With cw 17, a thumb
// from 40 to 60 and len 200, p 16 is the first arrow, 17 to 39 the page before, 40 to 59 the
// thumb, 60 to 182 the page after, and 183 onwards the second arrow.
int GetScrollCode(int p, int cw, int thumbTop, int thumbBottom, int len) {
    if (p < cw)
        return kScrollFirstArrow;
    if (p < thumbTop)
        return kScrollPageBefore;
    if (p < thumbBottom)
        return kScrollThumb;
    if (p < len - cw)
        return kScrollPageAfter;
    return kScrollSecondArrow;
}

ScrollLook ScrollArrowLook(int arrowCode, int scrollPos, bool buttonDown) {
    if (scrollPos != arrowCode)
        return slNormal;
    return buttonDown ? slPressed : slHot;
}

ScrollLook ScrollThumbLook(int scrollPos, bool buttonDown) {
    if (scrollPos != kScrollThumb)
        return slNormal;
    return buttonDown ? slPressed : slHot;
}

// A thumb that fills the whole track is left out unless it is pressed: with cw 17 and panelLen 200
// that is one from 17 to 183. A vertical thumb in its normal look is also left out when it ends at
// 2 * cw, here 34.
bool ScrollThumbDrawn(ScrollLook look, bool vertical, int start, int end, int panelLen, int cw) {
    if (look != slPressed && start == cw && end == panelLen - cw)
        return false;
    if (look == slNormal && vertical && end == 2 * cw)
        return false;
    return true;
}

// Insets the thumb within the bar. The right and bottom arguments are exclusive while QRect's
// corner points are inclusive, hence the extra minus 1: a vertical thumb from 0 to 17 across is
// drawn from 6 to 12. A horizontal thumb of 8 or less gets side margins of 2, since margins of 4
// would leave it no width.
ScrollThumbShape ScrollThumbGeometry(bool vertical, int tLeft, int tTop, int tRight, int tBottom) {
    if (vertical)
        return {QRect(QPoint(tLeft + 6, tTop), QPoint(tRight - 4 - 1, tBottom - 1)), 4, 4};
    if (tRight - tLeft > 8)
        return {QRect(QPoint(tLeft + 4, tTop + 6), QPoint(tRight - 4 - 1, tBottom - 4 - 1)), 4, 4};
    return {QRect(QPoint(tLeft + 2, tTop + 6), QPoint(tRight - 2 - 1, tBottom - 4 - 1)), 2, 4};
}

bool LoadScrollBarImage(const QString& file) {
    if (!QFileInfo(file).isFile())
        return false;
    QString chosen = file;
    double ratio = 1.0;
    if (UseHighDensityPictures()) {
        QString twin = file;
        twin.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
        if (QFileInfo(twin).isFile()) {
            chosen = twin;
            ratio = 2.0;
        }
    }
    QPixmap pixmap(chosen);
    if (pixmap.isNull())
        return false;
    // drawArrow reads this ratio back to find its cells, so it has to match the file that was
    // chosen.
    pixmap.setDevicePixelRatio(ratio);
    sprite() = pixmap;
    return true;
}

void FreeScrollBarImage() {
    sprite() = QPixmap();
}

bool ScrollBarImageLoaded() {
    return !sprite().isNull();
}

// ---- TDBScrollBar ----

TDBScrollBar::TDBScrollBar(QObject* owner) : QObject(owner) {}

TDBScrollBar::~TDBScrollBar() {
    if (m_bar)
        m_bar->removeEventFilter(this);
}

// An aType of 1 takes the vertical bar, any other value the horizontal one. It connects and
// installs a filter without undoing earlier ones, so it is meant to run once per object.
void TDBScrollBar::Attach(QAbstractScrollArea* aControl, int aType) {
    FControl = aControl;
    FsbType = aType;
    FsbDir = aType;
    m_bar = aType == 1 ? aControl->verticalScrollBar() : aControl->horizontalScrollBar();
    m_bar->setStyle(barStyle());
    m_bar->setMouseTracking(true);
    m_bar->setAttribute(Qt::WA_OpaquePaintEvent);
    m_bar->installEventFilter(this);
    // Scrolling by key or wheel reaches the bar as an action without a mouse press, so the
    // highlight is set from here as well. A plain setValue sends no action and leaves it alone.
    connect(m_bar, &QAbstractSlider::actionTriggered, this,
            [this](int action) { ScrollNotified(scrollCodeOfAction(action)); });
    SetPosition();
}

// Asks the bar's style where the arrows and the thumb are and stores the result along the
// scrolling axis. The option is filled by hand because QScrollBar's own initStyleOption is
// protected.
void TDBScrollBar::readGeometry() {
    QStyleOptionSlider option;
    option.initFrom(m_bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = m_bar->orientation();
    option.minimum = m_bar->minimum();
    option.maximum = m_bar->maximum();
    option.sliderPosition = m_bar->sliderPosition();
    option.sliderValue = m_bar->value();
    option.singleStep = m_bar->singleStep();
    option.pageStep = m_bar->pageStep();
    option.upsideDown = m_bar->invertedAppearance();
    if (m_bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    QStyle* style = m_bar->style();
    const QRect arrow =
        style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, m_bar);
    const QRect slider =
        style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, m_bar);
    const bool vertical = FsbDir == 1;
    FCW = vertical ? arrow.height() : arrow.width();
    FLen = vertical ? m_bar->height() : m_bar->width();
    FthumbTop = vertical ? slider.top() : slider.left();
    // QRect's bottom and right are the last pixels inside, so 1 is added to get an exclusive end:
    // a thumb at 40 that is 20 long has bottom 59 and is stored as 60, as GetScrollCode expects.
    Fthumbbottom = vertical ? slider.bottom() + 1 : slider.right() + 1;
}

void TDBScrollBar::SetPosition() {
    if (!m_bar)
        return;
    if (!FControl->isVisible() || !m_bar->isVisibleTo(FControl)) {
        FsbVisible = false;
        return;
    }
    // The bar sits in a container inside the scroll area, so its own position would be relative to
    // that container; mapTo gives it in the area's coordinates.
    FsbRect = QRect(m_bar->mapTo(FControl, QPoint(0, 0)), m_bar->size());
    readGeometry();
    FsbVisible = true;
    m_bar->update();
}

void TDBScrollBar::HideScrollbar() {
    FsbVisible = false;
}

void TDBScrollBar::ButtonUp() {
    FLButtonDown = false;
}

int TDBScrollBar::GetScrollCode(QPoint point) const {
    const int p = FsbDir == 1 ? point.y() : point.x();
    return ::GetScrollCode(p, FCW, FthumbTop, Fthumbbottom, FLen);
}

void TDBScrollBar::ScrollNotified(int code) {
    FScrollPos = code;
    Repaint();
}

void TDBScrollBar::Repaint() {
    if (m_bar)
        m_bar->update();
}

void TDBScrollBar::Paint(QPainter& painter) {
    // The range or the value may have changed since the last event seen here, so the geometry is
    // read again for each paint. Mouse moves then hit-test against what was last painted.
    readGeometry();
    const bool vertical = FsbDir == 1;
    const int w = m_bar->width();
    const int h = m_bar->height();
    const int length = FLen;
    // The arrow's length also stands for the bar's thickness when the thumb is placed; 2 or less
    // counts as none.
    const int c = std::abs(FCW) > 2 ? FCW : 0;
    painter.fillRect(QRect(0, 0, w, h), ScrollBarBackColor());

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ScrollBarBackColor());
    painter.setBrush(ScrollBarBackColor());
    if (vertical)
        painter.drawRoundedRect(QRect(QPoint(6, 16), QPoint(13 - 1, length - FCW - 1)), 2, 2);
    else
        painter.drawRoundedRect(QRect(QPoint(FCW + 6, 6), QPoint(length - FCW - 4 - 1, c - 4 - 1)), 2, 2);

    const ScrollLook first = ScrollArrowLook(kScrollFirstArrow, FScrollPos, FLButtonDown);
    const ScrollLook second = ScrollArrowLook(kScrollSecondArrow, FScrollPos, FLButtonDown);
    if (vertical) {
        drawArrow(painter, 0, first, QRect(2, 0, 16, 16));
        drawArrow(painter, 1, second, QRect(2, length - 16, 16, 16));
    } else {
        drawArrow(painter, 2, first, QRect(4, 2, 16, 16));
        drawArrow(painter, 3, second, QRect(length - 16, 2, 16, 16));
    }

    const int panelLen = vertical ? h : w;
    if (!m_bar->isEnabled() || m_bar->maximum() <= m_bar->minimum())
        return; // nothing to scroll: no thumb
    if (FthumbTop >= panelLen || Fthumbbottom >= panelLen)
        return;
    const ScrollLook look = ScrollThumbLook(FScrollPos, FLButtonDown);
    if (!ScrollThumbDrawn(look, vertical, FthumbTop, Fthumbbottom, panelLen, FCW))
        return;
    const ScrollThumbShape shape = vertical ? ScrollThumbGeometry(true, 0, FthumbTop, c, Fthumbbottom)
                                            : ScrollThumbGeometry(false, FthumbTop, 0, Fthumbbottom, c);
    painter.setPen(ScrollThumbColor(look));
    painter.setBrush(ScrollThumbColor(look));
    // The shape holds corner diameters, while drawRoundedRect takes radii: 4 becomes 2.
    painter.drawRoundedRect(shape.rect, shape.cornerWidth / 2.0, shape.cornerHeight / 2.0);
}

// Only the paint event is swallowed. Mouse events are noted for the highlight and passed on, as
// the bar would otherwise stop scrolling.
bool TDBScrollBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_bar)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(m_bar);
        Paint(painter);
        return true; // the bar's own looks stay covered
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The thumb may have moved since the last paint, so positions are refreshed before
        // deciding which part was pressed.
        readGeometry();
        Ftrackp = mouse->globalPosition().toPoint();
        Ftrackthumb = FthumbTop;
        FScrollPos = GetScrollCode(mouse->position().toPoint());
        FLButtonDown = true;
        Repaint();
        return false; // the bar itself does the scrolling
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // FScrollPos is kept, so the part under the pointer changes from its pressed to its
            // hot look.
            ButtonUp();
            Repaint();
        }
        return false;
    case QEvent::MouseMove: {
        if (FLButtonDown)
            return false; // a drag keeps the pressed part
        const int code = GetScrollCode(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (code != FScrollPos) {
            FScrollPos = code;
            Repaint();
        }
        return false;
    }
    case QEvent::Leave:
        // While the left button is held the pointer may leave the bar, and the pressed part keeps
        // its look until the release.
        if (!FLButtonDown) {
            FScrollPos = kScrollNone;
            Repaint();
        }
        return false;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
        SetPosition();
        return false;
    default:
        return false;
    }
}

// ---- TFMControl ----

TFMControl::TFMControl(QObject* owner) : QObject(owner) {}

TFMControl::~TFMControl() {
    if (m_hooked)
        m_hooked->removeEventFilter(this);
}

void TFMControl::Hook() {
    // Remembered apart from FControl, so that the destructor takes the filter off the object it
    // was put on even if FControl has changed. FControl must be set before this call, otherwise
    // nothing is watched.
    m_hooked = FControl;
    if (m_hooked)
        m_hooked->installEventFilter(this);
}

void TFMControl::AfterProc(QEvent*) {}

// A filter is asked before the watched object, so AfterProc runs before the control has handled
// the event. Returning false lets the control handle it as usual.
bool TFMControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FControl)
        AfterProc(event);
    return false;
}

// ---- TFMScrollBar ----

TFMScrollBar::TFMScrollBar(QObject* owner) : TFMControl(owner) {}

TFMScrollBar::~TFMScrollBar() = default;

void TFMScrollBar::InitScrollbar(QAbstractScrollArea* aControl) {
    FControl = aControl;
    Fvb = new TDBScrollBar(this);
    Fvb->Attach(aControl, 1);
    Fhb = new TDBScrollBar(this);
    Fhb->Attach(aControl, 0);
    if (!aControl->isVisible())
        Fvb->HideScrollbar();
    // The square where both bars meet takes the bars' background.
    if (!aControl->cornerWidget()) {
        m_corner = new QWidget;
        m_corner->setAutoFillBackground(true);
        QPalette palette = m_corner->palette();
        palette.setColor(QPalette::Window, ScrollBarBackColor());
        m_corner->setPalette(palette);
        // The scroll area takes ownership of the corner widget. One that was already set is left
        // as it is.
        aControl->setCornerWidget(m_corner);
    }
    // Comes last because AfterProc uses Fhb and Fvb without checking them, so both must exist
    // before the first event arrives.
    Hook();
}

void TFMScrollBar::AfterProc(QEvent* event) {
    switch (event->type()) {
    case QEvent::Hide:
        Fhb->HideScrollbar();
        Fvb->HideScrollbar();
        break;
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
        Fhb->SetPosition();
        Fvb->SetPosition();
        break;
    case QEvent::Wheel:
        // Repaint only schedules an update, so although the area has not scrolled yet, the later
        // paint reads the new position.
        if (Fhb->FsbVisible)
            Fhb->Repaint();
        if (Fvb->FsbVisible)
            Fvb->Repaint();
        break;
    case QEvent::EnabledChange:
        for (TDBScrollBar* bar : {Fhb, Fvb})
            if (bar->bar())
                bar->bar()->setEnabled(FControl->isEnabled());
        break;
    default:
        break;
    }
}
