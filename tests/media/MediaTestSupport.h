#pragma once
// Small helpers of the media library suites: files made on the spot, a JPEG with an EXIF
// orientation, and reading the media list file back.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtEndian>

namespace mdtest {

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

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
    return writeBytes(path, jpeg);
}

inline QJsonObject readJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace mdtest
