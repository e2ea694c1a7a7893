// Draws the tile pictures of the preset subtitle styles.
//   stylegen <style folder> <out folder>
// Each value of [Data] in the style folder's Setting.ini names a style file "<base>.json"; its
// tile is "<base>.png" (106 x 82) and "<base>@2X.png" (212 x 164) in the out folder: a sample
// word in the style on a dark tile. A style file that cannot be read fails the build.
#include "core/OrderedIni.h"
#include "textctrl/TextRender.h"
#include "textctrl/TextStyleFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

namespace {

constexpr int kTileW = 106, kTileH = 82;

// The values of [Data] in file order.
QStringList dataValues(const QString& settings) {
    QStringList out;
    for (const OrderedIniEntry& e : ReadOrderedIniSection(settings, QStringLiteral("Data")))
        if (!e.value.isEmpty())
            out << e.value;
    return out;
}

QImage tile(const RD_VE_TEXT_PARAM& style, int scale) {
    QImage image(kTileW * scale, kTileH * scale, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // A dim scene behind the word, as subtitles stand over a picture.
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(70, 96, 128));
    sky.setColorAt(1, QColor(34, 38, 46));
    p.fillRect(image.rect(), sky);
    RD_VE_TEXT_PARAM sample = style;
    textctrl::SetParamText(sample, QStringLiteral("Subtitle"));
    const QSize box(image.width() - 8 * scale, image.height() / 2);
    const QImage word = textctrl::RenderText(sample, box, scale);
    p.drawImage((image.width() - box.width()) / 2, (image.height() - box.height()) / 2, word);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: stylegen <style folder> <out folder>\n");
        return 2;
    }
    const QDir in(QString::fromLocal8Bit(argv[1])), out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    const QStringList bases = dataValues(in.filePath(QStringLiteral("Setting.ini")));
    if (bases.isEmpty()) {
        std::fprintf(stderr, "stylegen: no styles in %s\n", qPrintable(in.filePath("Setting.ini")));
        return 1;
    }
    for (const QString& base : bases) {
        QList<textctrl::TextWndRecord> records;
        if (!textctrl::ReadTextStyleFile(in.filePath(base + ".json"), records) || records.isEmpty()) {
            std::fprintf(stderr, "stylegen: cannot read %s.json\n", qPrintable(base));
            return 1;
        }
        for (int scale : {1, 2}) {
            const QString file = out.filePath(base + (scale == 2 ? "@2X.png" : ".png"));
            if (!tile(records.first().param, scale).save(file, "PNG")) {
                std::fprintf(stderr, "stylegen: cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
