/*
 * Turns the keyframe tab's control values into keyframe data and back, and keeps an item's
 * keyframes ordered by time. A new keyframe starts from fixed defaults, takes the one value of its
 * source control through WriteKeyFrameValue, and AddKeyFrame then files it by time. Positions are
 * stored as fractions of the player, so the same player size is needed to read them back as
 * pixels.
 */
#include "clipedit/KeyFrameRules.h"

#include <cmath>
#include <cstdlib>

namespace ce {

// Opacity arrives as transparency: 25 is stored as alpha 0.75. A player without width or height
// leaves the old offset in place instead of dividing by zero.
void WriteKeyFrameValue(KEYFRAME_DATA& k, KeyFrameSource source, double value, QSize player) {
    switch (source) {
    case KeyFrameSource::Opacity:
        k.FrameParam.alpha = float((100 - value) / 100.0);
        break;
    case KeyFrameSource::Scale:
        k.KeyFrameScale = int32_t(std::lround(value));
        break;
    case KeyFrameSource::Rotation:
        k.FrameParam.angle = float(value);
        break;
    case KeyFrameSource::PosX:
        if (player.width() > 0)
            k.fKeyFrameLeft = value / player.width();
        break;
    case KeyFrameSource::PosY:
        if (player.height() > 0)
            k.fKeyFrameTop = value / player.height();
        break;
    case KeyFrameSource::None:
        break;
    }
}

std::unique_ptr<KEYFRAME_DATA> NewKeyFrame(int64_t t, double speed, const SLIDE_RECT& base,
                                           KeyFrameSource source, int value, QSize player) {
    auto k = std::make_unique<KEYFRAME_DATA>();
    k->FrameParam.TDateTime = t;
    // A speed of zero or less counts as 1. At speed 1.5, t = 2000000 gives 3000000.
    k->TStartDateTime = std::llround((speed > 0 ? speed : 1.0) * double(t));
    k->FrameParam.angle = 0;
    k->FrameParam.alpha = 1;
    k->KeyFrameScale = 10000;
    WriteKeyFrameValue(*k, source, value, player);
    k->FrameParam.rtShow = base;
    k->bIsHaveArrow = 0;
    return k;
}

int AddKeyFrame(std::vector<KEYFRAME_DATA>& list, const KEYFRAME_DATA& data) {
    const int64_t t = data.FrameParam.TDateTime;
    size_t at = 0;
    // Stops at the first later keyframe, which keeps the time order: with times 0, 10 and 20, a
    // new 15 goes in at index 2.
    for (; at < list.size() && list[at].FrameParam.TDateTime <= t; ++at)
        if (list[at].FrameParam.TDateTime == t) {
            // One keyframe per time: the new values go into the one already there, whose mark
            // on the timeline stays where it is drawn.
            const QRect mark = list[at].KeyFrameRectData;
            const int32_t toLeft = list[at].KeyFrameToLeft;
            list[at] = data;
            list[at].KeyFrameRectData = mark;
            list[at].KeyFrameToLeft = toLeft;
            return int(at);
        }
    list.insert(list.begin() + ptrdiff_t(at), data);
    return int(at);
}

KeyFrameSelection SelectKeyFrameByTime(const TKeyFrameList& list, int64_t t) {
    KeyFrameSelection s;
    // The latest keyframe in reach wins, not the nearest: with keyframes at 0 and 700000, t =
    // 310000 selects the second.
    for (int i = list.size() - 1; i >= 0; --i) {
        const int64_t time = list[i]->FrameParam.TDateTime;
        if (std::llabs(t - time) < kKeyFrameSelectDistance) {
            s.index = i;
            s.left = s.right = false;
            if (list.size() > 1) {
                s.left = i > 0;
                s.right = i < list.size() - 1;
            }
            return s;
        }
        if (time > t) {
            s.right = true;
        } else {
            // The list is in time order, so an earlier keyframe ends the scan; the later ones have
            // already set right.
            s.left = true;
            break;
        }
    }
    return s;
}

KeyFrameTabValues KeyFrameTabValuesOf(const KEYFRAME_DATA* k, QSize player) {
    KeyFrameTabValues v;
    if (!k)
        return v;
    v.scale = k->KeyFrameScale;
    // Rounded before subtracting, so that a float alpha just off 0.75 still reads 25.
    v.transparency = 100 - int(std::lround(double(k->FrameParam.alpha) * 100));
    v.rotation = int(std::lround(k->FrameParam.angle));
    v.x = std::round(player.width() * k->fKeyFrameLeft);
    v.y = std::round(player.height() * k->fKeyFrameTop);
    return v;
}

bool SameKeyFrames(const std::vector<KEYFRAME_DATA>& a, const std::vector<KEYFRAME_DATA>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const KEYFRAME_DATA &x = a[i], &y = b[i];
        const SLIDE_RECT &rx = x.FrameParam.rtShow, &ry = y.FrameParam.rtShow;
        if (x.FrameParam.TDateTime != y.FrameParam.TDateTime || x.FrameParam.angle != y.FrameParam.angle ||
            x.FrameParam.alpha != y.FrameParam.alpha || x.KeyFrameScale != y.KeyFrameScale ||
            x.fKeyFrameLeft != y.fKeyFrameLeft || x.fKeyFrameTop != y.fKeyFrameTop ||
            x.TStartDateTime != y.TStartDateTime || rx.Left != ry.Left || rx.Top != ry.Top ||
            rx.Right != ry.Right || rx.Bottom != ry.Bottom)
            return false;
    }
    return true;
}

} // namespace ce
