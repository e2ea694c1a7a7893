/*
 * Drops the dots from a project's version text to get one integer, then compares that integer with
 * fixed limits to tell which upgrades a loaded project needs.
 */
#include "project/ProjectVersion.h"

namespace pj {

int32_t ProjectVersionNumber(const QString& text, bool present) {
    int64_t number = kDefaultProjectVersion;
    if (!present)
        return int32_t(number);
    QString digits = text;
    digits.remove('.');
    if (digits.isEmpty())
        return int32_t(number);
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (ok)
        number = value;
    // The first character alone read as a number: versions from 3 on carry one digit less.
    bool firstOk = false;
    const int first = digits.left(1).toInt(&firstOk);
    if (firstOk && first > 2)
        number *= 10;
    if (number > INT32_MAX || number < INT32_MIN)
        return kDefaultProjectVersion;
    return int32_t(number);
}

namespace {
int digitCount(int32_t v) {
    return QString::number(v).remove('-').size();
}
// The digit count picks the limit: 39100 and 391000 both fall below the effect limits, while a
// four-digit 1100 is below neither.
bool below(int32_t v, int32_t five, int32_t six) {
    const int d = digitCount(v);
    return (d == 5 && v < five) || (d == 6 && v < six);
}
} // namespace

bool NeedsEffectUpgrade(int32_t version) {
    return below(version, 41000, 410000);
}
bool NeedsStickerUpgrade(int32_t version) {
    return below(version, 42000, 420000);
}
bool NeedsRotationUpgrade(int32_t version) {
    return version < 21600;
}

} // namespace pj
