#include "core/JsonNumber.h"

#include <QVariant>
#include <cmath>
#include <limits>

namespace jsonnum {

namespace {

// 2^63 as a double: the first value past int64_t's top (INT64_MAX itself is not a double).
constexpr double kTwoTo63 = 9223372036854775808.0;

Fit readInt64(const QJsonValue& v, int64_t& out) {
    if (!v.isDouble())
        return Fit::NotANumber;
    // An integer written in the file that fits 64 bits is held as one: taken exactly, also
    // beyond 2^53 where a double would round it.
    if (const QVariant exact = v.toVariant(); exact.typeId() == QMetaType::LongLong) {
        out = exact.toLongLong();
        return Fit::InRange;
    }
    const double d = v.toDouble();
    if (std::isnan(d))
        return Fit::NotANumber;
    if (d >= kTwoTo63) {
        out = std::numeric_limits<int64_t>::max();
        return Fit::Clamped;
    }
    if (d < -kTwoTo63) {
        out = std::numeric_limits<int64_t>::min();
        return Fit::Clamped;
    }
    out = int64_t(d); // within range the cast is defined (fractions go toward zero)
    return Fit::InRange;
}

} // namespace

Fit ReadJsonNumber(const QJsonValue& v, int64_t& out) {
    return readInt64(v, out);
}

Fit ReadJsonNumber(const QJsonValue& v, int32_t& out) {
    int64_t wide = 0;
    const Fit fit = readInt64(v, wide);
    if (fit == Fit::NotANumber)
        return fit;
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    out = int32_t(wide < lo ? lo : wide > hi ? hi : wide);
    return fit == Fit::Clamped || wide < lo || wide > hi ? Fit::Clamped : Fit::InRange;
}

Fit ReadJsonNumber(const QJsonValue& v, double& out) {
    if (!v.isDouble() || std::isnan(v.toDouble()))
        return Fit::NotANumber;
    out = v.toDouble();
    if (std::isinf(out)) {
        out = out > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
        return Fit::Clamped;
    }
    return Fit::InRange;
}

Fit ReadJsonNumber(const QJsonValue& v, float& out) {
    double d = 0;
    const Fit fit = ReadJsonNumber(v, d);
    if (fit == Fit::NotANumber)
        return fit;
    constexpr double hi = std::numeric_limits<float>::max();
    if (d > hi || d < -hi) {
        out = d > 0 ? float(hi) : float(-hi);
        return Fit::Clamped;
    }
    out = float(d);
    return fit;
}

QString NumberRangeReason(const QString& key, const QJsonValue& v) {
    return QStringLiteral("\"%1\" = %2 is out of range").arg(key, QString::number(v.toDouble(), 'g', 17));
}

} // namespace jsonnum
