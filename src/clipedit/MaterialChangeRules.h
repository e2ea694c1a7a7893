#pragma once
// Rules of the material change window without widgets: which source picture the still shows, how
// long the zoom preview lasts, the keep-aspect ratio.
#include "core/UIStructAndFunction.h"

#include <cstdint>

class TImageVideo;

namespace ce {

// The window's three modes.
enum class MaterialChangeMode { Crop = 0, Scale = 1, Mosaic = 2 };

// The length of a zoom: the same for the window's preview and the stored zoom item.
constexpr int64_t kZoomLength = 4000000;

// The source time (µs, in the item's forward file) the clip shows at offset µs from its start on
// the timeline: speed and reverse play included (the cut of a reversed clip is stored in its
// reversed copy), inside the cut; an animation wraps around.
int64_t SourceTimeAt(const TImageVideo& item, int64_t offset);

// The zoom's start (from the clip's start) and length for the play-head at seek: kZoomLength,
// shorter near the clip's end; false when the play-head is not inside the clip.
bool ZoomSpanAt(const TImageVideo& item, int64_t seek, int64_t& start, int64_t& length);

// The play bar's thumb dragged by dx pixels: its new left, kept so that its centre stays over the
// bar (barLeft .. barLeft + barWidth, in the thumb's parent).
int DraggedThumbLeft(int thumbLeft, int dx, int barLeft, int barWidth, int thumbWidth);
// The preview time a fill of fillWidth pixels of the bar stands for (0 for an empty bar).
int64_t PlayBarTime(int fillWidth, int barWidth, int64_t total);

// The ratio the crop rectangle keeps: the item's display width / height, -1 without a size.
float KeepAspectRatioOf(const TImageVideo& item);

// A crop rectangle (fractions of the displayed source picture of width × height pixels) cut to
// the ratio exactly: the longer side shrinks about the rectangle's centre, so the result stays
// inside the rectangle and the picture. The rectangle the window shows is whole pixels of a panel
// about a third of the source's size; kept as it is, a 16:9 crop comes out 1.7763 or 1.7769 and
// the export shows the difference as dark columns or rows. Unchanged for a free ratio (<= 0), an
// unknown size or an empty rectangle.
SLIDE_RECT CropWithRatio(const SLIDE_RECT& rect, double width, double height, double ratio);

} // namespace ce
