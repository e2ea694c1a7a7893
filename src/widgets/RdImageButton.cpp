/*
 * Draws a button from a picture for each state, an optional small picture and a caption, and
 * reports the mouse through signals. The mouse handlers set FnMouseStatus (0 idle, 1 hovered, 2
 * pressed), and paintEvent picks pictures and caption offset from it. Setters that change the look
 * go through SetMouseStatus or PictureChanged, which ask for a repaint. FbEnable is the button's
 * own switch: Qt still delivers mouse events while it is off, so the handlers test it themselves.
 */
#include "widgets/RdImageButton.h"

#include "core/DpiScale.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

// The rectangle starts at the top left corner. Without stretch a picture keeps its size, unless
// proportional is set and it is too large. Proportional fits the longer side first and turns to
// the other if that overflows: 100 x 80 in a 100 x 40 control gives 100 x 80 at first, then 50 x
// 40. An empty picture falls through to the whole control.
QRect ImageButtonDestRect(int pw, int ph, int cw, int ch, bool stretch, bool proportional) {
    if (!stretch && (!proportional || (pw <= cw && ph <= ch)))
        return QRect(0, 0, pw, ph);
    if (proportional && pw > 0 && ph > 0) {
        const double r = static_cast<double>(pw) / ph;
        int w;
        int h;
        if (pw > ph) {
            w = cw;
            h = static_cast<int>(std::trunc(cw / r));
            if (h > ch) {
                h = ch;
                w = static_cast<int>(std::trunc(ch * r));
            }
        } else {
            h = ch;
            w = static_cast<int>(std::trunc(ch * r));
            if (w > cw) {
                w = cw;
                h = static_cast<int>(std::trunc(cw / r));
            }
        }
        return QRect(0, 0, w, h);
    }
    return QRect(0, 0, cw, ch);
}

// For a 40 wide text in a 100 wide button x is 1 at the left, 30 centred and 59 at the right. A
// pressed button adds 1 to both x and y, so the caption seems to sink.
QPoint ImageButtonCaptionPos(TTextAlign align, int width, int height, int textWidth, int textHeight, int left,
                             int top, bool pressed) {
    int x;
    int y;
    if (align == taCustom) {
        x = left;
        y = top;
    } else {
        x = align == taLeft ? 1 : align == taCenter ? (width - textWidth) / 2 : width - 1 - textWidth;
        y = (height - textHeight) / 2;
    }
    if (pressed) {
        ++x;
        ++y;
    }
    return {x, y};
}

// 11 pixels at a dpi factor of 1.25 make 13.75, drawn as 14.
int ImageButtonCaptionPixelSize(int pixelSize, double dpi) {
    if (dpi == 1.0)
        return pixelSize;
    return static_cast<int>(RoundHalfToEven(pixelSize * dpi));
}

namespace {
QFont defaultCaptionFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11); // 8 points at 96 pixels per inch
    return font;
}
} // namespace

TRdImageButton::TRdImageButton(QWidget* owner)
    : QWidget(owner), FCaptionFont(defaultCaptionFont()), FCaptionDisableFont(defaultCaptionFont()),
      FCaptionColor(Qt::black), FCaptionDisableColor(0x80, 0x80, 0x80) {
    resize(105, 105);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, moves would arrive only while a mouse button is held.
    setMouseTracking(true);
}

TRdImageButton::~TRdImageButton() = default;

// Setters call this with 0 to repaint, which also drops a hovered or pressed look until the next
// mouse event sets it again. During a paint the status changes without a new repaint.
void TRdImageButton::SetMouseStatus(int status) {
    FnMouseStatus = status;
    if (!FDrawing)
        update();
}

void TRdImageButton::SetPicNormal(const QPixmap& picture) {
    FPicNormal = picture;
    PictureChanged();
}

// No repaint is asked for: the picture is used from the next paint in that state. The normal
// picture differs, as size and opacity depend on it.
void TRdImageButton::SetPicMouseOn(const QPixmap& picture) {
    FPicMouseOn = picture;
}

void TRdImageButton::SetPicMouseDown(const QPixmap& picture) {
    FPicMouseDown = picture;
}

void TRdImageButton::SetPicDisabled(const QPixmap& picture) {
    FPicDisabled = picture;
    SetMouseStatus(0);
}

void TRdImageButton::SetSmallPicNormal(const QPixmap& picture) {
    FSmallPicNormal = picture;
    SetMouseStatus(0);
    PictureChanged();
}

void TRdImageButton::SetSmallPicMouseOn(const QPixmap& picture) {
    FSmallPicMouseOn = picture;
}

void TRdImageButton::SetSmallPicMouseDown(const QPixmap& picture) {
    FSmallPicMouseDown = picture;
}

void TRdImageButton::SetSmallPicDisabled(const QPixmap& picture) {
    FSmallPicDisabled = picture;
    SetMouseStatus(0);
}

// Leaves QWidget's own enabled state alone, so a disabled button still gets enter events and can
// show the arrow cursor.
void TRdImageButton::SetEnabled(bool enabled) {
    FbEnable = enabled;
    SetMouseStatus(0);
}

void TRdImageButton::SetCaption(const QString& caption) {
    FstrCaption = caption;
    SetMouseStatus(0);
}

void TRdImageButton::SetFont(const QFont& font, const QColor& color) {
    FCaptionFont = font;
    FCaptionColor = color;
    SetMouseStatus(0);
}

void TRdImageButton::SetFontDisable(const QFont& font, const QColor& color) {
    FCaptionDisableFont = font;
    FCaptionDisableColor = color;
    SetMouseStatus(0);
}

// Sets the offset for both looks, so the caption doesn't jump when the button is disabled.
void TRdImageButton::SetCaptionLeft(int left) {
    FnCaptionLeft = left;
    FnCaptionDisableLeft = left;
    SetMouseStatus(0);
}

void TRdImageButton::SetCaptionTop(int top) {
    FnCaptionTop = top;
    FnCaptionDisableTop = top;
    SetMouseStatus(0);
}

void TRdImageButton::SetCaptionAlign(TTextAlign align) {
    FCaptionAlign = align;
    SetMouseStatus(0);
}

void TRdImageButton::SetSmallPicLeft(int left) {
    FnSmallPicLeft = left;
    SetMouseStatus(0);
}

void TRdImageButton::SetStretch(bool on) {
    if (on != FStretch) {
        FStretch = on;
        PictureChanged();
    }
}

void TRdImageButton::SetTransparent(bool on) {
    if (on != FTransparent) {
        FTransparent = on;
        PictureChanged();
    }
}

void TRdImageButton::SetProportional(bool on) {
    if (on != FProportional) {
        FProportional = on;
        PictureChanged();
    }
}

void TRdImageButton::SetCenter(bool on) {
    if (on != FCenter) {
        FCenter = on;
        PictureChanged();
    }
}

// Turning it on fits the button to the normal picture at once; turning it off keeps the current
// size.
void TRdImageButton::SetAutoSize(bool on) {
    m_autoSize = on;
    if (on)
        PictureChanged();
}

// Measured from the normal picture in every state, so the button keeps its place and size when
// hovered or pressed. Sizes are in logical units: 28 pixels at ratio 2 count as 14.
QRect TRdImageButton::DestRect() const {
    const QSize size = FPicNormal.deviceIndependentSize().toSize();
    return ImageButtonDestRect(size.width(), size.height(), width(), height(), FStretch, FProportional);
}

// The resize comes first because DestRect depends on the button's size. Qt skips clearing the
// background of an opaque widget, so the attribute is set only when a normal picture without alpha
// covers the whole button; otherwise old pixels would remain around or behind it.
void TRdImageButton::PictureChanged() {
    const QSize size = FPicNormal.deviceIndependentSize().toSize();
    if (m_autoSize && size.width() > 0 && size.height() > 0)
        resize(size);
    bool opaque = false;
    if (!FPicNormal.isNull()) {
        const QRect dest = DestRect();
        opaque = !FTransparent && !FPicNormal.hasAlphaChannel() && dest.left() <= 0 && dest.top() <= 0 &&
                 dest.left() + dest.width() >= width() && dest.top() + dest.height() >= height();
    }
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    if (!FDrawing)
        update();
}

void TRdImageButton::paintEvent(QPaintEvent*) {
    const QPixmap* picture = &FPicNormal;
    const QPixmap* smallPicture = &FSmallPicNormal;
    int captionLeft;
    int captionTop;
    const QFont* font;
    const QColor* color;
    if (FbEnable) {
        // The small picture changes together with the large one. A state with a large picture of
        // its own therefore needs its own small one too, or none is drawn; a state without one
        // falls back to both normal pictures.
        if (FnMouseStatus == 1 && !FPicMouseOn.isNull()) {
            picture = &FPicMouseOn;
            smallPicture = &FSmallPicMouseOn;
        } else if (FnMouseStatus == 2 && !FPicMouseDown.isNull()) {
            picture = &FPicMouseDown;
            smallPicture = &FSmallPicMouseDown;
        }
        captionLeft = FnCaptionLeft;
        captionTop = FnCaptionTop;
        font = &FCaptionFont;
        color = &FCaptionColor;
    } else {
        if (!FPicDisabled.isNull()) {
            picture = &FPicDisabled;
            smallPicture = &FSmallPicDisabled;
        }
        captionLeft = FnCaptionDisableLeft;
        captionTop = FnCaptionDisableTop;
        font = &FCaptionDisableFont;
        color = &FCaptionDisableColor;
    }

    // A repaint asked for while drawing would only queue another paint.
    struct DrawingGuard {
        bool& flag;
        explicit DrawingGuard(bool& f) : flag(f) { flag = true; }
        // Runs on the early returns below as well; a flag left set would block later repaints.
        ~DrawingGuard() { flag = false; }
    } guard(FDrawing);

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect dest = DestRect();
    if (!picture->isNull())
        painter.drawPixmap(dest, *picture);
    if (!smallPicture->isNull()) {
        const QSize small = smallPicture->deviceIndependentSize().toSize();
        painter.drawPixmap(dest.left() + FnSmallPicLeft, dest.top() + (dest.height() - small.height()) / 2,
                           *smallPicture);
    }

    if (FstrCaption.isEmpty())
        return;
    // The scaling is done on a copy, so it doesn't add up from paint to paint. A font set in
    // points has pixel size -1 and is left as it is.
    QFont canvasFont = *font;
    if (canvasFont.pixelSize() > 0)
        canvasFont.setPixelSize(ImageButtonCaptionPixelSize(canvasFont.pixelSize(), g_fDPI));
    painter.setFont(canvasFont);
    painter.setPen(*color);
    const QFontMetrics metrics(canvasFont);
    const int tw = metrics.horizontalAdvance(FstrCaption);
    const int th = metrics.height();
    const bool pressed = FnMouseStatus == 2;
    // A centred caption wider than the button is wrapped inside it, without the caption offsets.
    // The pressed box starts one pixel further right and down.
    if (FCaptionAlign == taCenter && tw > width()) {
        const QRect box =
            pressed ? QRect(1, 2, width() - 1, height() - 2) : QRect(0, 1, width(), height() - 1);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, FstrCaption);
        return;
    }
    const QPoint pos =
        ImageButtonCaptionPos(FCaptionAlign, width(), height(), tw, th, captionLeft, captionTop, pressed);
    // In the aligned modes the caption offsets shift the aligned position as well.
    const int x = FCaptionAlign == taCustom ? pos.x() : FnCaptionLeft + pos.x();
    const int y = FCaptionAlign == taCustom ? pos.y() : FnCaptionTop + pos.y();
    // drawText places the baseline, while y is the top of the text, hence the ascent.
    painter.drawText(x, y + metrics.ascent(), FstrCaption);
}

void TRdImageButton::enterEvent(QEnterEvent*) {
    if (!FbEnable) {
        setCursor(Qt::ArrowCursor);
        m_arrowForDisabled = true;
        return;
    }
    // The arrow belongs to the disabled look only; an enabled button points again.
    if (m_arrowForDisabled) {
        setCursor(Qt::PointingHandCursor);
        m_arrowForDisabled = false;
    }
    FbClick = false;
    SetMouseStatus(1);
    emit OnMouseEnter();
}

void TRdImageButton::leaveEvent(QEvent*) {
    if (!FbEnable)
        return;
    SetMouseStatus(0);
    emit OnMouseLeave();
}

// Any mouse button gives the pressed look, but only the left one is remembered for a click.
void TRdImageButton::handleMouseDown(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    if (!FbEnable)
        return;
    SetMouseStatus(2);
    const QPoint p = event->position().toPoint();
    emit OnMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TRdImageButton::mousePressEvent(QMouseEvent* event) {
    handleMouseDown(event);
}

void TRdImageButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends the second press of a double click as this event instead of a press. Treating it as
    // one lets two fast clicks give two OnClick signals.
    handleMouseDown(event);
    emit OnDblClick();
}

void TRdImageButton::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the left button pressed here and released inside the button. Qt sends the
    // release here even when the mouse has left, so the position is checked.
    const bool wasLeftPressed = m_leftPressed && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    if (!FbEnable)
        return;
    const QPoint p = event->position().toPoint();
    // The click comes before the mouse-up, as the user sees it.
    if (wasLeftPressed && rect().contains(p)) {
        // FbClick is true only while the OnClick slots run. They must not delete the button
        // directly, as its members are used again right after; deleteLater is fine.
        FbClick = true;
        emit OnClick();
    }
    FbClick = false;
    emit OnMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

// Reported for a disabled button too, unlike the press and release signals.
void TRdImageButton::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit OnMouseMove(event->modifiers(), p.x(), p.y());
}
