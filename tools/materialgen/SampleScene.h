#pragma once
// The sample landscape every starter cover starts from, warm (an evening sky) or cool (a blue
// sky). Shared with the covers' test, which measures a cover against the landscape it came from.
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <cmath>

namespace gen {

inline void drawScene(QPainter& p, const QRectF& r, bool cool) {
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, cool ? QColor(40, 90, 170) : QColor(250, 150, 80));
    sky.setColorAt(1, cool ? QColor(160, 210, 240) : QColor(255, 220, 150));
    p.fillRect(r, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(cool ? QColor(250, 250, 230) : QColor(255, 245, 200));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.3), r.height() * 0.12,
                  r.height() * 0.12);
    QPainterPath hills;
    hills.moveTo(r.bottomLeft());
    for (int i = 0; i <= 40; ++i) {
        const double x = r.left() + r.width() * i / 40.0;
        hills.lineTo(x, r.top() + r.height() * (0.68 + 0.08 * std::sin(i * 0.45) + 0.04 * std::sin(i * 1.3)));
    }
    hills.lineTo(r.bottomRight());
    hills.closeSubpath();
    p.setBrush(cool ? QColor(30, 110, 90) : QColor(90, 120, 40));
    p.drawPath(hills);
}

// The landscape a material's cover starts from: the daytime one, so that what a cover shows of
// colour is the material's own (a vignette over the evening sky read as an orange filter); the
// warm filter's is the evening one, since warming turns the daytime sky grey, which reads as a
// muted picture, not a warm one. A transition starts from the evening sky.
inline bool coolSample(const QString& name) {
    return name != QLatin1String("warm");
}

} // namespace gen
