#pragma once
// Text in a legacy code page (GBK, the user's locale) decoded through iconv: Qt 6 has no legacy
// converters.
#include <QByteArray>
#include <QString>

// False when iconv knows no such code page or the bytes are not valid in it.
bool IconvDecode(const QByteArray& bytes, const char* codec, QString& text);
