#pragma once
// Writes 48 kHz mono 16-bit PCM sound files for the build-time generators (header-only: the
// generators are single-file programs).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gen {

inline constexpr int kWavRate = 48000;

// Samples in -1..1 (clipped); false when the file could not be written.
inline bool SaveWav(const std::vector<double>& samples, const QString& path) {
    QByteArray data;
    auto put32 = [&data](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data += char((v >> (8 * i)) & 0xff);
    };
    auto put16 = [&data](uint16_t v) {
        data += char(v & 0xff);
        data += char(v >> 8);
    };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    data += "RIFF";
    put32(36 + bytes);
    data += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(kWavRate);
    put32(kWavRate * 2);
    put16(2);
    put16(16);
    data += "data";
    put32(bytes);
    for (double v : samples)
        put16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace gen
