#include "timeline/EditMath.h"

#include "core/FrameSnap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tl {

SnapResult snapPosition(int64_t nPos, int64_t w, int64_t D, std::optional<int64_t> playHead,
                        const QVector<SnapItem>& ownRow, const QVector<QVector<SnapItem>>& otherRows) {
    auto near = [&](int64_t a, int64_t b) { return std::llabs(a - b) <= D; };
    auto hit = [](int64_t pos, bool left) { return SnapResult{pos, left, true}; };
    if (playHead) {
        if (near(nPos, *playHead))
            return hit(*playHead, true);
        if (near(nPos + w, *playHead))
            return hit(*playHead - w, false);
    }
    auto edges = [&](const SnapItem& it, bool withRight) -> std::optional<SnapResult> {
        if (near(nPos, it.right))
            return hit(it.right, true);
        if (near(nPos, it.left))
            return hit(it.left, true);
        if (withRight && near(nPos + w, it.right))
            return hit(it.right - w, false);
        if (withRight && near(nPos + w, it.left))
            return hit(it.left - w, false);
        return std::nullopt;
    };
    for (const SnapItem& it : ownRow)
        if (auto r = edges(it, true))
            return *r;
    for (const QVector<SnapItem>& row : otherRows)
        for (const SnapItem& it : row) {
            if (auto r = edges(it, w > 0))
                return *r;
            for (int64_t k : it.keyMarks)
                if (near(nPos, it.left + k))
                    return hit(it.left + k, true);
        }
    return SnapResult{nPos, true, false};
}

TrimResult trimTimes(const TrimInput& in) {
    const double s = in.speed > 0 ? in.speed : 1.0;
    auto scaled = [&](int64_t d) { return int64_t(std::llround(double(d) * s)); };
    auto unscaled = [&](int64_t t) { return int64_t(std::llround(double(t) / s)); };
    TrimResult r{in.start, in.end, in.startCut, in.endCut};
    const bool capped = in.hasSource && !in.uncapped;
    // The new length from where the edge was taken; off the main row the neighbour on
    // that side (or time 0) holds the edge.
    int64_t d = 0;
    if (in.leftEdge)
        d = in.end - (in.keepStart ? in.newEdge : std::max({in.newEdge, in.minStart, int64_t(0)}));
    else
        d = (in.keepStart ? in.newEdge : std::min(in.newEdge, in.maxEnd)) - in.start;
    d = std::max(d, kShortestItem);
    if (capped)
        d = std::min(d, in.leftEdge ? unscaled(in.endCut) : unscaled(in.total - in.startCut));
    // The shortest length never pushes an edge over a neighbour.
    if (!in.keepStart)
        d = in.leftEdge ? std::min(d, in.end - std::max<int64_t>(0, in.minStart))
                        : (in.maxEnd == INT64_MAX ? d : std::min(d, in.maxEnd - in.start));
    d = std::max<int64_t>(d, 1);
    if (in.fps > 0) {
        // The moved edge goes to the nearest frame of the project's grid, so the player, the
        // clips rippling after it and the export agree on it; one frame back towards the held
        // edge where the nearest would pass the source or a neighbour.
        const bool back = in.leftEdge && !in.keepStart; // the start moves, the end is held
        const int64_t held = back ? in.end : in.start;
        int64_t most = INT64_MAX;
        if (capped)
            most = in.leftEdge ? unscaled(in.endCut) : unscaled(in.total - in.startCut);
        if (!in.keepStart)
            most = std::min(most, back ? in.end - std::max<int64_t>(0, in.minStart)
                                       : (in.maxEnd == INT64_MAX ? most : in.maxEnd - in.start));
        const int64_t frame = std::llround(1e6 / in.fps);
        auto edgeAt = [&](int64_t len) { return back ? held - len : held + len; };
        auto snap = [&](int64_t t) { return SnapToFrame(t, in.fps, -1); };
        int64_t e = snap(edgeAt(d));
        auto lenOf = [&](int64_t edge) { return back ? held - edge : edge - held; };
        if (lenOf(e) > most)
            e = snap(edgeAt(lenOf(e) - frame));
        if (lenOf(e) < kShortestItem && lenOf(e) + frame <= most)
            e = snap(edgeAt(lenOf(e) + frame));
        if (lenOf(e) > 0 && lenOf(e) <= most && (!back || e >= 0))
            d = lenOf(e);
    }
    if (in.leftEdge) {
        if (in.hasSource) {
            r.startCut = in.endCut - scaled(d);
            if (r.startCut < 0) {
                r.startCut = 0;
                r.endCut = std::min(scaled(d), in.total);
            }
        } else {
            r.endCut = r.startCut + scaled(d);
        }
        r.start = in.keepStart ? in.start : std::max<int64_t>(0, in.end - d);
        r.end = r.start + d;
    } else {
        r.endCut = in.startCut + scaled(d);
        if (capped && r.endCut > in.total) {
            r.endCut = in.total;
            r.startCut = std::max<int64_t>(0, r.endCut - scaled(d));
        }
        r.end = r.start + d;
    }
    return r;
}

int swapTarget(const QVector<int64_t>& widths, int index, int64_t dx) {
    if (index < 0 || index >= widths.size() || widths.size() < 2)
        return index;
    // Each swap uses up the neighbour's width of travel: the drag's anchor moves to the
    // cursor after a swap, and the next swap needs half the next neighbour's width again.
    int at = index;
    int64_t left = dx;
    for (int k = index + 1; left > 0 && k < widths.size() && left > widths[k] / 2; ++k) {
        left -= widths[k];
        at = k;
    }
    for (int k = index - 1; left < 0 && k >= 0 && -left > widths[k] / 2; --k) {
        left += widths[k];
        at = k;
    }
    return at;
}

bool isFree(const QVector<Span>& spans, int64_t start, int64_t len) {
    const int64_t end = start + len;
    return std::none_of(spans.begin(), spans.end(),
                        [&](const Span& s) { return s.start < end && start < s.end; });
}

int64_t effectLengthUnderVideo(int64_t start, int64_t len, int64_t videoEnd) {
    return std::max<int64_t>(0, std::min(len, videoEnd - std::max<int64_t>(0, start)));
}

std::optional<int64_t> fitIntoGap(const QVector<Span>& spans, int64_t wanted, int64_t len, bool rightOnly) {
    if (len <= 0)
        return std::nullopt;
    wanted = std::max<int64_t>(0, wanted);
    if (isFree(spans, wanted, len))
        return wanted;
    QVector<Span> sorted = spans;
    std::sort(sorted.begin(), sorted.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    // The latest end among the spans up to each one: a place is free when no span starting before
    // its end reaches past its start (a long row would otherwise be read again for each candidate;
    // spans may overlap while items are being moved).
    QVector<int64_t> reach(sorted.size());
    for (int i = 0; i < sorted.size(); ++i)
        reach[i] = std::max(sorted[i].end, i ? reach[i - 1] : INT64_MIN);
    auto freeAt = [&](int64_t start) {
        const int64_t end = start + len;
        const auto after = std::lower_bound(sorted.begin(), sorted.end(), end,
                                            [](const Span& s, int64_t t) { return s.start < t; });
        const int before = int(after - sorted.begin()) - 1;
        return before < 0 || reach[before] <= start;
    };
    // Candidates are the ends of spans (to the right) and the starts minus len (to the left).
    std::optional<int64_t> right, left;
    for (const Span& s : sorted)
        if (s.end >= wanted && freeAt(s.end)) {
            right = s.end;
            break;
        }
    for (int i = sorted.size() - 1; i >= 0 && !rightOnly; --i) {
        const int64_t c = sorted[i].start - len;
        if (c >= 0 && c <= wanted && freeAt(c)) {
            left = c;
            break;
        }
    }
    if (right && left)
        return (*right - wanted) <= (wanted - *left) ? right : left;
    return right ? right : left;
}

int64_t transTrimWidth(int64_t pressWidth, int64_t dx, bool leftEdge, int64_t maxWidth) {
    const int64_t w = pressWidth + (leftEdge ? -dx : dx);
    return std::clamp<int64_t>(w, 2, std::max<int64_t>(2, maxWidth));
}

} // namespace tl
