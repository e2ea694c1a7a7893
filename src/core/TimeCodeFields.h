#pragma once
// Rules of the time-code edit's number fields (hours, minutes, seconds,
// hundredths), kept free of widgets so they can be checked on their own.
#include <QString>
#include <QStringList>
#include <optional>

enum class TimeField { Hour, Minute, Second, Hundredth };

class TimeCodeFields {
public:
    // The first value a field refuses: 100 for hundredths, 60 for minutes and
    // seconds. Hours have no limit (0 here), so long times are kept as typed.
    static qint64 limit(TimeField field);

    // A field's trimmed text as a number; digits only, anything else is no number.
    static std::optional<qint64> parse(const QString& text);

    // Decimal text with a "0" in front below 10.
    static QString twoDigits(qint64 value);

    // The edit's value from the field texts (hours, minutes, seconds[, hundredths]):
    // seconds, or milliseconds with hundredths. 0 when any field is not a number.
    static qint64 compose(const QStringList& texts, bool withHundredths);

    // The field texts that show nTime (seconds, or milliseconds with hundredths).
    static QStringList split(qint64 nTime, bool withHundredths);

    // What a text change writes back: the capped text when the number reached
    // the limit, nothing otherwise (also for texts that are not numbers).
    static std::optional<QString> capOnChange(TimeField field, const QString& text);

    // What leaving a field writes back: the capped two-digit text, or nothing
    // when the text is not a number (the caller then restores the old text).
    static std::optional<QString> normalizeOnExit(TimeField field, const QString& text);

    // The up and down buttons: the new two-digit text, or nothing to do.
    // There is no carry into the next field.
    static std::optional<QString> stepUp(TimeField field, const QString& text);
    static std::optional<QString> stepDown(TimeField field, const QString& text);

private:
    static qint64 capped(TimeField field, qint64 value);
};
