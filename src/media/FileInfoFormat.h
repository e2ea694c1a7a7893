#pragma once
// The texts of the file information dialog, from the engine's light media information or from
// a stored record. A value the engine does not supply reads "---".
#include "core/UIStructAndFunction.h"

#include <QString>
#include <cstdint>

namespace md {

struct FileInfoTexts {
    QString name, location, length, size;
    QString vcode, frameSize, frameRate, vbitRate;
    QString acode, channels, abitRate;
};

// What the engine answered for a file (rdVEGetMediaInfoLite).
struct FileInfoProbe {
    int32_t result = 0;   // 1 when the engine read the file
    int64_t duration = 0; // µs
    QString videoCodec, audioCodec;
    int32_t width = 0, height = 0;
    int32_t videoBitRate = 0; // bit/s
    double frameRate = 0;
    double aspect = 0;
    int32_t channels = 0;
    int32_t audioBitRate = 0; // bit/s
};

// Asks the engine (zeroed blocks, UTF-8 path).
FileInfoProbe ProbeFileInfo(const QString& path);
// The dialog's texts for a media file. Bit rates read "%.2f Kbps"; the aspect is appended only
// when it is a positive number.
FileInfoTexts FileInfoFromProbe(const QString& path, int64_t fileSize, const FileInfoProbe& probe);
// The texts of a stored record (subtitle tiles): name, location, length and size only.
FileInfoTexts FileInfoFromRecord(const TAddVideoInfo& info, int64_t fileSize);

} // namespace md
