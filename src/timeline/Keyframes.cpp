/*
 * Keeps keyframes in order of time and turns them into placements. insertKeyFrame sets up the
 * order, without two keyframes at one time, that the other list functions rely on. Keyframes hold
 * values relative to a base rectangle and angle: BuildKeyFrameArray makes them absolute, and
 * interpolateKeyFrames passes that array to the engine's reader for angle and rectangle while it
 * works out scale and offsets itself. IsDrawFrameArrow and GetArrowPT decide on and shape the
 * arrow between two marks.
 */
#include "timeline/Keyframes.h"

#include <cmath>

#include "timeline/EngineReaders.h"
#include "timeline/TimeScale.h"

namespace tl {

// Scales about the centre, which stays put: a side from 0 to 100 at factor 1.5 becomes -25 to 125.
SLIDE_RECT scaleSlideRect(const SLIDE_RECT& rc, double factor) {
    const double w = (double(rc.Right) - rc.Left) * factor;
    const double h = (double(rc.Bottom) - rc.Top) * factor;
    const double cx = rc.Left + (double(rc.Right) - rc.Left) / 2;
    const double cy = rc.Top + (double(rc.Bottom) - rc.Top) / 2;
    const double l = cx - w / 2;
    const double t = cy - h / 2;
    return {float(l), float(t), float(l + w), float(t + h)};
}

SLIDE_RECT offsetSlideRect(const SLIDE_RECT& rc, double dx, double dy) {
    return {float(rc.Left + dx), float(rc.Top + dy), float(rc.Right + dx), float(rc.Bottom + dy)};
}

// Returns the index of the new keyframe, or -1 for null data or a time already taken; the list is
// then unchanged and the data passed in is freed.
int insertKeyFrame(TKeyFrameList& list, std::unique_ptr<KEYFRAME_DATA> data) {
    if (!data)
        return -1;
    const int64_t t = data->FrameParam.TDateTime;
    int at = list.size();
    for (int i = 0; i < list.size(); ++i) {
        const int64_t ti = list[i]->FrameParam.TDateTime;
        if (ti == t)
            return -1;
        if (t < ti) {
            at = i;
            break;
        }
    }
    list.insert(at, std::move(data));
    return at;
}

namespace {
struct Point {
    int64_t time;
    double angle;
    SLIDE_RECT rect;
    double scale; // 1/10000
    double left;
    double top;
};

Point fromKeyFrame(const KEYFRAME_DATA& k, const SLIDE_RECT& base, int baseAngle) {
    // Scaled first, then moved, so the offset is not multiplied by the scale.
    SLIDE_RECT r =
        offsetSlideRect(scaleSlideRect(base, k.KeyFrameScale / 10000.0), k.fKeyFrameLeft, k.fKeyFrameTop);
    return {k.FrameParam.TDateTime,
            double(k.FrameParam.angle) + baseAngle,
            r,
            double(k.KeyFrameScale),
            k.fKeyFrameLeft,
            k.fKeyFrameTop};
}

double lerp(double a, double b, double f) {
    return a + (b - a) * f;
}
} // namespace

// Angles add to the base and transparency multiplies it: 0.5 on an item at 0.8 gives 0.4. An empty
// list gives an empty array, not two base frames.
std::vector<TKeyFrameParam> BuildKeyFrameArray(const TKeyFrameList& list, const SLIDE_RECT& base, int nAngle,
                                               double fTransparency, int64_t duration) {
    std::vector<TKeyFrameParam> out;
    const int n = list.size();
    if (n == 0)
        return out;
    // Looking at the first and last entry is enough because the list is sorted. An end without a
    // keyframe of its own gets the base values, so the array spans the whole duration.
    const bool hasStart = list[0]->FrameParam.TDateTime == 0;
    const bool hasEnd = list[n - 1]->FrameParam.TDateTime == duration;
    const TKeyFrameParam baseFrame{0, base, float(nAngle), float(fTransparency)};
    if (!hasStart)
        out.push_back(baseFrame);
    for (const KEYFRAME_DATA* k : list) {
        TKeyFrameParam f = k->FrameParam;
        f.angle = float(nAngle + double(k->FrameParam.angle));
        f.alpha = float(double(k->FrameParam.alpha) * fTransparency);
        f.rtShow = offsetSlideRect(scaleSlideRect(base, k->KeyFrameScale / 10000.0), k->fKeyFrameLeft,
                                   k->fKeyFrameTop);
        out.push_back(f);
    }
    if (!hasEnd) {
        TKeyFrameParam end = baseFrame;
        end.TDateTime = duration;
        out.push_back(end);
    }
    return out;
}

KeyFramePlacement interpolateKeyFrames(const TKeyFrameList& list, int64_t r, int64_t duration,
                                       const SLIDE_RECT& base, int baseAngle) {
    KeyFramePlacement out;
    out.angle = baseAngle;
    out.rect = base;
    // Without keyframes, or at a time outside the item, the base placement is the answer.
    if (list.isEmpty() || r < 0 || r > duration)
        return out;
    if (const auto& pose = engineReaders().keyFramePose) {
        // Alpha is not read from the pose, so the transparency passed is a plain 1.0. Without a
        // reader, angle and rectangle stay at the base.
        const KeyFramePose p = pose(BuildKeyFrameArray(list, base, baseAngle, 1.0, duration), r);
        out.angle = int(roundEven(p.angle));
        out.rect = p.rect;
    }
    // Scale and offsets of the tab's values, by the same neighbours.
    const Point start{0, double(baseAngle), base, 10000, 0, 0};
    const Point end{duration, double(baseAngle), base, 10000, 0, 0};
    int before = -1;
    for (int i = list.size() - 1; i >= 0; --i) {
        const KEYFRAME_DATA& k = *list[i];
        if (k.FrameParam.TDateTime == r) {
            out.scale = k.KeyFrameScale / 10000.0;
            out.left = k.KeyFrameScale * k.fKeyFrameLeft / 10000.0;
            out.top = k.KeyFrameScale * k.fKeyFrameTop / 10000.0;
            return out;
        }
        if (before < 0 && k.FrameParam.TDateTime < r)
            before = i;
    }
    // The base values stand in at 0 and at the duration when r lies before the first or after the
    // last keyframe. With one keyframe at 2 s of scale 20000, r at 1 s lies halfway between 10000
    // and 20000, which gives 1.5.
    const Point a = before < 0 ? start : fromKeyFrame(*list[before], base, baseAngle);
    const Point b = before < 0                       ? fromKeyFrame(*list[0], base, baseAngle)
                    : before == int(list.size()) - 1 ? end
                                                     : fromKeyFrame(*list[before + 1], base, baseAngle);
    const double f = b.time > a.time ? double(r - a.time) / double(b.time - a.time) : 0.0;
    out.scale = lerp(a.scale, b.scale, f) / 10000.0;
    out.left = lerp(a.left, b.left, f);
    out.top = lerp(a.top, b.top, f);
    return out;
}

// Both comparisons are strict, so a jump from a keyframe goes on to its neighbour instead of
// staying; -1 means there is none on that side.
int findJumpKeyFrame(const TKeyFrameList& list, int64_t r, bool previous) {
    if (previous) {
        for (int i = list.size() - 1; i >= 0; --i)
            if (list[i]->FrameParam.TDateTime < r)
                return i;
        return -1;
    }
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->FrameParam.TDateTime > r)
            return i;
    return -1;
}

bool IsDrawFrameArrow(const KEYFRAME_DATA* a, const KEYFRAME_DATA* b) {
    if (!a || !b)
        return false;
    const SLIDE_RECT& ra = a->FrameParam.rtShow;
    const SLIDE_RECT& rb = b->FrameParam.rtShow;
    // Time is left out on purpose of the comparison: two keyframes with equal values show no
    // movement, so no arrow joins them.
    return a->FrameParam.angle != b->FrameParam.angle || a->FrameParam.alpha != b->FrameParam.alpha ||
           a->KeyFrameScale != b->KeyFrameScale || a->fKeyFrameLeft != b->fKeyFrameLeft ||
           a->fKeyFrameTop != b->fKeyFrameTop || ra.Left != rb.Left || ra.Top != rb.Top ||
           ra.Right != rb.Right || ra.Bottom != rb.Bottom;
}

QVector<QPointF> GetArrowPT(QPointF o, QPointF t) {
    // Points from the tip t back to the start o, so the barbs turned from it lie behind the tip.
    // Coinciding points have no direction and give no arrow.
    const QPointF d = o - t;
    const double len = std::hypot(d.x(), d.y());
    if (len == 0)
        return {};
    const double ux = d.x() / len, uy = d.y() / len;
    const double angle = 0.5235987666666667;
    auto barb = [&](double a) {
        const double c = std::cos(a), s = std::sin(a);
        return QPointF(t.x() + (ux * c - uy * s) * 15, t.y() + (ux * s + uy * c) * 15);
    };
    // For o at 0,0 and t at 100,0 the barbs lie near x 87 at y -7.5 and 7.5, and the shaft meets
    // the head at y -2.5 and 2.5.
    const QPointF b1 = barb(angle), b2 = barb(-angle);
    // The shaft points divide the segment between the barbs into thirds.
    const QPointF s1 = b1 + (b2 - b1) / 3.0;
    const QPointF s2 = b1 + (b2 - b1) * 2.0 / 3.0;
    // The order runs once around the outline, from the pointed tail along one side to the tip and
    // back along the other; another order would make the polygon cross itself.
    return {o, s1, b1, t, b2, s2};
}

} // namespace tl
