// samplegen <folder>: paints the sample pictures that filters, video effects, overlays and
// transitions are previewed on (640 × 360 JPEG): a portrait, a dish, a landscape, a film scene, a
// view for overlays, a cat and a dog. Simple shapes with strong colours and gradients, so colour
// filters and transitions show clearly.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

constexpr int W = 640, H = 360;

void sky(QPainter& p, QColor top, QColor bottom) {
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(0, 0, W, H, g);
}

void people(QPainter& p) {
    QRadialGradient bg(W / 2, H / 2, W * 0.7);
    bg.setColorAt(0, QColor(250, 214, 165));
    bg.setColorAt(1, QColor(150, 90, 60));
    p.fillRect(0, 0, W, H, bg);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 110)); // shoulders
    p.drawEllipse(QRectF(W / 2 - 150, 250, 300, 220));
    p.setBrush(QColor(236, 188, 150)); // neck and face
    p.drawRect(QRectF(W / 2 - 25, 200, 50, 70));
    p.drawEllipse(QRectF(W / 2 - 70, 70, 140, 170));
    p.setBrush(QColor(60, 35, 25)); // hair
    QPainterPath hair;
    hair.moveTo(W / 2 - 75, 150);
    hair.cubicTo(W / 2 - 80, 40, W / 2 + 80, 40, W / 2 + 75, 150);
    hair.cubicTo(W / 2 + 40, 90, W / 2 - 40, 90, W / 2 - 75, 150);
    p.drawPath(hair);
    p.setBrush(QColor(40, 30, 30)); // eyes
    p.drawEllipse(QPointF(W / 2 - 28, 155), 7, 5);
    p.drawEllipse(QPointF(W / 2 + 28, 155), 7, 5);
    p.setPen(QPen(QColor(190, 80, 80), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(W / 2 - 25, 175, 50, 30), 200 * 16, 140 * 16);
}

void food(QPainter& p) {
    p.fillRect(0, 0, W, H, QColor(120, 72, 40)); // table
    p.setPen(QPen(QColor(100, 58, 30), 3));
    for (int x = -H; x < W; x += 40)
        p.drawLine(x, 0, x + H, H);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 240)); // plate
    p.drawEllipse(QPointF(W / 2, H / 2), 150, 120);
    p.setBrush(QColor(225, 225, 218));
    p.drawEllipse(QPointF(W / 2, H / 2), 115, 90);
    p.setBrush(QColor(230, 160, 40)); // omelette
    p.drawEllipse(QPointF(W / 2 - 30, H / 2 - 10), 60, 40);
    p.setBrush(QColor(200, 40, 40)); // tomatoes
    p.drawEllipse(QPointF(W / 2 + 55, H / 2 + 20), 24, 24);
    p.drawEllipse(QPointF(W / 2 + 40, H / 2 - 35), 18, 18);
    p.setBrush(QColor(60, 160, 60)); // leaves
    p.drawEllipse(QPointF(W / 2 - 10, H / 2 + 45), 35, 14);
}

void landscape(QPainter& p, bool evening) {
    sky(p, evening ? QColor(250, 120, 60) : QColor(70, 140, 230),
        evening ? QColor(255, 215, 140) : QColor(190, 225, 250));
    p.setPen(Qt::NoPen);
    p.setBrush(evening ? QColor(255, 240, 200) : QColor(255, 235, 120)); // sun
    p.drawEllipse(QPointF(W * 0.75, H * 0.28), 38, 38);
    QPainterPath far;
    far.moveTo(0, 230);
    far.lineTo(120, 120);
    far.lineTo(230, 210);
    far.lineTo(350, 100);
    far.lineTo(500, 220);
    far.lineTo(640, 150);
    far.lineTo(640, 360);
    far.lineTo(0, 360);
    p.setBrush(evening ? QColor(120, 70, 90) : QColor(90, 110, 150));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 280);
    near.cubicTo(160, 230, 320, 320, 640, 250);
    near.lineTo(640, 360);
    near.lineTo(0, 360);
    p.setBrush(evening ? QColor(60, 90, 50) : QColor(70, 160, 70));
    p.drawPath(near);
    p.setBrush(QColor(40, 90, 40)); // trees
    for (int x : {60, 100, 520, 575})
        p.drawEllipse(QPointF(x, 268), 20, 34);
}

void movie(QPainter& p) {
    sky(p, QColor(15, 30, 60), QColor(10, 70, 90)); // night street
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) { // buildings with windows
        const int x = i * 110, h = 140 + (i * 53) % 110;
        p.setBrush(QColor(25 + 8 * i, 30, 45));
        p.drawRect(x, H - h, 95, h);
        p.setBrush(QColor(250, 200, 90));
        for (int wy = H - h + 15; wy < H - 40; wy += 28)
            for (int wx = x + 12; wx < x + 85; wx += 24)
                if ((wx + wy + i) % 3)
                    p.drawRect(wx, wy, 10, 14);
    }
    p.setBrush(Qt::black); // letterbox bars
    p.drawRect(0, 0, W, 40);
    p.drawRect(0, H - 40, W, 40);
}

void animal(QPainter& p, bool cat) {
    sky(p, cat ? QColor(250, 230, 200) : QColor(200, 230, 210),
        cat ? QColor(230, 180, 140) : QColor(120, 180, 130));
    const QColor fur = cat ? QColor(235, 140, 50) : QColor(150, 100, 60);
    p.setPen(Qt::NoPen);
    p.setBrush(fur);
    p.drawEllipse(QPointF(W / 2, 290), 130, 90); // body
    if (cat) {
        QPolygonF ears;
        ears << QPointF(W / 2 - 95, 100) << QPointF(W / 2 - 80, 20) << QPointF(W / 2 - 30, 75);
        p.drawPolygon(ears);
        ears.clear();
        ears << QPointF(W / 2 + 95, 100) << QPointF(W / 2 + 80, 20) << QPointF(W / 2 + 30, 75);
        p.drawPolygon(ears);
    } else {
        p.setBrush(fur.darker(150));
        p.drawEllipse(QPointF(W / 2 - 95, 130), 30, 65);
        p.drawEllipse(QPointF(W / 2 + 95, 130), 30, 65);
        p.setBrush(fur);
    }
    p.drawEllipse(QPointF(W / 2, 140), 100, 90); // head
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(W / 2 - 35, 125), 20, 22);
    p.drawEllipse(QPointF(W / 2 + 35, 125), 20, 22);
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(QPointF(W / 2 - 35, 128), cat ? 6 : 10, 14);
    p.drawEllipse(QPointF(W / 2 + 35, 128), cat ? 6 : 10, 14);
    p.setBrush(cat ? QColor(240, 120, 140) : QColor(30, 30, 30)); // nose
    p.drawEllipse(QPointF(W / 2, 165), cat ? 9 : 16, cat ? 7 : 11);
    if (cat) {
        p.setPen(QPen(QColor(60, 40, 30), 2));
        for (int s : {-1, 1})
            for (int k = -1; k <= 1; ++k)
                p.drawLine(QPointF(W / 2 + s * 20, 172), QPointF(W / 2 + s * 90, 165 + k * 12));
    } else {
        p.setBrush(QColor(230, 90, 110)); // tongue
        p.drawEllipse(QPointF(W / 2, 200), 14, 20);
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: samplegen <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path()))
        return 1;
    const std::pair<const char*, std::function<void(QPainter&)>> pictures[] = {
        {"lut_people.jpg", people},
        {"lut_food.jpg", food},
        {"lut_view.jpg", [](QPainter& p) { landscape(p, true); }},
        {"lut_movie.jpg", movie},
        {"view.jpg", [](QPainter& p) { landscape(p, false); }},
        {"cat.jpg", [](QPainter& p) { animal(p, true); }},
        {"dog.jpg", [](QPainter& p) { animal(p, false); }},
    };
    for (const auto& [name, paint] : pictures) {
        QImage img(W, H, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            paint(p);
        }
        if (!img.save(dir.filePath(QString::fromLatin1(name)), "JPG", 90)) {
            std::fprintf(stderr, "samplegen: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
