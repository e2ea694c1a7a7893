/*
 * Paints one tile and reports presses and double clicks with its index. The setters and hover
 * events only change a field and call update(), and paintEvent draws from those fields. A press
 * does not select the tile: whoever sets onPress has to call setSelected.
 */
#include "text/TextEffectTile.h"

#include "text/TextEditPanelParts.h"
#include "textctrl/TextRender.h"

#include <QPainter>

namespace tx {

using panel::s;

TTextEffectTile::TTextEffectTile(QWidget* parent, int index, const QPixmap& picture, const QString& caption)
    : QWidget(parent), m_index(index), m_picture(picture), m_caption(caption) {
    setObjectName(QStringLiteral("TextEffectTile%1").arg(index));
    const QSize pic = picture.isNull() ? QSize(s(64), s(64)) : picture.size();
    // The 4 unscaled pixels leave 2 on each side for the frame. With no scaling, a null picture
    // gives 68 by 88.
    resize(pic.width() + 4, pic.height() + s(20) + 4);
    setCursor(Qt::PointingHandCursor);
}

void TTextEffectTile::setSelected(bool on) {
    m_selected = on;
    update();
}

void TTextEffectTile::setCaption(const QString& c) {
    m_caption = c;
    update();
}

void TTextEffectTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(2, 2, m_picture);
    p.setPen(QColor(0xC5, 0xC9, 0xD2));
    p.drawText(QRect(0, height() - s(20), width(), s(20)), Qt::AlignCenter, m_caption);
    if (m_selected || m_hover) {
        // Border colours of the tile lists: 4316635 selected, 828836 under the mouse.
        p.setPen(QPen(textctrl::ColorFromRef(m_selected ? 4316635u : 828836u), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so the inset of 1 keeps the whole frame
        // inside the widget.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void TTextEffectTile::enterEvent(QEnterEvent*) {
    m_hover = true;
    update();
}

void TTextEffectTile::leaveEvent(QEvent*) {
    m_hover = false;
    update();
}

void TTextEffectTile::mousePressEvent(QMouseEvent*) {
    if (onPress)
        onPress(m_index);
}

void TTextEffectTile::mouseDoubleClickEvent(QMouseEvent*) {
    // Qt sends the second press of a double click here, not to mousePressEvent, so onPress runs
    // once before onDouble.
    if (onDouble)
        onDouble(m_index);
}

} // namespace tx
