#pragma once
// File and disk sizes and their texts. Sizes are 64-bit throughout.
#include <QString>
#include <cstdint>

// Size in bytes of the file (0 for a folder); 0 when nothing is found.
int64_t GetFileSize64(const QString& path);
// "1023B", "1KB", "1.5MB": KiB and MiB rounded to one decimal, no blank before the unit.
QString FormatFileSizeText(const QString& path);
// "1.25 GB", else "5 MB", "3.5 KB" or "100 B": the first unit whose text does not begin with "0".
QString FormatByteSize(int64_t bytes);
// Megabytes of a stream: min(rate, 1000000) kbit/s x seconds / 8388.608.
float EstimateVideoSizeMB(int32_t rateKbps, int32_t seconds);
float EstimateAudioSizeMB(int32_t rateKbps, int32_t seconds);
// Bytes free to this user on the volume holding the path (or its nearest existing parent).
int64_t GetDiskFreeBytes(const QString& path);
