/*
 * Hashes the text and keeps the middle 16 of 32 hex digits.
 */
#include "core/FileNameKey.h"

#include <QCryptographicHash>

QString FileNameKey(const QString& text) {
    const QByteArray hex = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(hex.mid(8, 16)).toLower();
}
