#pragma once
// Time texts. Hours have at least two digits and are not capped at 99.
#include <QString>
#include <cstdint>

// "HH:MM:SS.cc" (hundredths); "00:00:00.00" for 0 or less. Player and timeline labels.
QString FormatTimeMsHMSCenti(int64_t ms);
// "HH:MM:SS.d" (tenths); "00:00:00.0" for 0 or less. Recording time.
QString FormatTimeMsHMSTenth(int64_t ms);
// "HH:MM:SS.mmm"; "00:00:00.000" for 0 or less. Subtitle file times.
QString FormatTimeMsHMSMilli(int64_t ms);
// "HH:MM:SS.mmm" of a time in µs; a negative time shows as 0.
QString FormatTimeUsHMSMilli(int64_t us);
// "HH:MM:SS"; "00:00:00" for 0 or less.
QString FormatTimeSecHMS(int32_t seconds);

// Milliseconds of a trimmed "0", "HH:MM:SS", "HH:MM:SS.d" or "HH:MM:SS.mmm" (the
// character before the fraction is not looked at, so ',' works as well as '.').
// Any other length gives -1. A field that is not made of digits is a conversion
// error: -1 with *ok set to false (ok is true otherwise).
int64_t ParseTimeText(const QString& text, bool* ok = nullptr);
