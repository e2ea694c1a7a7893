#pragma once
// Keyframes of a timeline item: the records, their time order and the linear
// interpolation of the picture's placement between them.
#include "core/UIStructAndFunction.h"

#include "timeline/OwnedList.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QVector>
#include <cstdint>
#include <vector>

namespace tl {
// A keyframe's placement: its time from the item's start (µs), the picture's rectangle, its angle
// in degrees and its opacity (0..1). The engine bridge hands it on as the engine's own record.
struct TKeyFrameParam {
    int64_t TDateTime = 0;
    SLIDE_RECT rtShow{0, 0, 0, 0};
    float angle = 0;
    float alpha = 1;
};
} // namespace tl

struct KEYFRAME_DATA {
    QRect KeyFrameRectData;        // its mark on the item, written by every drawing pass
    int32_t KeyFrameScale = 10000; // 10000 = 100 %
    int32_t KeyFrameToLeft = 0;    // x of the mark on the item
    double fKeyFrameLeft = 0;      // offsets of the picture, fractions of the player
    double fKeyFrameTop = 0;
    LongBool bIsHaveArrow = 0;
    int64_t TStartDateTime = 0;
    tl::TKeyFrameParam FrameParam;
};
using PKEYFRAME_DATA = KEYFRAME_DATA*;
using PKEYFRAME_OTHER_DATA = KEYFRAME_DATA*;
// The item owns its keyframes; the list hands out plain pointers.
using TKeyFrameList = tl::OwnedList<KEYFRAME_DATA>;

namespace tl {

// Scales a rectangle about its centre / moves it.
SLIDE_RECT scaleSlideRect(const SLIDE_RECT& rc, double factor);
SLIDE_RECT offsetSlideRect(const SLIDE_RECT& rc, double dx, double dy);

// Puts a keyframe into the list by time. A keyframe at the time of an existing one is
// not added; the list keeps the existing one and the new record is freed. Returns the
// index it went to, or -1.
int insertKeyFrame(TKeyFrameList& list, std::unique_ptr<KEYFRAME_DATA> data);

// The keyframe array of an item as the engine takes it (what GetListToInterface sends): every keyframe with
// the clip's rotation added to its angle, its alpha times the clip's opacity and its rectangle the base
// rectangle scaled about its centre and moved by its offsets; a frame at 0 and one at the item's duration
// with the base values are added when no keyframe lies there. Empty without keyframes.
std::vector<TKeyFrameParam> BuildKeyFrameArray(const TKeyFrameList& list, const SLIDE_RECT& base, int nAngle,
                                               double fTransparency, int64_t duration);

// The picture's placement at a time relative to the item's start.
struct KeyFramePlacement {
    int angle = 0;
    SLIDE_RECT rect = {0, 0, 0, 0};
    double scale = 1;
    double left = 0;
    double top = 0;
};
// base: the item's rectangle and angle without keyframes. Outside the item the base
// placement holds. Rectangle and angle come from the engine's own interpolation of the
// array above (tl::engineReaders().keyFramePose), so the overlay shows what the engine draws;
// without the engine the base placement holds there too.
KeyFramePlacement interpolateKeyFrames(const TKeyFrameList& list, int64_t relTime, int64_t duration,
                                       const SLIDE_RECT& baseRect, int baseAngle);

// The keyframe to jump to from a time (µs from the item's start): the last one earlier
// (previous) or the first one later (next); -1 when none lies that way.
int findJumpKeyFrame(const TKeyFrameList& list, int64_t relTime, bool previous);

// Keyframes whose placement differs get an arrow between their marks.
bool IsDrawFrameArrow(const KEYFRAME_DATA* pFrameParam, const KEYFRAME_DATA* pNextFrameParam);

// The six points of the arrow from o to t (empty when they coincide).
QVector<QPointF> GetArrowPT(QPointF o, QPointF t);

} // namespace tl
