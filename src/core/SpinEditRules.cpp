/*
 * Decides which typed texts count as whole numbers, and clamps or steps their values.
 * ParseSpinText is the one test for a number: ClassifySpinText and SpinStepValue both rely on it,
 * so typing and stepping accept the same texts.
 */
#include "core/SpinEditRules.h"

#include <limits>

SpinText ClassifySpinText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return SpinText::Partial;
    return ParseSpinText(t) ? SpinText::Number : SpinText::Refused;
}

std::optional<int> ParseSpinText(const QString& text) {
    const QString t = text.trimmed();
    const int start = t.startsWith(u'-') ? 1 : 0;
    // Eleven characters are just enough for "-2147483648"; the cap also keeps toLongLong from
    // overflowing before the range test.
    if (t.size() <= start || t.size() > 11)
        return std::nullopt;
    for (int i = start; i < t.size(); ++i) {
        if (t.at(i) < u'0' || t.at(i) > u'9')
            return std::nullopt;
    }
    const qint64 v = t.toLongLong();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

int ClampSpinValue(qint64 value, int minValue, int maxValue) {
    if (value > maxValue)
        value = maxValue;
    if (value < minValue)
        value = minValue;
    return static_cast<int>(value);
}

std::optional<int> SpinStepValue(const QString& text, int minValue, int maxValue, int mode) {
    if (mode != 1 && mode != 2)
        return std::nullopt;
    const auto v = ParseSpinText(text);
    if (!v)
        return std::nullopt;
    // Stepping in 64 bits lets 2147483647 + 1 reach the limit test instead of overflowing.
    const qint64 r = mode == 1 ? qint64(*v) + 1 : qint64(*v) - 1;
    if (mode == 1)
        return r > maxValue ? maxValue : (r < minValue ? minValue : int(r));
    return r < minValue ? minValue : (r > maxValue ? maxValue : int(r));
}
