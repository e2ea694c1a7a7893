#pragma once
// The arithmetic of filmstrips and waveforms: which frames of a clip's strip are drawn for
// the visible part of the timeline, at which source times, and which stretch of an audio
// item's sound its waveform covers. Plain functions, so the worker and the tests share them.
// Also the small picture and file-name helpers of the timeline (freeze-frame files, the
// order of a clip's zoom items, the drag picture of a transition tile).
#include "timeline/ImageVideo.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

namespace tl {

// What the strip of one clip needs to know about the clip and the view (pixels, µs).
struct StripInput {
    int itemWidth = 0;        // the item's width on the timeline
    int itemHeight = 0;       // the strip's height (the item's height)
    int itemLeftInView = 0;   // the item's left edge in the visible area
    int64_t visibleStart = 0; // v: first visible pixel inside the item (may be negative)
    int clientWidth = 0;      // width of the visible area
    int originWidth = 0;      // the clip's display size
    int originHeight = 0;
    int64_t cutStart = 0;
    int64_t cutEnd = 0;
    int64_t duration = 0;   // timeline length of the item
    bool animation = false; // kind 10: a frame time of 0 shows the frame at 1 s
};

struct StripPlan {
    int frameWidth = 0; // w
    int frameCount = 0; // frames over the whole item
    int first = 0;      // i0
    int last = 0;       // i1
    int stripWidth = 0; // width of the picture that holds frames first..last
    double timePerPixel = 0;
    int64_t previewLeft() const { return int64_t(frameWidth) * first; }
};

// Nothing when the item has no width, height or frame size (no division by zero).
std::optional<StripPlan> planStrip(const StripInput& in);
// Source time of frame j. Times past the cut end wrap by the cut span, so slowed clips
// repeat their cut instead of asking past it; the result always lies in the cut.
int64_t stripFrameTime(const StripInput& in, const StripPlan& plan, int j);

// The waveform of an audio item covers the visible part with 30 px on each side.
struct WaveInput {
    int itemWidth = 0;
    int64_t visibleStart = 0;
    int clientWidth = 0;
    int64_t cutStart = 0;
    int64_t cutEnd = 0;
};
struct WavePlan {
    int left = 0;  // a: first pixel inside the item
    int width = 0; // W: one level per pixel
    double timePerPixel = 0;
    int64_t startTime = 0; // source time of pixel a
    int64_t timePerPoint() const;
};
std::optional<WavePlan> planWave(const WaveInput& in);
// One vertical line per level, height × level / 125 (scaled up by a volume above 1).
QImage BuildWaveBitmap(const TArrWavePoint& points, int width, int height, double volume, bool muted);

// The freeze-frame picture of a source file: <config>/FreezeFrame/<key>_<suffix>.jpg, the key
// FileNameKey of the exact path (core/FileNameKey.h); the
// folder is made when missing. configDir empty: the program's configuration folder.
QString GetFreezeFramePath(const QString& path, const QString& suffix, const QString& configDir = {});
// The freeze frame's name: "HH:MM:SS.cc" of the source position without "." and ":".
QString FreezeFrameName(int64_t cutUs);
// Sorts a clip's zoom items by start, stable.
void SortScaleListByTime(TOwnedImageVideoList& list);
// The drag picture of a transition tile: #405697, the picture fitted and centred, a yellow frame.
QImage MakeTransitionDragBitmap(const QString& file, int width, int height);

} // namespace tl
