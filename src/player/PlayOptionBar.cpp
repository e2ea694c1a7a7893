/*
 * Builds, draws and lays out the control bar. The constructor creates the children once, with the
 * bar as their parent and owner; RepostPalyerBtn then places them from the bar's current size, and
 * SetFill sets fill and thumb on the track that the layout placed, so the layout must come first.
 * WantedHeight and RepostPalyerBtn share aspectFitsOnRow, so that the height asked for and the
 * layout chosen agree. Presses leave as signals; nothing here changes playback.
 */
#include "player/PlayOptionBar.h"

#include "core/DpiScale.h"
#include "player/PlayerGeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <initializer_list>

namespace vp {

namespace {
// Scales a design size by the display factor; exact halves go to the even number: 10 at 1.25 is
// 12.5 and gives 12.
int byDpi(int n) {
    return static_cast<int>(RoundHalfToEven(n * g_fDPI));
}
QLabel* timeLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color:#C8C8C8;font-size:12px;"));
    return l;
}
} // namespace

GlyphButton::GlyphButton(Glyph glyph, const char* name, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph) {
    setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    const int side = glyph == Glyph::Play || glyph == Glyph::Pause ? byDpi(36) : byDpi(24);
    resize(side, side);
}

void GlyphButton::enterEvent(QEnterEvent* e) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void GlyphButton::leaveEvent(QEvent* e) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first, so a disabled button does not light up under the mouse.
    const QColor ink = !isEnabled() ? QColor(0x5A, 0x5A, 0x5A)
                       : m_hover    ? QColor(0xFF, 0x87, 0x28)
                                    : QColor(0xE0, 0xE0, 0xE0);
    // One pixel is kept free on each side because the ring's 1.5 wide pen reaches 0.75 outside its
    // ellipse.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double w = r.width(), h = r.height();
    g.setPen(Qt::NoPen);
    g.setBrush(ink);
    switch (m_glyph) {
    case Glyph::Play:
    case Glyph::Pause: {
        g.setPen(QPen(ink, 1.5));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(r);
        g.setPen(Qt::NoPen);
        g.setBrush(ink);
        if (m_glyph == Glyph::Play) {
            QPainterPath p;
            p.moveTo(r.left() + w * 0.40, r.top() + h * 0.30);
            p.lineTo(r.left() + w * 0.72, r.top() + h * 0.50);
            p.lineTo(r.left() + w * 0.40, r.top() + h * 0.70);
            p.closeSubpath();
            g.drawPath(p);
        } else {
            g.drawRect(QRectF(r.left() + w * 0.36, r.top() + h * 0.30, w * 0.10, h * 0.40));
            g.drawRect(QRectF(r.left() + w * 0.54, r.top() + h * 0.30, w * 0.10, h * 0.40));
        }
        break;
    }
    case Glyph::Stop:
        g.drawRect(QRectF(r.left() + w * 0.28, r.top() + h * 0.28, w * 0.44, h * 0.44));
        break;
    case Glyph::FullScreen:
    case Glyph::RestoreFullScreen: {
        g.setPen(QPen(ink, 1.6));
        g.setBrush(Qt::NoBrush);
        const double a = w * 0.22, l = r.left() + w * 0.2, t = r.top() + h * 0.2, rr = r.right() - w * 0.2,
                     b = r.bottom() - h * 0.2;
        // Both glyphs use the same four corner points and directions. With sgn 1 the angle's tip
        // sits on the corner and its arms run inwards; with -1 the tip moves in by a and the arms
        // run back out. On a 24-pixel button the top left tip is at 5.4 for full screen and at
        // 10.24 for restore.
        const double sgn = m_glyph == Glyph::FullScreen ? 1 : -1;
        for (auto [x, y, dx, dy] :
             {std::tuple{l, t, 1.0, 1.0}, {rr, t, -1.0, 1.0}, {l, b, 1.0, -1.0}, {rr, b, -1.0, -1.0}}) {
            const double ox = sgn > 0 ? x : x + dx * a, oy = sgn > 0 ? y : y + dy * a;
            g.drawLine(QPointF(ox, oy), QPointF(ox + dx * a * sgn, oy));
            g.drawLine(QPointF(ox, oy), QPointF(ox, oy + dy * a * sgn));
        }
        break;
    }
    case Glyph::Volume: {
        QPainterPath p;
        p.moveTo(r.left() + w * 0.2, r.top() + h * 0.38);
        p.lineTo(r.left() + w * 0.36, r.top() + h * 0.38);
        p.lineTo(r.left() + w * 0.56, r.top() + h * 0.2);
        p.lineTo(r.left() + w * 0.56, r.top() + h * 0.8);
        p.lineTo(r.left() + w * 0.36, r.top() + h * 0.62);
        p.lineTo(r.left() + w * 0.2, r.top() + h * 0.62);
        p.closeSubpath();
        g.drawPath(p);
        g.setPen(QPen(ink, 1.4));
        g.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 120
        // degrees from -60 give a sound wave that bulges to the right.
        g.drawArc(QRectF(r.left() + w * 0.45, r.top() + h * 0.3, w * 0.3, h * 0.4), -60 * 16, 120 * 16);
        break;
    }
    case Glyph::Aspect: { // the drop-down arrow of the aspect selector
        QPainterPath p;
        p.moveTo(r.left() + w * 0.25, r.top() + h * 0.38);
        p.lineTo(r.left() + w * 0.75, r.top() + h * 0.38);
        p.lineTo(r.left() + w * 0.5, r.top() + h * 0.66);
        p.closeSubpath();
        g.drawPath(p);
        break;
    }
    }
}

BarPart::BarPart(const char* name, QColor colour, QWidget* parent) : QWidget(parent), m_colour(colour) {
    setObjectName(QString::fromLatin1(name));
    setCursor(Qt::PointingHandCursor);
}

void BarPart::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), m_colour);
}

// The handler leaves the event accepted, so the press ends here and the bar does not emit
// barPressed for it as well.
void BarPart::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        emit pressed(e->position().toPoint().x());
}

TPlayOptionBar::TPlayOptionBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnPlayOption"));
    setAttribute(Qt::WA_StyledBackground);
    btnPlay = new GlyphButton(Glyph::Play, "btnPlay", this);
    btnPause = new GlyphButton(Glyph::Pause, "btnPause", this);
    btnPause->hide();
    btnStop = new GlyphButton(Glyph::Stop, "btnStop", this);
    btnStop->setEnabled(false);
    btnFullScreen = new GlyphButton(Glyph::FullScreen, "btnFullScreen", this);
    btnRestoreFullScreen = new GlyphButton(Glyph::RestoreFullScreen, "btnRestoreFullScreen", this);
    btnRestoreFullScreen->hide();
    btnVolume = new GlyphButton(Glyph::Volume, "btnVolume", this);
    btnSelectAspect = new GlyphButton(Glyph::Aspect, "btnSelectAspect", this);
    btnSelectAspect->resize(byDpi(16), byDpi(16));
    connect(btnSelectAspect, &QAbstractButton::clicked, this, &TPlayOptionBar::aspectMenuRequested);
    imgAspectRatio = new QLabel(this);
    imgAspectRatio->setObjectName(QStringLiteral("imgAspectRatio"));
    imgAspectRatio->setScaledContents(true);
    imgAspectRatio->setCursor(Qt::PointingHandCursor);
    lblCurrentTime = timeLabel("lblCurrentTime", this);
    lblTimeSplit = timeLabel("lblTimeSplit", this);
    lblTimeSplit->setText(QStringLiteral("/"));
    lblTotalTime = timeLabel("lblTotalTime", this);
    lblAspectRatioTip = timeLabel("lblAspectRatioTip", this);
    lblAspectRatio = timeLabel("lblAspectRatio", this);
    // Siblings created later lie on top, so track, fill and thumb must be created in this order.
    imgPlaybarBottom = new BarPart("imgPlaybarBottom", QColor(0x4A, 0x45, 0x3E), this);
    imgPlayBarTop = new BarPart("imgPlayBarTop", QColor(0xFF, 0x87, 0x28), this);
    btnPlaySlip = new TfrmPlayBar(this);
    btnPlaySlip->setObjectName(QStringLiteral("btnPlaySlip"));
    btnPlaySlip->hide();
}

void TPlayOptionBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0x1F, 0x1C, 0x17));
}

void TPlayOptionBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        emit barPressed(e->position().toPoint());
}

int TPlayOptionBar::RowHeight() {
    return byDpi(60);
}

namespace {
// The height of the second row, which holds the aspect caption and selector on a narrow bar.
int secondRowHeight() {
    return byDpi(28);
}
} // namespace

// Repeats the offsets of RepostPalyerBtn without moving anything, so a changed gap must be changed
// in both. It takes sizeHint instead of the labels' width, as adjustSize may not have run for the
// current text. At factor 1 with a 60-wide caption and a 40-wide label, a 600-wide bar has the
// caption starting at 372 against a limit of 366 and fits; at 580 it is 352 against 356 and does
// not.
bool TPlayOptionBar::aspectFitsOnRow(int width) const {
    const int busyRight =
        (width - btnPlay->width()) / 2 + btnPlay->width() + byDpi(16) + btnStop->width() + byDpi(8);
    const int volumeLeft = width - btnVolume->width() - byDpi(60);
    const int selector =
        byDpi(5) + lblAspectRatio->sizeHint().width() + byDpi(4) + btnSelectAspect->width() + byDpi(2);
    const int captionLeft =
        volumeLeft - byDpi(20) - selector + byDpi(5) - byDpi(2) - lblAspectRatioTip->sizeHint().width();
    return captionLeft >= busyRight;
}

// At factor 1 this is 60 for one row and 88 for two.
int TPlayOptionBar::WantedHeight(int width, bool fullScreen) const {
    return fullScreen || aspectFitsOnRow(width) ? RowHeight() : RowHeight() + secondRowHeight();
}

void TPlayOptionBar::RepostPalyerBtn(bool fullScreen) {
    // Changes y alone: the layout sets x with a provisional y of 0 and then centres the widget.
    auto centreOn = [](QWidget* w, QWidget* c) { w->move(w->x(), c->y() + (c->height() - w->height()) / 2); };
    const int R = width();
    // The transport row: the whole bar, or its top when a second row holds the aspect selector.
    const int rowH = std::min(height(), RowHeight());
    // The track across the top, centred on the thumb's height (the thumb is the bar's child).
    const int trackLeft = byDpi(12);
    // With a thumb 20 high and a track 4 high, the track lies at y = 8. The floor of 0 gives a
    // very narrow bar an empty track instead of a negative width, which SetFill's clamp relies on.
    imgPlaybarBottom->setGeometry(trackLeft, (btnPlaySlip->height() - byDpi(4)) / 2,
                                  std::max(0, width() - 2 * trackLeft), byDpi(4));
    imgPlayBarTop->move(imgPlaybarBottom->x(), imgPlaybarBottom->y());
    // The fill keeps its old width and the thumb its place; after a change of the bar's width
    // SetFill has to bring them to the new track.
    imgPlayBarTop->resize(imgPlayBarTop->width(), imgPlaybarBottom->height());
    // Play and pause on one spot in the middle of the bar; stop beside them.
    btnPlay->move((width() - btnPlay->width()) / 2, (rowH - btnPlay->height()) / 2);
    btnPause->move(btnPlay->pos());
    btnStop->move(btnPlay->x() + btnPlay->width() + byDpi(16), 0);
    centreOn(btnStop, btnPlay);
    // Full screen and volume from the right end.
    for (QWidget* b : {static_cast<QWidget*>(btnRestoreFullScreen), static_cast<QWidget*>(btnFullScreen)}) {
        b->move(R - b->width() - byDpi(20), 0);
        centreOn(b, btnPlay);
    }
    btnVolume->move(R - btnVolume->width() - byDpi(60), 0);
    centreOn(btnVolume, btnPlay);
    // Times from the left end.
    for (QLabel* l : {lblCurrentTime, lblTimeSplit, lblTotalTime, lblAspectRatioTip, lblAspectRatio})
        l->adjustSize();
    // Each time text is placed from the width of the one before it, which is why adjustSize runs
    // first. A text that grows later moves its neighbours only at the next layout.
    lblCurrentTime->move(byDpi(12), 0);
    centreOn(lblCurrentTime, btnPlay);
    lblTimeSplit->move(lblCurrentTime->x() + lblCurrentTime->width() + byDpi(4), lblCurrentTime->y());
    lblTotalTime->move(lblTimeSplit->x() + lblTimeSplit->width() + byDpi(4), lblCurrentTime->y());
    // The aspect selector left of the volume: its picture holds the label and, at its right end,
    // the drop-down button; the caption stands in front of it.
    imgAspectRatio->resize(
        byDpi(5) + lblAspectRatio->width() + byDpi(4) + btnSelectAspect->width() + byDpi(2), byDpi(24));
    imgAspectRatio->move(btnVolume->x() - imgAspectRatio->width() - byDpi(20), 0);
    centreOn(imgAspectRatio, btnVolume);
    btnSelectAspect->move(btnVolume->x() - btnSelectAspect->width() - byDpi(20), 0);
    centreOn(btnSelectAspect, btnPlay);
    lblAspectRatio->move(imgAspectRatio->x() + byDpi(5), 0);
    centreOn(lblAspectRatio, btnVolume);
    lblAspectRatioTip->move(lblAspectRatio->x() - lblAspectRatioTip->width() - byDpi(2), 0);
    centreOn(lblAspectRatioTip, btnPlay);
    // A narrow bar with room for a second row: the selector and its caption stand there, the
    // selector's right end under the full-screen button's.
    if (!fullScreen && !aspectFitsOnRow(R) && height() >= rowH + secondRowHeight()) {
        // Middle of what is left below the transport row: an 88-high bar with a 60-high row gives
        // 74, so the 24-high picture begins at 62.
        const int middle = rowH + (height() - rowH) / 2;
        imgAspectRatio->move(btnFullScreen->x() + btnFullScreen->width() - imgAspectRatio->width(),
                             middle - imgAspectRatio->height() / 2);
        btnSelectAspect->move(imgAspectRatio->x() + imgAspectRatio->width() - btnSelectAspect->width(),
                              middle - btnSelectAspect->height() / 2);
        lblAspectRatio->move(imgAspectRatio->x() + byDpi(5), middle - lblAspectRatio->height() / 2);
        lblAspectRatioTip->move(lblAspectRatio->x() - lblAspectRatioTip->width() - byDpi(2),
                                middle - lblAspectRatioTip->height() / 2);
        // An earlier layout on a bar without a second row may have hidden these.
        for (QWidget* c : std::initializer_list<QWidget*>{imgAspectRatio, lblAspectRatio, btnSelectAspect,
                                                          lblAspectRatioTip})
            c->setVisible(true);
        // The picture was created after the drop-down button and would cover it; label and button
        // have to stay on top.
        imgAspectRatio->lower();
        return;
    }
    // Nothing may lie over the transport buttons: on a narrow bar the caption gives way first,
    // then the label with its picture (the drop-down button alone still opens the menu), then the
    // button; full screen shows none of them.
    const int busyRight = btnStop->x() + btnStop->width() + byDpi(8);
    // Each flag includes the one before, which gives the order in which the parts disappear. The
    // caption starts furthest left and so meets the limit first: in the 580-wide example of
    // aspectFitsOnRow, with its limit of 356, the caption at 352 goes while the picture at 409
    // stays.
    const bool button = !fullScreen && btnSelectAspect->x() >= busyRight;
    const bool selector = button && imgAspectRatio->x() >= busyRight;
    const bool tip = selector && lblAspectRatioTip->x() >= busyRight;
    imgAspectRatio->setVisible(selector);
    lblAspectRatio->setVisible(selector);
    btnSelectAspect->setVisible(button);
    lblAspectRatioTip->setVisible(tip);
    imgAspectRatio->lower();
}

void TPlayOptionBar::SetFill(int fill) {
    // A fill beyond the track is cut: at factor 1 a 300-wide bar has a 276-wide track, so a fill
    // of 400 becomes 276.
    fill = std::clamp(fill, 0, trackWidth());
    imgPlayBarTop->setGeometry(imgPlaybarBottom->x(), imgPlaybarBottom->y(), fill,
                               imgPlaybarBottom->height());
    btnPlaySlip->move(ThumbLeft(imgPlaybarBottom->x(), fill, btnPlaySlip->width()),
                      imgPlaybarBottom->y() + (imgPlaybarBottom->height() - btnPlaySlip->height()) / 2);
}

} // namespace vp
