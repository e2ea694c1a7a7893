/*
 * Turns times into clock texts and reads such texts back into milliseconds. The formatters split a
 * time into whole seconds and a remainder and hand both to one shared helper; digits finer than
 * the text shows are cut off, not rounded. The parser goes by fixed character positions, so it
 * reads hours of exactly two digits.
 */
#include "core/TimeText.h"

#include <cstdio>

namespace {

// "HH:MM:SS" of whole seconds, followed by the given fraction text.
QString hms(int64_t seconds, const char* fractionFormat = nullptr, int fraction = 0) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                          int(seconds / 60 % 60), int(seconds % 60));
    if (fractionFormat)
        std::snprintf(buf + n, sizeof buf - size_t(n), fractionFormat, fraction);
    return QString::fromLatin1(buf);
}

// Digits only, as a number; false for anything else.
bool digitsValue(const QString& text, qsizetype from, qsizetype count, int64_t* value) {
    int64_t v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *value = v;
    return true;
}

} // namespace

QString FormatTimeMsHMSCenti(int64_t ms) {
    if (ms <= 0)
        return QStringLiteral("00:00:00.00");
    // 3725678 ms gives 3725 s and 678 / 10 = 67, shown as "01:02:05.67".
    return hms(ms / 1000, ".%02d", int(ms % 1000 / 10));
}

QString FormatTimeMsHMSTenth(int64_t ms) {
    if (ms <= 0)
        return QStringLiteral("00:00:00.0");
    return hms(ms / 1000, ".%d", int(ms % 1000 / 100));
}

QString FormatTimeMsHMSMilli(int64_t ms) {
    if (ms <= 0)
        return QStringLiteral("00:00:00.000");
    return hms(ms / 1000, ".%03d", int(ms % 1000));
}

QString FormatTimeUsHMSMilli(int64_t us) {
    if (us <= 0)
        return QStringLiteral("00:00:00.000");
    return hms(us / 1000000, ".%03d", int(us % 1000000 / 1000));
}

QString FormatTimeSecHMS(int32_t seconds) {
    if (seconds <= 0)
        return QStringLiteral("00:00:00");
    return hms(seconds);
}

int64_t ParseTimeText(const QString& text, bool* ok) {
    if (ok)
        *ok = true;
    const QString t = text.trimmed();
    if (t == QLatin1String("0"))
        return 0;
    const qsizetype len = t.size();
    if (len != 8 && len != 10 && len != 12)
        return -1;
    int64_t h = 0, m = 0, s = 0, fraction = 0;
    // The separators at positions 2 and 5 are not looked at, and minutes and seconds are not held
    // below 60: "00:75:00" gives 4500000.
    bool good = digitsValue(t, 0, 2, &h) && digitsValue(t, 3, 2, &m) && digitsValue(t, 6, 2, &s);
    if (good && len == 10) {
        good = digitsValue(t, 9, 1, &fraction);
        // A single digit counts tenths: "00:01:02.5" gives 62 * 1000 + 500 = 62500.
        fraction *= 100;
    } else if (good && len == 12) {
        good = digitsValue(t, 9, 3, &fraction);
    }
    if (!good) {
        if (ok)
            *ok = false;
        return -1;
    }
    return (h * 3600 + m * 60 + s) * 1000 + fraction;
}
