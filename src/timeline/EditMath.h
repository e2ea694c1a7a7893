#pragma once
// The arithmetic of mouse editing, free of items and widgets: snapping to edges, the
// times of a trim within the source and its neighbours, the swap rule of the main row
// and gap fitting on free rows. Positions are pixels or µs as each function says.
#include <QVector>
#include <cstdint>
#include <optional>

namespace tl {

// Pixels an item edge snaps within; the play-head knob uses its own smaller distance.
inline constexpr int kItemSnapDistance = 8;
inline constexpr int kKnobSnapDistance = 4;
// The shortest item a trim leaves, µs.
inline constexpr int64_t kShortestItem = 100000;

// An item as snapping sees it (pixels).
struct SnapItem {
    int64_t left = 0;
    int64_t right = 0;
    QVector<int64_t> keyMarks; // x of its keyframe marks
};
struct SnapResult {
    int64_t pos = 0;         // the snapped left edge
    bool closeToLeft = true; // false when the right edge snapped
    bool snapped = false;
};
// Snaps a control's left edge nPos (width w, 0 for a bare position) within distance D.
// The first rule that matches wins: the play head; then the other items of the control's
// own row (right edge, left edge, then the control's right edge against them); then the
// items of every other row in row order, and their keyframe marks.
SnapResult snapPosition(int64_t nPos, int64_t w, int64_t D, std::optional<int64_t> playHead,
                        const QVector<SnapItem>& ownRow, const QVector<QVector<SnapItem>>& otherRows);

// One trim of an item, in µs.
struct TrimInput {
    bool leftEdge = false;
    int64_t start = 0, end = 0;       // on the timeline
    int64_t startCut = 0, endCut = 0; // inside the source
    int64_t total = 0;                // source length
    double speed = 1;                 // fSpeed; not above 0 counts as 1
    bool hasSource = false;           // a source with a length: a left trim moves the cut's start
    bool uncapped = false;            // the source's length does not limit the trim (rows over the video)
    bool keepStart = false;           // main row: the clip keeps its start
    int64_t newEdge = 0;              // where the dragged edge is taken to
    int64_t minStart = 0;             // the previous neighbour's end (0 without)
    int64_t maxEnd = INT64_MAX;       // the next neighbour's start
    double fps = 0;                   // the moved edge lands on this frame grid (0: anywhere)
};
struct TrimResult {
    int64_t start = 0, end = 0, startCut = 0, endCut = 0;
};
TrimResult trimTimes(const TrimInput& in);

// Main row: where a clip dragged by dx pixels goes in the list. widths are the clips'
// pixel widths in list order; a clip swaps with its neighbour once it has travelled more
// than half the neighbour's width (repeatedly, each swap needing a new half-width).
int swapTarget(const QVector<int64_t>& widths, int index, int64_t dx);

// Free rows: the start nearest to wanted (µs) at which an item of length len fits between
// the spans (sorted or not) without overlapping any; never before 0. With rightOnly the
// first free start at or after wanted. nullopt only when len is not positive.
struct Span {
    int64_t start = 0;
    int64_t end = 0;
};
std::optional<int64_t> fitIntoGap(const QVector<Span>& spans, int64_t wanted, int64_t len,
                                  bool rightOnly = false);
// Whether [start, start + len) overlaps no span (touching is fine).
bool isFree(const QVector<Span>& spans, int64_t start, int64_t len);
// A filter or video effect changes the video under it, so it ends with that video (videoEnd:
// the end of the last clip) and never makes the project longer: its length from start, at most
// len; 0 when no video lies at start.
int64_t effectLengthUnderVideo(int64_t start, int64_t len, int64_t videoEnd);

// A transition trimmed by either edge keeps its middle on its cut: the width (pixels) that the
// pointer's travel dx gives from the width at the press, between 2 and maxWidth, and the left
// edge of that width on the cut at x (an odd width leans right).
int64_t transTrimWidth(int64_t pressWidth, int64_t dx, bool leftEdge, int64_t maxWidth);
inline int64_t transLeft(int64_t cut, int64_t width) {
    return cut - width / 2;
}

} // namespace tl
