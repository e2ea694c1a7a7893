#pragma once
// A JSON number read into a C++ number type. A file may hold any number ("1e19", "-1e400"
// becomes -inf in some parsers, 1e39 for a float): converting such a value with a plain cast is
// undefined behaviour, so every reader of our files goes through ReadJsonNumber, which clamps
// to the type's range and says so. The caller decides whether a clamped value is kept or the
// file refused (NumberRangeReason gives the text for that). The text-window library, which lies
// below core, keeps its own copy of these rules (platform/textctrl/TextStyleFile.cpp).
#include <QJsonValue>
#include <QString>
#include <cstdint>

namespace jsonnum {

enum class Fit {
    NotANumber, // the value is no JSON number: out is left as it was
    InRange,    // out holds the value (integers exactly, fractions cut toward zero)
    Clamped,    // the value lies beyond the type: out holds the nearest end of its range
};

// Reads v into out, for each number type our files hold.
Fit ReadJsonNumber(const QJsonValue& v, int32_t& out);
Fit ReadJsonNumber(const QJsonValue& v, int64_t& out);
Fit ReadJsonNumber(const QJsonValue& v, float& out);
Fit ReadJsonNumber(const QJsonValue& v, double& out);

// "\"TotalTime\" = 1e+19 is out of range": the reason a reader gives for a clamped number.
QString NumberRangeReason(const QString& key, const QJsonValue& v);

} // namespace jsonnum
