#include "text/SrtCues.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// The lines of a text, as views into it; a final line break ends the last line and opens none.
// Empty when stopped.
QList<QStringView> splitLines(const QString& text, const std::atomic<bool>* stop = nullptr) {
    QList<QStringView> lines;
    const QStringView all(text);
    qsizetype from = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if ((i & 0xFFFFF) == 0 && stopped(stop))
            return {};
        const QChar c = all.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append(all.mid(from, i - from));
        if (c == QLatin1Char('\r') && i + 1 < all.size() && all.at(i + 1) == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    if (from < all.size())
        lines.append(all.mid(from));
    return lines;
}

bool isWholeNumber(QStringView line) {
    line = line.trimmed();
    if (line.isEmpty())
        return false;
    for (const QChar c : line)
        if (!c.isDigit())
            return false;
    return true;
}

QStringView withoutIndent(QStringView line) {
    qsizetype k = 0;
    while (k < line.size() && line.at(k).isSpace())
        ++k;
    return line.mid(k);
}

// Whether a text is shaped as a time (digits among ":", ",", ".", signs and spaces), though it may
// not read as one: words never are.
bool timeShaped(QStringView text) {
    text = text.trimmed();
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c != QLatin1Char(':') && c != QLatin1Char(',') && c != QLatin1Char('.') &&
                 c != QLatin1Char('-') && c != QLatin1Char('+') && !c.isSpace())
            return false;
    }
    return digit;
}

// Whether a text is written the way SubRip writes a time: digits in groups parted by ':' and a
// ',' or '.' fraction ("00:00:05,000", "-0:00:01.5"), read or not. Words rarely are.
bool srtTimeShaped(QStringView text) {
    text = text.trimmed();
    qsizetype at = 0;
    if (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+')))
        ++at;
    auto digits = [&] {
        const qsizetype from = at;
        while (at < text.size() && text.at(at).isDigit())
            ++at;
        return at > from;
    };
    if (!digits())
        return false;
    int colons = 0;
    while (at < text.size() && text.at(at) == QLatin1Char(':')) {
        ++at;
        if (!digits())
            return false;
        ++colons;
    }
    if (colons == 0 || at >= text.size() ||
        (text.at(at) != QLatin1Char(',') && text.at(at) != QLatin1Char('.')))
        return false;
    ++at;
    return digits() && at == text.size();
}

// How often a long reading looks whether it is asked to stop.
constexpr qsizetype kLinesBetweenStopChecks = 4096;

} // namespace

int64_t ParseSrtTime(QStringView text) {
    // Read by hand: a film's worth of time lines is read in moments.
    const QStringView t = text.trimmed();
    if (t == QLatin1String("0"))
        return 0;
    qsizetype at = 0;
    // Up to most digits; false when fewer than least.
    auto number = [&](qsizetype least, qsizetype most, int64_t& value) {
        const qsizetype from = at;
        value = 0;
        while (at < t.size() && at - from < most && t.at(at).isDigit()) {
            value = value * 10 + t.at(at).digitValue();
            if (value > 10000000)
                return false;
            ++at;
        }
        return at - from >= least;
    };
    auto colon = [&] { return at < t.size() && t.at(at++) == QLatin1Char(':'); };
    int64_t h = 0, min = 0, s = 0, fraction = 0;
    if (!number(1, t.size(), h) || !colon() || !number(2, 2, min) || !colon() || !number(2, 2, s))
        return -1;
    if (at < t.size()) {
        if (t.at(at) != QLatin1Char(',') && t.at(at) != QLatin1Char('.'))
            return -1;
        ++at;
        const qsizetype from = at;
        if (!number(1, 3, fraction) || at != t.size())
            return -1;
        for (qsizetype digits = at - from; digits < 3; ++digits)
            fraction *= 10;
    }
    if (min > 59 || s > 59)
        return -1;
    return ((h * 3600 + min * 60 + s) * 1000 + fraction) * 1000;
}

SrtTimeLine ReadSrtTimeLine(QStringView line) {
    SrtTimeLine t;
    qsizetype arrow = line.indexOf(QLatin1String("-->"));
    qsizetype arrowLength = 3;
    const bool shortArrow = arrow < 0;
    if (shortArrow) {
        arrow = line.indexOf(QLatin1String("->"));
        arrowLength = 2;
    }
    if (arrow < 0)
        return t;
    const int64_t start = ParseSrtTime(line.left(arrow));
    const QStringView after = line.mid(arrow + arrowLength).trimmed();
    qsizetype word = 0;
    while (word < after.size() && !after.at(word).isSpace())
        ++word;
    const int64_t end = ParseSrtTime(after.left(word));
    if (shortArrow && (start < 0 || end < 0))
        return t;
    t.arrow = arrow;
    t.start = start;
    t.end = end;
    return t;
}

QList<TSRTSubtitleInfo> ParseSrtText(const QString& text, bool voiceToText, SrtOddCues* odd,
                                     const std::atomic<bool>* stop) {
    const QList<QStringView> lines = splitLines(text, stop);
    const qsizetype n = lines.size();
    // One look at every line. A line ends the words above it when it is a time line: an arrow
    // after the first character (a line that starts with "-->" is words). Every later step
    // only looks these up (and the line before), so no line is read twice whatever the file holds.
    enum : uint8_t { EndsWords = 1, Blank = 2, Number = 4 };
    std::vector<uint8_t> kind(size_t(n), 0);
    struct Arrow {
        qsizetype line;
        SrtTimeLine times;
    };
    std::vector<Arrow> arrows;
    for (qsizetype i = 0; i < n; ++i) {
        if (i % kLinesBetweenStopChecks == 0 && stopped(stop))
            return {};
        const QStringView line = lines.at(i);
        const SrtTimeLine t = ReadSrtTimeLine(line);
        // A time line has its times on both sides of the arrow, read or not ("00:60:00,000" is a
        // time line that cannot be read); "He said --> go" is words. Where a time line stands (at
        // the start of a block or under a cue's number) anything shaped like times on both sides is
        // one; among a cue's words only SubRip times are, so that "10 --> 20" or "0 --> 0" stays
        // words of the cue rather than ending them as a time line.
        bool timeLine = false;
        if (t.arrow > 0) {
            const qsizetype arrowLength = line.mid(t.arrow).startsWith(QLatin1String("-->")) ? 3 : 2;
            const QStringView before = line.left(t.arrow);
            const QStringView after = line.mid(t.arrow + arrowLength).trimmed();
            qsizetype word = 0;
            while (word < after.size() && !after.at(word).isSpace())
                ++word;
            const QStringView end = after.left(word);
            const bool standsAsTimeLine = i == 0 || (kind[size_t(i) - 1] & (Blank | Number)) != 0;
            if (srtTimeShaped(before) && srtTimeShaped(end))
                timeLine = true;
            else if (standsAsTimeLine)
                timeLine = t.Valid() || (timeShaped(before) && timeShaped(end));
            else // a time without ':' ("0") is a time line only where one stands
                timeLine = t.Valid() && !isWholeNumber(before) && !isWholeNumber(end);
        }
        uint8_t k = 0;
        if (timeLine)
            k |= EndsWords;
        if (line.trimmed().isEmpty())
            k |= Blank;
        else if (isWholeNumber(line))
            k |= Number;
        kind[size_t(i)] = k;
        // A line whose times do not read opens no cue (its words are not gathered either): it is
        // counted, so that the user hears of every cue the file holds and the import left out.
        if (timeLine && t.Valid() && i + 1 < n)
            arrows.push_back({i, t});
        else if (timeLine && !t.Valid() && odd)
            ++odd->unreadable;
    }
    auto is = [&](qsizetype i, uint8_t k) { return (kind[size_t(i)] & k) != 0; };
    // The first line at or after k that is not blank (n when none).
    std::vector<qsizetype> nextFilled(size_t(n) + 1, n);
    for (qsizetype k = n - 1; k >= 0; --k)
        nextFilled[size_t(k)] = is(k, Blank) ? nextFilled[size_t(k) + 1] : k;

    QList<TSRTSubtitleInfo> cues;
    cues.reserve(qsizetype(arrows.size()));
    for (size_t a = 0; a < arrows.size(); ++a) {
        if (a % kLinesBetweenStopChecks == 0 && stopped(stop))
            return cues;
        const qsizetype i = arrows[a].line;
        const SrtTimeLine& t = arrows[a].times;
        if (t.end < t.start) {
            if (odd)
                ++odd->endBeforeStart;
            continue;
        }
        QString words;
        if (voiceToText) {
            const QString second = i + 2 < n ? lines.at(i + 2).trimmed().toString() : QString();
            words = !second.isEmpty() ? second : lines.at(i + 1).trimmed().toString();
        } else {
            // The words run to the next time line: a cue with valid times always ends the words
            // of the one before, so each line is gathered for one cue at most.
            QStringList collected;
            for (qsizetype j = i + 1; j < n && !is(j, EndsWords); ++j) {
                // A number ends the words when it numbers the next cue (a time line follows,
                // blank lines between allowed) or is a dangling number after a blank line at
                // the end of the file; otherwise, on the last line of the file too, it is words.
                if (is(j, Number)) {
                    const qsizetype k = nextFilled[size_t(j) + 1];
                    const bool afterBlank = j > i + 1 && is(j - 1, Blank);
                    if ((k < n && is(k, EndsWords)) || (k >= n && afterBlank))
                        break;
                }
                if (is(j, Blank))
                    continue;
                collected.append(withoutIndent(lines.at(j)).toString());
            }
            words = collected.join(QLatin1String("\r\n"));
        }
        TSRTSubtitleInfo cue;
        cue.nIndex = int(cues.size()) + 1;
        cue.startTime = t.start / 1000;
        cue.endTime = t.end / 1000;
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

SrtReadResult ReadSrtFile(const QString& path, QList<TSRTSubtitleInfo>& cues, SrtOddCues* odd,
                          const SrtReadOptions& options) {
    cues.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SrtReadResult::Missing;
    QString text;
    {
        // Read in pieces, so that a stop is heard while a large file comes in.
        QByteArray bytes;
        bytes.reserve(qsizetype(std::min<qint64>(file.size(), qint64(1) << 30)));
        constexpr qint64 kPiece = 4 << 20;
        while (!file.atEnd()) {
            if (stopped(options.stop))
                return SrtReadResult::Stopped;
            const QByteArray piece = file.read(kPiece);
            if (piece.isEmpty())
                break;
            bytes += piece;
        }
        if (stopped(options.stop))
            return SrtReadResult::Stopped;
        if (stopped(options.stop))
            return SrtReadResult::Stopped;
        SubtitleDecodeOptions how;
        how.codePages = options.codePages;
        how.ownPages = options.ownPages;
        how.localePages = options.localePages;
        how.forced = options.forced;
        how.stop = options.stop;
        SubtitleDecoding read = DecodeSubtitleText(bytes, how);
        if (options.tried)
            *options.tried = read.tried;
        text = std::move(read.text);
        read.text.clear();
        if (options.decoding)
            *options.decoding = read;
        if (!read.ok)
            return stopped(options.stop) ? SrtReadResult::Stopped : SrtReadResult::Undecodable;
    }
    if (stopped(options.stop))
        return SrtReadResult::Stopped;
    SrtOddCues counted;
    cues =
        ParseSrtText(text, path.toLower().contains(QLatin1String("voicetotext.txt")), &counted, options.stop);
    if (stopped(options.stop)) {
        cues.clear();
        return SrtReadResult::Stopped;
    }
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
    const QList<QStringView> lines = splitLines(text);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const SrtTimeLine t = ReadSrtTimeLine(lines.at(i));
        if (t.arrow >= 0 && t.Valid() && t.end >= t.start) {
            endTime = t.end;
            return true;
        }
    }
    return false;
}
