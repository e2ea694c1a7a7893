#pragma once
// A JPEG picture that carries an EXIF orientation, as a phone writes one: the stored picture is
// sideways and the tag says how to turn it upright.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>

namespace vetest {

// A JPEG of w × h (left half red, right half blue) that carries an EXIF orientation tag.
inline bool writeJpegWithOrientation(const QString& path, int w, int h, uint16_t orientation) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg;
    {
        QFile tmp(path);
        if (!image.save(path, "JPG", 95) || !tmp.open(QIODevice::ReadOnly))
            return false;
        jpeg = tmp.readAll();
    }
    // APP1 "Exif": a little-endian TIFF header and one IFD entry (0x0112, SHORT, 1, value).
    QByteArray tiff("II*\0", 4);
    auto le16 = [&tiff](uint16_t v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&tiff](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            tiff.append(char((v >> (8 * i)) & 0xFF));
    };
    le32(8);
    le16(1);
    le16(0x0112);
    le16(3);
    le32(1);
    le16(orientation);
    le16(0);
    le32(0);
    QByteArray app1("Exif\0\0", 6);
    app1 += tiff;
    QByteArray segment("\xFF\xE1", 2);
    const uint16_t len = uint16_t(app1.size() + 2);
    segment.append(char(len >> 8)).append(char(len & 0xFF));
    segment += app1;
    jpeg.insert(2, segment);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size();
}

} // namespace vetest
