/*
 * Shows two captioned lines of text in a small frameless box that does not take the focus. The
 * caller passes finished strings to SetRGBandHSL, which repaints them at once.
 */
#include "widgets/DisplayPickColorValueFrm.h"

#include "core/ColorConvert.h"
#include "core/DpiScale.h"
#include "widgets/FormSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>

namespace {
QLabel* makeLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setFont(YaHeiFont(ScaleSize(11)));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, ColorRefToQColor(0x9D9D9D));
    l->setPalette(p);
    l->move(ScaleSize(x), ScaleSize(y));
    l->adjustSize();
    return l;
}
} // namespace

TfrmDisplayPickColorValue::TfrmDisplayPickColorValue(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(ScaleSize(98), ScaleSize(38));
    makeLabel(this, QStringLiteral("RGB:"), 6, 4);
    makeLabel(this, QStringLiteral("HSL:"), 6, 20);
    lblRGB = makeLabel(this, QString(), 33, 4);
    lblHSL = makeLabel(this, QString(), 33, 20);
}

void TfrmDisplayPickColorValue::SetRGBandHSL(const QString& strRGB, const QString& strHSL) {
    lblRGB->setText(strRGB);
    lblRGB->adjustSize();
    lblHSL->setText(strHSL);
    // No layout manages the labels and they were sized for empty text, so each must be fitted to
    // its new value or it would be cut off.
    lblHSL->adjustSize();
    // Lets the pending repaint happen now; user input stays queued, so no mouse move can re-enter
    // the caller from here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmDisplayPickColorValue::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ColorRefToQColor(0x1F1F1F));
    p.setPen(ColorRefToQColor(0x424242));
    // The outline is drawn one pixel beyond the rectangle's size, so without the shrink its right
    // and bottom sides would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
