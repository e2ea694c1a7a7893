#include "text/SrtCues.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringList>

namespace {
// Subtitle files come as UTF-16 with a byte-order mark or as UTF-8 (with or without one).
QString decodeSubtitleText(const QByteArray& bytes) {
    const std::optional<QStringConverter::Encoding> bom =
        QStringConverter::encodingForData(bytes.constData(), bytes.size());
    QStringDecoder decoder(bom.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}
} // namespace

int64_t ParseSrtTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d+):(\\d{1,2}):(\\d{1,2})[,.](\\d{1,3})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return -1;
    const int64_t h = m.captured(1).toLongLong();
    const int64_t min = m.captured(2).toLongLong();
    const int64_t s = m.captured(3).toLongLong();
    QString fraction = m.captured(4);
    while (fraction.size() < 3)
        fraction.append('0');
    const int64_t ms = fraction.toLongLong();
    if (min > 59 || s > 59)
        return -1;
    return ((h * 3600 + min * 60 + s) * 1000 + ms) * 1000;
}

bool GetSrtLastEndTime(const QString& path, int64_t& endTime) {
    endTime = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines =
        decodeSubtitleText(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const qsizetype arrow = lines.at(i).indexOf(QStringLiteral("-->"));
        if (arrow < 0)
            continue;
        const int64_t start = ParseSrtTime(lines.at(i).left(arrow));
        const int64_t end = ParseSrtTime(lines.at(i).mid(arrow + 3));
        if (start >= 0 && end >= start) {
            endTime = end;
            return true;
        }
    }
    return false;
}
