#pragma once
// Rules of the integer spin edit: what text it accepts, clamping and stepping.
#include <QString>
#include <optional>

// How the spin edit treats a text: a whole number, a state on the way to one
// (empty, or a lone "-"), or a text it refuses.
enum class SpinText { Number, Partial, Refused };

SpinText ClassifySpinText(const QString& text);

// The trimmed text as a 32-bit integer, or nothing when it is not one.
std::optional<int> ParseSpinText(const QString& text);

// The value kept within minValue..maxValue (the minimum wins when they cross).
int ClampSpinValue(qint64 value, int minValue, int maxValue);

// SpinEditStep on plain values: mode 1 adds 1, mode 2 subtracts 1, then the
// result is brought back into the limits. Nothing for other modes or texts
// that are not numbers.
std::optional<int> SpinStepValue(const QString& text, int minValue, int maxValue, int mode);
