#pragma once
// Writes synthesised sound as a small MP3 file (libavcodec's MP3 encoder): the starter music is
// a minute or more long, and a low bit rate keeps it to a few hundred kilobytes.
#include <QString>
#include <vector>

namespace gen {

// Mono samples in -1..1 at rate samples a second, written at bitRate bits a second; false when
// the file could not be written (or no MP3 encoder is there).
bool SaveMp3(const std::vector<double>& samples, int rate, int bitRate, const QString& path);

} // namespace gen
