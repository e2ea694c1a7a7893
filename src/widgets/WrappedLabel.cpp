/*
 * Measures, lists and paints a label's plain text through one shared layout routine, so the height
 * reported for a width matches the lines drawn at it. Measuring and painting hand rich text to
 * QLabel instead.
 */
#include "widgets/WrappedLabel.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

int TWrappedLabel::heightForWidth(int w) const {
    if (Qt::mightBeRichText(text()))
        return QLabel::heightForWidth(w);
    QTextLayout layout;
    // Rounded up so that a fractional height still fits: 40.2 gives 41.
    return int(std::ceil(layOut(layout, w)));
}

QStringList TWrappedLabel::wrappedLines(int w) const {
    QTextLayout layout;
    layOut(layout, w);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines << text().mid(line.textStart(), line.textLength());
    }
    return lines;
}

void TWrappedLabel::paintEvent(QPaintEvent* event) {
    if (Qt::mightBeRichText(text())) {
        QLabel::paintEvent(event);
        return;
    }
    QTextLayout layout;
    const qreal h = layOut(layout, width());
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // Clamped at 0 so text taller than the label keeps its first line in view: height 100 with h
    // 40 starts at 30, with h 120 at 0.
    const qreal top = alignment() & Qt::AlignVCenter ? std::max<qreal>(0, (height() - h) / 2) : 0;
    layout.draw(&p, QPointF(0, top));
}

qreal TWrappedLabel::layOut(QTextLayout& layout, int w) const {
    ensurePolished(); // a style sheet's font size counts
    QString shown = text();
    // QTextLayout breaks lines at this separator, not at '\n'. One character replaces one, so line
    // offsets still index text().
    shown.replace(u'\n', QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides which characters the line takes, so it must be set before the height
        // is read.
        line.setLineWidth(w);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}
