#pragma once
// Classifying and measuring a media file through the engine's light information call.
#include "core/UIStructAndFunction.h"

#include <QImage>
#include <QString>
#include <cstdint>

// Length of a still picture (or very short media) on the timeline and in the media list.
constexpr int64_t PICTURE_TILE_LENGTH = 5000000;

struct TProbeResult {
    int64_t nTotalTime = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    LongBool bHasAudioTrack = 0;
    float fFrameRate = 0;
    int32_t nVideoRate = 0; // kbit/s
    double dbAspect = 0;
};

// True when the engine could read the file as a media of positive length; pictures other than
// an animated GIF answer false (their size is read separately). The outputs are filled as far
// as the engine answered.
bool ProbeMediaInfo(const QString& file, TProbeResult& result);

// True when a picture of width × height stays within the engine's limits (VE_MAX_PICTURE_PIXELS
// in all, VE_MAX_PICTURE_SIDE a side); an unknown size (0) passes.
bool PictureSizeAccepted(int64_t width, int64_t height);

// The media-list record of a file as an import makes it (without tile or cover). False when the
// file cannot be used: a subtitle without a valid cue, a file that neither probes nor has a
// picture size, or a picture beyond the limits (PictureSizeAccepted), which no decoder would
// take. refusal, when given, gets the reason the user is told (ImportRefusal.h,
// PictureTooLargeText); it is empty when the record was built.
bool BuildImportRecord(const QString& file, TAddVideoInfo& info, QString* refusal = nullptr);

// The failure list's reason for a picture of that size ([frmAddFileFailed] strPictureTooLarge).
QString PictureTooLargeText(int64_t width, int64_t height);

// One frame of a media file at time t (µs, a negative time reads as 0), scaled to w × h, as a
// 32-bit picture; null when the file cannot be opened, the size is not sane (each side 1 to
// 8192) or no frame comes back. Safe on any thread.
QImage GetMediaThumbnail(const QString& file, int width, int height, int64_t time);
