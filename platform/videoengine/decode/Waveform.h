// The timeline's waveform: the loudest sample of each time bucket as a level from 0 to 125.
#pragma once

#include <cstdint>
#include <string>

namespace ve {

// Level of a peak amplitude (1.0 = full scale): 125 at 0 dBFS falling linearly to 0 at -60 dBFS.
float peakToLevel(float peak);

// Fills count levels for the buckets [start + i × timePerPoint, start + (i + 1) × timePerPoint) of
// the file's audio; buckets past the end of the audio get 0. Returns VE_RESULT_OK or VE_ERROR_*.
int computeAudioLevels(const std::string& path, int64_t start, int64_t timePerPoint, int count,
                       float* points);

} // namespace ve
