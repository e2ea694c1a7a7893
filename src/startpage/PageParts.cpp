/*
 * Turns skin picture names into pixmaps and assembles the buttons, labels and tool tiles from
 * them. The factory functions hand each widget to its Qt parent, which owns it, and return a plain
 * pointer for placing and connecting. Pictures go through SkinPixmap, which picks the density at
 * the time of the call, so title buttons follow a new scale only when their pictures are loaded
 * again. A tile paints itself from its two pixmaps, caption and hover flag, and reports clicks
 * with the code it was built with.
 */
#include "startpage/PageParts.h"

#include "core/DpiScale.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace sp {

QPixmap SkinPixmap(const QString& name) {
    if (UseHighDensityPictures() && name.endsWith(QLatin1String(".png"))) {
        QImage big = SkinImage(name.chopped(4) + QStringLiteral("@2x.png"));
        if (!big.isNull()) {
            // With ratio 2 a 48 x 48 file counts as 24 x 24 in layout units; without it the
            // picture would come out twice as large.
            big.setDevicePixelRatio(2.0);
            return QPixmap::fromImage(big);
        }
    }
    return QPixmap::fromImage(SkinImage(name));
}

TRdImageButton* MakePictureButton(QWidget* parent, const char* objectName, const QString& normal,
                                  const QString& hover, const QString& down) {
    auto* b = new TRdImageButton(parent);
    b->setObjectName(QLatin1String(objectName));
    b->SetStretch(true);
    if (!normal.isEmpty()) // the title buttons get theirs afterwards
        b->SetPicNormal(SkinPixmap(normal));
    if (!hover.isEmpty())
        b->SetPicMouseOn(SkinPixmap(hover));
    if (!down.isEmpty())
        b->SetPicMouseDown(SkinPixmap(down));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

TRdImageButton* MakeCaptionButton(QWidget* parent, const char* objectName, const QString& caption,
                                  int pixelSize) {
    auto* b = new TRdImageButton(parent);
    b->setObjectName(QLatin1String(objectName));
    b->SetCaption(caption);
    b->SetCaptionAlign(taCenter);
    b->SetFont(YaHeiFont(pixelSize), QColor(0x7C, 0x91, 0xAF));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel* MakeLabel(QWidget* parent, const char* objectName, const QString& text, int pixelSize,
                  const QColor& color, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(objectName));
    l->setFont(YaHeiFont(pixelSize, bold));
    QPalette p = l->palette();
    // QLabel draws its text in the WindowText role, so the colour is set there and the label needs
    // no style sheet.
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    // Sizes the label to this text and font once; a caller that changes either later and uses no
    // layout must size it again.
    l->adjustSize();
    return l;
}

TTitleButtons MakeTitleButtons(QWidget* parent, int size) {
    TTitleButtons t;
    // The empty names leave the three buttons without pictures until LoadTitleButtonPictures fills
    // them, which keeps the file names in one place.
    t.more = MakePictureButton(parent, "btnShowMore", QString());
    t.min = MakePictureButton(parent, "btnMin", QString());
    t.close = MakePictureButton(parent, "btnFrmClose", QString());
    LoadTitleButtonPictures(t);
    for (TRdImageButton* b : {t.more, t.min, t.close})
        b->resize(size, size);
    const auto hint = [](const char* key) { return FormText(QStringLiteral("frmMain"), QLatin1String(key)); };
    t.more->setToolTip(hint("btnShowMore_Hint"));
    t.min->setToolTip(hint("btnMin_Hint"));
    t.close->setToolTip(hint("btnFrmClose_Hint"));
    return t;
}

void LoadTitleButtonPictures(const TTitleButtons& buttons) {
    const auto load = [](TRdImageButton* b, const QString& base) {
        // A null button is skipped, so a partly filled TTitleButtons may be passed.
        if (!b)
            return;
        b->SetPicNormal(SkinPixmap(base + QStringLiteral("_Normal.png")));
        b->SetPicMouseOn(SkinPixmap(base + QStringLiteral("_On.png")));
        b->SetPicMouseDown(SkinPixmap(base + QStringLiteral("_Down.png")));
    };
    load(buttons.more, QStringLiteral("btnShowMore"));
    load(buttons.min, QStringLiteral("btnMinApp"));
    load(buttons.close, QStringLiteral("btnCloseApp"));
}

} // namespace sp

TToolTileButton::TToolTileButton(QWidget* parent, const QString& objectName, int code)
    : QWidget(parent), m_code(code) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
}

void TToolTileButton::SetPictures(const QPixmap& normal, const QPixmap& hover) {
    m_normal = normal;
    m_hover = hover;
    update();
}

void TToolTileButton::SetCaption(const QString& caption) {
    m_caption = caption;
    setToolTip(caption);
    update();
}

void TToolTileButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = YaHeiFont(ScaleByDpi(13));
    // The caption strip at the bottom is one text line plus a scaled gap; the picture gets the
    // height above it.
    const int captionHeight = QFontMetrics(font).height() + ScaleByDpi(6);
    if (m_hot) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawRoundedRect(rect(), ScaleByDpi(8), ScaleByDpi(8));
    }
    // A tile without a hover picture keeps its normal one under the pointer; only the plate and
    // the caption colour change.
    const QPixmap& pic = m_hot && !m_hover.isNull() ? m_hover : m_normal;
    if (!pic.isNull()) {
        const QSize area(width(), height() - captionHeight);
        // The picture fills at most 80% of the area and may grow. In a 90 x 100 tile with a 26
        // high caption the area is 90 x 74 and the box 72 x 59, so a square picture is drawn 59 x
        // 59 at (15, 7).
        const QSize shown = (pic.deviceIndependentSize().toSize()).scaled(area * 0.8, Qt::KeepAspectRatio);
        p.drawPixmap(
            QRect(QPoint((width() - shown.width()) / 2, (area.height() - shown.height()) / 2), shown), pic);
    }
    p.setFont(font);
    p.setPen(m_hot ? QColor(Qt::white) : QColor(0xCC, 0xCC, 0xCC));
    p.drawText(QRect(0, height() - captionHeight, width(), captionHeight), Qt::AlignHCenter | Qt::AlignTop,
               QFontMetrics(font).elidedText(m_caption, Qt::ElideRight, width()));
}

void TToolTileButton::enterEvent(QEnterEvent*) {
    m_hot = true;
    update();
}

void TToolTileButton::leaveEvent(QEvent*) {
    m_hot = false;
    update();
}

void TToolTileButton::mouseReleaseEvent(QMouseEvent* event) {
    // Qt delivers the release to the widget that was pressed even when the pointer has left it, so
    // the position test lets the user drag off the tile to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_code);
}
