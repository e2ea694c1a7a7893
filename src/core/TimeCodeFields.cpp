/*
 * Holds the rules of a time edit made of hour, minute, second and optional hundredth fields.
 * compose and split convert between the field texts and one number, which counts milliseconds with
 * hundredths and whole seconds without, so both calls need the same flag. The remaining functions
 * treat a single field while it is edited; an empty optional from them means there is no
 * replacement text.
 */
#include "core/TimeCodeFields.h"

qint64 TimeCodeFields::limit(TimeField field) {
    switch (field) {
    case TimeField::Hour:
        // Zero stands for no upper limit; capped and capOnChange both test for it.
        return 0;
    case TimeField::Minute:
    case TimeField::Second:
        return 60;
    case TimeField::Hundredth:
        return 100;
    }
    return 0;
}

std::optional<qint64> TimeCodeFields::parse(const QString& text) {
    const QString t = text.trimmed();
    // Eighteen digits fit in 64 bits whatever they are, so toLongLong cannot overflow.
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return t.toLongLong();
}

QString TimeCodeFields::twoDigits(qint64 value) {
    const QString s = QString::number(value);
    return value >= 0 && value < 10 ? QStringLiteral("0") + s : s;
}

qint64 TimeCodeFields::capped(TimeField field, qint64 value) {
    const qint64 lim = limit(field);
    return lim > 0 && value >= lim ? lim - 1 : value;
}

qint64 TimeCodeFields::compose(const QStringList& texts, bool withHundredths) {
    const int needed = withHundredths ? 4 : 3;
    if (texts.size() < needed)
        return 0;
    qint64 fields[4] = {0, 0, 0, 0};
    for (int i = 0; i < needed; ++i) {
        const auto v = parse(texts.at(i));
        // One unreadable field makes the whole time 0. Fields are not capped here, so 90 seconds
        // count as 90.
        if (!v)
            return 0;
        fields[i] = *v;
    }
    qint64 value = fields[0] * 3600 + fields[1] * 60 + fields[2];
    // 01:02:03 and 45 hundredths give 3723 seconds, then 3723000 + 450 = 3723450.
    if (withHundredths)
        value = value * 1000 + fields[3] * 10;
    return value;
}

QStringList TimeCodeFields::split(qint64 nTime, bool withHundredths) {
    // A negative time has no text form; the edit shows zero for it.
    if (nTime < 0)
        nTime = 0;
    qint64 hundredths = 0;
    if (withHundredths) {
        // Milliseconds below a hundredth are dropped: 3723459 also gives 45.
        hundredths = (nTime % 1000) / 10;
        nTime /= 1000;
    }
    QStringList texts{twoDigits(nTime / 3600), twoDigits((nTime % 3600) / 60), twoDigits(nTime % 60)};
    if (withHundredths)
        texts << twoDigits(hundredths);
    return texts;
}

std::optional<QString> TimeCodeFields::capOnChange(TimeField field, const QString& text) {
    const auto v = parse(text);
    const qint64 lim = limit(field);
    if (!v || lim == 0 || *v < lim)
        return std::nullopt;
    // Typing 75 into minutes gives "59".
    return QString::number(lim - 1);
}

std::optional<QString> TimeCodeFields::normalizeOnExit(TimeField field, const QString& text) {
    const auto v = parse(text);
    if (!v)
        return std::nullopt;
    return twoDigits(capped(field, *v));
}

std::optional<QString> TimeCodeFields::stepUp(TimeField field, const QString& text) {
    // An empty field counts as 00 and steps to "01"; stepDown gives nothing for it.
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("00") : text;
    const auto v = parse(t);
    if (!v)
        return std::nullopt;
    // At 59 the cap holds the field at 59, with no carry into the next one.
    return twoDigits(capped(field, *v + 1));
}

std::optional<QString> TimeCodeFields::stepDown(TimeField field, const QString& text) {
    const auto v = parse(text);
    if (!v)
        return std::nullopt;
    // Stops at 0 without borrowing. The cap applies after the step, so 75 minutes goes to 74 and
    // then "59".
    return twoDigits(capped(field, *v > 0 ? *v - 1 : 0));
}
