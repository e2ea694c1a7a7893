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

#include "support/ExifPicture.h"

namespace mdtest {

using vetest::writeJpegWithOrientation;

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

inline QJsonObject readJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace mdtest
