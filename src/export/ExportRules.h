#pragma once
// The rules of the export dialog and the progress window that need no window: names, paths,
// checks, estimates, the output frame geometry and the remaining time.
#include "core/UIStructAndFunction.h"
#include "timeline/TimelineGlobals.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace ex {

// The output is sound only: the format says so (bAudio), or its extension is one of the sound
// extensions (mp3, aac, m4a, wav, flac, ...), so every audio-only format is recognised.
bool IsAudioOutputExt(const TVideoParam& param);

// What the rows hold (the rows as the program keeps them; null means no rows).
// A music or recorded-audio row has an item, or a main or picture-in-video item has sound.
bool ProjectHasAudio(const QList<PTimeLineItem>* rows);
// No row other than music and recorded audio holds an item; false without rows.
bool HasOnlyAudioTracks(const QList<PTimeLineItem>* rows);
// A subtitle row holds an item (never for an export of parts).
bool HasSubtitleItems(const QList<PTimeLineItem>* rows, int32_t nExportType);

// The first material file of the rows that does not exist (CheckIsAllMaterialExists): main-row
// clips and their transitions, picture-in-video clips, filters, overlays and sound. Gives the row's
// name (its icon hint) and the path; false when every file exists.
bool FindMissingMaterial(const QList<PTimeLineItem>* rows, int32_t nAspectRatio, QString& trackName,
                         QString& path);

// Estimated bytes of an output `durationUs` long, from the chosen settings:
// - a video format: (video + audio) kbit/s x seconds / 8, and what the container adds;
// - "gif": frames (rate x seconds) x pixels x kGifBytesPerPixel, the pictures' palette compressed;
// - a sound format: PCM (rate x channels x 2 bytes a second) for "pcm_*" codecs, kFlacShareOfPcm of
//   it for FLAC, else the audio bit rate.
int64_t EstimateOutputBytes(const TVideoParam& param, int64_t durationUs);
// Bytes a pixel of a GIF frame takes: LZW codes of the frame's colours, dithered to one palette;
// a pixel that did not change is left transparent and costs next to nothing. Measured on this
// program's own GIF exports (320 x 180 at 12 fps and 640 x 360 at 10 fps, 3 to 6 s): camera-like
// footage (motion, fine detail, a little grain) 0.63 … 0.66, heavy grain 0.86 … 0.89, a still
// start followed by detail 0.39, a picture held still 0.011 (its first frame alone); a mandelbrot
// zoom through the same filters on FFmpeg's command line 0.52. The figure is that of moving
// footage, what a GIF is made of: those files lie within 0.6 … 1.4 of the estimate, and a still
// one is below it, never above.
inline constexpr double kGifBytesPerPixel = 0.65;
// FLAC's output against 16-bit PCM on music and speech.
inline constexpr double kFlacShareOfPcm = 0.6;
// Megabytes the free-space check asks for: (min(v, 1e6) + min(a, 1e6)) x seconds / 8388.608.
double EstimateOutputSize(int32_t nVideoRate, int32_t nAudioRate, int64_t seconds);

// The default names a title is replaced for.
struct DefaultNames {
    QString video = QStringLiteral("MyVideo");
    QString audio = QStringLiteral("MyAudio");
    QString subtitle = QStringLiteral("字幕"); // the interface language's ("Subtitles")
};
// The title the name field gets (GetDefaultSaveName): a title of the user's own is kept; a
// subtitle export gets "<subtitle name>_<yyyymmddhhnnss>"; otherwise the default name of the output kind with
// the first number n whose "<base>_<n>.<ext>" is free in the folder ("_1" when the folder does not
// exist).
QString DefaultSaveTitle(const QString& folder, const QString& currentTitle, const DefaultNames& names,
                         bool bSubtitle, bool bAudioOutput, const QString& ext, const QDateTime& now);

// Characters a file name may not hold.
bool HasIllegalNameChar(const QString& name);

// The output file: folder + name + "." + ext, or the first free "<name>_<n>.<ext>".
QString UniqueExportPath(const QString& folder, const QString& name, const QString& ext);

// The whole path stays within 255 characters and the file name within the 255 bytes a disk takes
// (a name of Chinese characters reaches them at 85): the name cut to what is left after the folder
// and the extension, never within a character. Empty when the folder leaves no room at all (the
// caller reports it rather than writing a file without a name).
QString FitNameToPathLimit(const QString& folder, const QString& name, const QString& ext);
bool NameTooLong(const QString& folder, const QString& name, const QString& ext);

// The engine frame and black borders of an output frame W x H for a project whose own frame
// has the ratio projectRatio (odd sides made even first).
struct FrameGeometry {
    int outW = 0, outH = 0; // the output frame (even)
    int w = 0, h = 0;       // the picture inside it (even)
    int left = 0, top = 0, right = 0, bottom = 0;
    bool hasBorders() const { return left || top || right || bottom; }
};
FrameGeometry ExportFrameGeometry(int W, int H, float projectRatio);

// Seconds left after k ticks at p percent: Round(k x (100 - p) / p); 0 for p <= 0.
int32_t RemainingSeconds(int64_t ticks, double percent);

// Text of a language section ("???" when missing).
QString LangText(const QString& section, const QString& key);
// The same, with a fallback when the language file has no such key.
QString LangText(const QString& section, const QString& key, const QString& fallback);

} // namespace ex
