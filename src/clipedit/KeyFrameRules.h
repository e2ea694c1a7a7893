#pragma once
// The keyframe tab's rules without widgets: a new keyframe at the play-head with the one value
// of the control that caused it, adding into the item's list, selecting by time, and the tab's
// values of a keyframe.
#include "clipedit/SliderMembers.h"
#include "timeline/Keyframes.h"

#include <QSize>
#include <memory>
#include <vector>

namespace ce {

// Keyframes within this distance (µs) of a time are selected by it.
inline constexpr int64_t kKeyFrameSelectDistance = 400000;

// A keyframe at t (µs from the item's start): angle 0, alpha 1, scale 10000, the base rectangle,
// TStartDateTime = round(speed × t). With a source member the keyframe carries its one value:
// opacity position → alpha (100 − p) / 100, scale → KeyFrameScale, rotation → angle, position X /
// Y (pixels) → offset over the player width / height.
enum class KeyFrameSource { None, Opacity, Rotation, Scale, PosX, PosY };
std::unique_ptr<KEYFRAME_DATA> NewKeyFrame(int64_t t, double speed, const SLIDE_RECT& base,
                                           KeyFrameSource source, int value, QSize player);

// Puts a keyframe into a copy of an item's keyframes (in time order) by time; one at the time of
// an existing keyframe replaces that one's values. Returns the keyframe's index.
int AddKeyFrame(std::vector<KEYFRAME_DATA>& list, const KEYFRAME_DATA& data);

// Selecting by time (SetKeyFrameBtnState): scanning from the last keyframe, the first one within
// 400 ms of t is selected; the jump buttons follow (previous: one lies before, next: one after).
struct KeyFrameSelection {
    int index = -1;
    bool left = false, right = false;
};
KeyFrameSelection SelectKeyFrameByTime(const TKeyFrameList& list, int64_t t);

// The tab's values of a keyframe (or the defaults for none).
struct KeyFrameTabValues {
    int transparency = 0; // 0 … 100
    int rotation = 0;     // degrees
    int scale = 10000;    // ten-thousandths
    double x = 0, y = 0;  // player pixels
};
KeyFrameTabValues KeyFrameTabValuesOf(const KEYFRAME_DATA* k, QSize player);

// Writes one tab value into a keyframe.
void WriteKeyFrameValue(KEYFRAME_DATA& k, KeyFrameSource source, double value, QSize player);

// Keyframes equal in what they show (the marks' drawing fields aside).
bool SameKeyFrames(const std::vector<KEYFRAME_DATA>& a, const std::vector<KEYFRAME_DATA>& b);

} // namespace ce
