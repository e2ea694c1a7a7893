#pragma once
// A drawn face that OpenCV's frontal face cascades find: a light oval on a darker ground, dark
// hair, brows over white eyes with dark pupils, a nose shadow and a mouth. The face and eye
// cascades find it at face widths from about 60 pixels up.
#include <QImage>
#include <QPainter>

namespace vetest {

struct DrawnFace {
    QPointF centre;
    double width = 0;
    QPointF eyes[2]; // left, right
};

// Draws the face with its oval's middle at centre, the oval faceWidth wide.
inline DrawnFace drawFace(QImage& image, QPointF centre, double faceWidth) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = faceWidth / 2;
    auto oval = [&](QPointF c, double rx, double ry, QColor colour) {
        p.setBrush(colour);
        p.drawEllipse(c, rx, ry);
    };
    oval(centre, r, r * 1.3, QColor(224, 184, 160));
    p.setBrush(QColor(45, 35, 30));
    p.drawPie(QRectF(centre.x() - r * 1.05, centre.y() - r * 1.45, r * 2.1, r * 1.1), 0, 180 * 16);
    DrawnFace face{centre, faceWidth, {}};
    for (int side = 0; side < 2; ++side) {
        const QPointF eye(centre.x() + (side ? 1 : -1) * r * 0.38, centre.y() - r * 0.2);
        face.eyes[side] = eye;
        oval(eye - QPointF(0, r * 0.22), r * 0.22, r * 0.06, QColor(70, 55, 50));
        oval(eye, r * 0.18, r * 0.09, QColor(245, 245, 245));
        oval(eye, r * 0.08, r * 0.08, QColor(35, 30, 30));
    }
    oval(centre + QPointF(0, r * 0.28), r * 0.12, r * 0.06, QColor(160, 115, 100));
    oval(centre + QPointF(0, r * 0.62), r * 0.3, r * 0.08, QColor(150, 60, 60));
    return face;
}

} // namespace vetest
