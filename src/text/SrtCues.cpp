#include "text/SrtCues.h"

#include "core/IconvDecode.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <clocale>
#include <langinfo.h>
#include <uchardet/uchardet.h>

namespace {

QStringList splitLines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // a final line break ends the last line, it opens none
    return lines;
}

bool isWholeNumber(const QString& line) {
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\s*$"));
    return number.match(line).hasMatch();
}

} // namespace

int64_t ParseSrtTime(const QString& text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("0"))
        return 0;
    static const QRegularExpression re(QStringLiteral("^(\\d+):(\\d{2}):(\\d{2})(?:[,.](\\d{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    const int64_t h = m.captured(1).toLongLong(&ok);
    if (!ok || h > 10000000)
        return -1;
    const int64_t min = m.captured(2).toLongLong();
    const int64_t s = m.captured(3).toLongLong();
    if (min > 59 || s > 59)
        return -1;
    QString fraction = m.captured(4);
    while (fraction.size() < 3)
        fraction.append('0');
    return ((h * 3600 + min * 60 + s) * 1000 + fraction.toLongLong()) * 1000;
}

QByteArray LegacyCodePage() {
    const char* set = nl_langinfo(CODESET);
    const QByteArray codeset = set ? QByteArray(set) : QByteArray();
    if (codeset.isEmpty() || codeset.toUpper() == "UTF-8" || codeset == "ANSI_X3.4-1968")
        return QByteArrayLiteral("GBK");
    return codeset;
}

QByteArray DetectCodePage(const QByteArray& bytes) {
    // Below this many bytes of 0x80 and above the detector's guess is no better than the order of
    // the fallbacks: short texts keep the user's own code page first.
    constexpr qsizetype kEnoughToJudge = 64;
    qsizetype high = 0;
    for (const char c : bytes)
        high += (static_cast<unsigned char>(c) >= 0x80);
    if (high < kEnoughToJudge)
        return {};
    uchardet_t detector = uchardet_new();
    if (!detector)
        return {};
    QByteArray name;
    if (uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size())) == 0) {
        uchardet_data_end(detector);
        name = QByteArray(uchardet_get_charset(detector));
    }
    uchardet_delete(detector);
    return name == "ASCII" ? QByteArray() : name;
}

bool DecodeSubtitleBytes(const QByteArray& bytes, QString& text, const QByteArray& legacy) {
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        text = decoder.decode(bytes);
        return !decoder.hasError();
    }
    // Valid UTF-8 is read as UTF-8 before any code-page guess.
    QStringDecoder utf8(QStringConverter::Utf8);
    text = utf8.decode(bytes);
    if (!utf8.hasError())
        return true;
    // A long text goes by the detector's choice; then the user's code page, then Traditional
    // Chinese, then the Western one that decodes nearly every byte.
    QList<QByteArray> tried;
    for (const QByteArray& codec :
         {DetectCodePage(bytes), legacy, QByteArrayLiteral("BIG5"), QByteArrayLiteral("WINDOWS-1252")}) {
        if (codec.isEmpty() || tried.contains(codec.toUpper()))
            continue;
        tried.append(codec.toUpper());
        if (IconvDecode(bytes, codec.constData(), text))
            return true;
    }
    return false;
}

QList<TSRTSubtitleInfo> ParseSrtText(const QString& text, bool voiceToText, SrtOddCues* odd) {
    const QStringList lines = splitLines(text);
    QList<TSRTSubtitleInfo> cues;
    const qsizetype n = lines.size();
    // A time line: "-->" after the first character (a line that starts with it is words).
    auto isTimeLine = [&](qsizetype i) { return i < n && lines.at(i).indexOf(QLatin1String("-->")) > 0; };
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QString& line = lines.at(i);
        const qsizetype arrow = line.indexOf(QLatin1String("-->"));
        if (arrow < 0)
            continue;
        const int64_t start = ParseSrtTime(line.left(arrow));
        const int64_t end = ParseSrtTime(line.mid(arrow + 3));
        QString words;
        if (voiceToText) {
            const QString second = i + 2 < n ? lines.at(i + 2).trimmed() : QString();
            words = !second.isEmpty() ? second : lines.at(i + 1).trimmed();
        } else {
            QStringList collected;
            for (qsizetype j = i + 1; j < n; ++j) {
                const QString& w = lines.at(j);
                if (isTimeLine(j))
                    break;
                // A number ends the words when it numbers the next cue (a time line follows,
                // blank lines between allowed) or is a dangling number after a blank line at
                // the end of the file; otherwise, on the last line of the file too, it is words.
                if (isWholeNumber(w)) {
                    qsizetype k = j + 1;
                    while (k < n && lines.at(k).trimmed().isEmpty())
                        ++k;
                    const bool afterBlank = j > i + 1 && lines.at(j - 1).trimmed().isEmpty();
                    if (isTimeLine(k) || (k >= n && afterBlank))
                        break;
                }
                if (w.isEmpty())
                    continue;
                collected.append(w);
            }
            words = collected.join(QLatin1String("\r\n"));
        }
        if (start < 0 || end < 0)
            continue;
        if (end < start) {
            if (odd)
                ++odd->endBeforeStart;
            continue;
        }
        TSRTSubtitleInfo cue;
        cue.nIndex = int(cues.size()) + 1;
        cue.startTime = start / 1000;
        cue.endTime = end / 1000;
        cue.SubtitleText = words;
        cues.append(cue);
    }
    return cues;
}

void TidySrtCues(QList<TSRTSubtitleInfo>& cues, SrtOddCues& odd) {
    for (TSRTSubtitleInfo& c : cues) {
        if (c.SubtitleText.contains(QChar(0))) {
            c.SubtitleText.remove(QChar(0));
            ++odd.nulRemoved;
        }
        if (c.SubtitleText.size() > kMaxCueTextLength) {
            // Never half a character: a surrogate pair is kept whole or left out.
            qsizetype n = kMaxCueTextLength;
            if (c.SubtitleText.at(n - 1).isHighSurrogate())
                --n;
            c.SubtitleText.truncate(n);
            ++odd.cut;
        }
        if (c.endTime == c.startTime)
            ++odd.noLength;
    }
}

SrtReadResult ReadSrtFile(const QString& path, QList<TSRTSubtitleInfo>& cues, SrtOddCues* odd) {
    cues.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SrtReadResult::Missing;
    QString text;
    if (!DecodeSubtitleBytes(file.readAll(), text))
        return SrtReadResult::Undecodable;
    SrtOddCues counted;
    cues = ParseSrtText(text, path.toLower().contains(QLatin1String("voicetotext.txt")), &counted);
    TidySrtCues(cues, counted);
    if (odd)
        *odd = counted;
    return cues.isEmpty() ? SrtReadResult::NoCue : SrtReadResult::Ok;
}

bool GetSrtLastEndTime(const QString& path, int64_t& endTime) {
    endTime = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text;
    if (!DecodeSubtitleBytes(file.readAll(), text))
        return false;
    const QStringList lines = splitLines(text);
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
