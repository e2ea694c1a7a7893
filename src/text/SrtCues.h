#pragma once
// Reading the cues of a subtitle file.
#include <QString>
#include <cstdint>

// The end (µs) of the last valid cue: lines are scanned from the last for "-->", both sides
// read as "HH:MM:SS,mmm" (start >= 0, end >= start). False (and 0) when there is none or the
// file is missing.
bool GetSrtLastEndTime(const QString& path, int64_t& endTime);

// One SRT time "HH:MM:SS,mmm" (a '.' is accepted for the comma) in µs; -1 when it is no time.
int64_t ParseSrtTime(const QString& text);
