/*
 * Turns plain sizes, positions and times into the layout, seek and overlay values that a video
 * preview needs, and keeps no state between calls. Picture rectangles are held as fractions of the
 * player; they become pixel frames with a margin for the handles, are dragged, snapped or turned
 * in pixels, and are then turned back into fractions. For a drag, a hit test picks the move code,
 * the drag routine builds a new rectangle from the pressed one, and snapping adjusts the result.
 * The timeline half maps between track pixels, timeline time and engine time, and finds
 * neighbouring cut points. The volume routines follow the same pattern in the vertical direction,
 * with the thumb's centre as the reference point.
 */
#include "player/PlayerGeometry.h"

#include "core/DpiScale.h"
#include "core/NumberUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace vp {

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundInt(double x) {
    return static_cast<int>(RoundHalfToEven(x));
}
int awayInt(double x) {
    return static_cast<int>(RoundHalfAwayFromZero(x));
}
// The limit is inclusive: an edge 8 px away snaps, one 9 px away does not.
bool near(int d) {
    return std::abs(d) <= kSnap;
}
// Half-open on the right and bottom, so two areas that touch do not both claim the shared pixel
// column or row.
bool inSquare(int x, int y, int l, int t, int w, int h) {
    return l <= x && x < l + w && t <= y && y < t + h;
}

} // namespace

// ------------------------------------------------------------------ player rectangle

float PlayerFrameRatio(int nAspectRatio, QSize customFrame) {
    // customFrame matters for -1 alone; an unknown aspect number falls back to 16:9 just as 0
    // does.
    switch (nAspectRatio) {
    case 1:
        return 9.0f / 16.0f;
    case 2:
        return 4.0f / 3.0f;
    case 3:
        return 1.0f;
    case 4:
        return 3.0f / 4.0f;
    case 5:
        return 6.0f / 7.0f;
    case -1:
        if (customFrame.width() > 0 && customFrame.height() > 0)
            return float(customFrame.width()) / float(customFrame.height());
        return 16.0f / 9.0f;
    default:
        return 16.0f / 9.0f;
    }
}

PlayerSize PlayerSizeForAspect(int nAspectRatio, QSize customFrame, int W, int H,
                               const QString& originalCaption) {
    PlayerSize s;
    int hFull = 0, wFull = 0;
    // A negative area is treated as empty, so the result cannot have a negative side.
    W = std::max(W, 0);
    H = std::max(H, 0);
    // Both candidates are worked out up front: hFull is the height when the full width is used,
    // wFull the width when the full height is used. The fixed aspects truncate in integer
    // arithmetic, while a custom frame rounds, so equal ratios may differ by a pixel.
    switch (nAspectRatio) {
    case 1:
        s.label = QStringLiteral("9:16"), hFull = W * 16 / 9, wFull = H * 9 / 16;
        break;
    case 2:
        s.label = QStringLiteral("4:3"), hFull = W * 3 / 4, wFull = H * 4 / 3;
        break;
    case 3:
        s.label = QStringLiteral("1:1"), hFull = W, wFull = H;
        break;
    case 4:
        s.label = QStringLiteral("3:4"), hFull = W * 4 / 3, wFull = H * 3 / 4;
        break;
    case 5:
        s.label = QStringLiteral("6:7"), hFull = W * 7 / 6, wFull = H * 6 / 7;
        break;
    case -1:
        if (customFrame.width() > 0 && customFrame.height() > 0) {
            const float r = float(customFrame.width()) / float(customFrame.height());
            s.label = originalCaption;
            hFull = roundInt(W / r);
            wFull = roundInt(H * r);
        } else {
            // Shown 16:9; the project keeps its custom aspect.
            const float r = 1.7777778f;
            s.label = QStringLiteral("16:9");
            hFull = roundInt(W / r);
            wFull = roundInt(H * r);
        }
        break;
    default:
        s.label = QStringLiteral("16:9"), hFull = W * 9 / 16, wFull = H * 16 / 9;
        break;
    }
    // Full width is tried first, and full height replaces it when the picture would be too tall.
    // For 16:9 in 1000 × 500, hFull is 562, which exceeds 500, so the player becomes 888 × 500.
    s.width = W;
    s.height = hFull;
    if (s.height > H) {
        s.height = H;
        s.width = wFull;
    }
    return s;
}

QPoint PlayerPosition(int ctrlWidth, int H, QSize player, bool fullScreen) {
    return QPoint((ctrlWidth - player.width()) / 2, (H - player.height()) / 2 + (fullScreen ? 1 : 0));
}

// ------------------------------------------------------------------ progress bar and times

int ProgressFill(int64_t pos, int64_t len, int trackWidth) {
    if (len <= 0 || trackWidth <= 0)
        return 0;
    // The inner clamp runs before the rounding so that a position far outside the length still
    // fits an int; the outer one then sets the real limits. Position 30 of 100 on a 250 px track
    // fills 75 px.
    const double fill = double(pos) * double(trackWidth) / double(len);
    return std::clamp(roundInt(std::clamp(fill, -1.0, double(trackWidth) + 1.0)), 0, trackWidth);
}

bool PressOnTrack(QPoint p, const QRect& track) {
    // The right limit is left + width, one past QRect::right(), so a press at the very end of the
    // track still reaches the total time.
    return track.left() <= p.x() && p.x() <= track.left() + track.width() && track.top() - 20 <= p.y() &&
           p.y() <= track.top() + track.height() + 2;
}

int64_t SeekTimeForTrackX(int x, int trackWidth, int64_t total, bool wasPlaying, double speed) {
    if (trackWidth <= 0 || total <= 0)
        return 0;
    x = std::clamp(x, 0, trackWidth);
    // Position 50 on a 200 px track of 10,000,000 µs gives 2,500,000. If playback was running at
    // factor 2, the engine time returned is 1,250,000; otherwise the result stays in timeline
    // time.
    int64_t t = RoundHalfToEven(double(x) / double(trackWidth) * double(total));
    if (wasPlaying)
        t = ToEngineTime(t, speed);
    return t;
}

int DragThumbLeft(int x, int mouseDownX, int thumbLeft, int trackLeft, int trackWidth, int thumbWidth) {
    // The thumb moves by the mouse's distance from the press point, so it does not jump to centre
    // itself under the cursor.
    const int wanted = x + thumbLeft - mouseDownX;
    // With a track at 100, 200 px wide, and a 20 px thumb, the left edge may run from 90 to 290. A
    // negative track width counts as 0, which keeps lo <= hi as std::clamp requires.
    const int lo = trackLeft - thumbWidth / 2;
    const int hi = trackLeft + std::max(trackWidth, 0) - thumbWidth / 2;
    return std::clamp(wanted, lo, hi);
}

int64_t ToEngineTime(int64_t t, double speed) {
    // Written as !(speed > 0) so that NaN is caught along with zero and negatives. Factor 1
    // returns early, which keeps the integer exact instead of passing it through a double.
    if (!(speed > 0) || speed == 1.0)
        return t;
    return RoundHalfToEven(double(t) / speed);
}

int64_t ToTimelineTime(int64_t t, double speed) {
    if (!(speed > 0) || speed == 1.0)
        return t;
    return RoundHalfToEven(double(t) * speed);
}

int64_t StepTime(int64_t t, int nType, int64_t step, int64_t total, const int64_t* lo, const int64_t* hi) {
    // Any nType other than 0 steps back.
    t = nType == 0 ? t + step : t - step;
    t = std::clamp<int64_t>(t, 0, std::max<int64_t>(total, 0));
    // Applied after the total, so the item's span has the last word. A reversed span is ignored
    // because std::clamp needs ordered limits.
    if (lo && hi && *lo <= *hi)
        t = std::clamp(t, *lo, *hi);
    return t;
}

int64_t SearchPreEditPos(const RowSpans& rows, int64_t seek) {
    int64_t result = 0;
    // Relies on the spans of a row being in time order and not overlapping: once an item starts at
    // or ends at or after seek, the rest of that row is skipped. With spans 0–5 and 8–12, seek 10
    // gives 8 and seek 8 gives 5.
    for (const QList<Span>& row : rows)
        for (const Span& s : row) {
            if (s.start >= seek)
                break;
            result = std::max(result, s.start);
            if (s.end >= seek)
                break;
            result = std::max(result, s.end);
        }
    return result;
}

int64_t SearchNextEditPos(const RowSpans& rows, int64_t seek, int64_t total) {
    int64_t result = total;
    // The first edge after seek settles a row, because its spans are in time order; items that end
    // at or before seek are passed over. With spans 0–5 and 8–12, seek 5 gives 8, seek 8 gives 12
    // and seek 12 gives total.
    for (const QList<Span>& row : rows)
        for (const Span& s : row) {
            if (s.start > seek) {
                result = std::min(result, s.start);
                break;
            }
            if (s.end > seek) {
                result = std::min(result, s.end);
                break;
            }
        }
    return std::min(result, total);
}

// ------------------------------------------------------------------ overlay frame

void RotatePointAboutCenter(int nAngle, QPoint& pt, float x, float y, float cx, float cy) {
    // With y growing downward, the point (10, 0) turned by 90 about (0, 0) lands on (0, 10): from
    // right of the centre to below it.
    const float theta = float(nAngle) * std::numbers::pi_v<float> / 180.0f;
    const float s = std::sin(theta), c = std::cos(theta);
    pt.setX(roundInt(cx + (x - cx) * c - (y - cy) * s));
    pt.setY(roundInt(cy + (x - cx) * s + (y - cy) * c));
}

QSizeF GetRotatedRectSize(float nAngle, float w, float h) {
    const float theta = nAngle * std::numbers::pi_v<float> / 180.0f;
    const float s = std::sin(theta), c = std::cos(theta);
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    // Turns the four corners about the origin and takes the spread of their coordinates. The first
    // corner seeds the extremes. A 100 × 50 rectangle turned by 90 degrees gives about 50 × 100.
    for (const auto& [px, py] :
         {std::pair{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}}) {
        const float x = px * c - py * s, y = px * s + py * c;
        if (first) {
            minX = maxX = x, minY = maxY = y, first = false;
            continue;
        }
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    return QSizeF(maxX - minX, maxY - minY);
}

SLIDE_RECT GetPosWithAngle(const SLIDE_RECT& rc, int nAngle, int W, int H) {
    if (W <= 0 || H <= 0)
        return rc;
    // The turn is done in pixels because a fraction of W and a fraction of H are different
    // lengths. A rectangle 0.25..0.75 both ways in a 200 × 100 player is 100 × 50 px; turned by 90
    // it becomes 0.375..0.625 across and 0..1 down.
    const float w = (rc.Right - rc.Left) * W, h = (rc.Bottom - rc.Top) * H;
    const float cx = (rc.Left + (rc.Right - rc.Left) / 2) * W, cy = (rc.Top + (rc.Bottom - rc.Top) / 2) * H;
    const QSizeF box = GetRotatedRectSize(float(nAngle), w, h);
    const float bw = float(box.width()), bh = float(box.height());
    return SLIDE_RECT{(cx - bw / 2) / W, (cy - bh / 2) / H, (cx + bw / 2) / W, (cy + bh / 2) / H};
}

QRect FrameFromSlide(const SLIDE_RECT& rc, int PW, int PH) {
    // The origin moves out by kEdge and the size grows by kHandle, twice kEdge, so the margin is
    // equal on both sides. In a 640 px overlay, 0.25..0.75 gives x 156 and width 328.
    const int left = awayInt(double(rc.Left) * PW) - kEdge;
    const int top = awayInt(double(rc.Top) * PH) - kEdge;
    // A Right or Bottom of 0 stands for the full overlay size, so an all-zero rectangle in 640 ×
    // 360 gives a 648 × 368 frame at (-4, -4).
    const int width = rc.Right == 0 ? PW + kHandle : awayInt(double(rc.Right - rc.Left) * PW) + kHandle;
    const int height = rc.Bottom == 0 ? PH + kHandle : awayInt(double(rc.Bottom - rc.Top) * PH) + kHandle;
    return QRect(left, top, std::max(width, 0), std::max(height, 0));
}

SLIDE_RECT SlideFromFrame(const QRect& frame, int PW, int PH) {
    if (PW <= 0 || PH <= 0)
        return SLIDE_RECT{0, 0, 0, 0};
    // Undoes the margin added by FrameFromSlide: x 156 and width 328 in a 640 px overlay read back
    // as 0.25 and 0.75.
    SLIDE_RECT r{float(frame.x() + kEdge) / PW, float(frame.y() + kEdge) / PH,
                 float(frame.x() + frame.width() - kEdge) / PW,
                 float(frame.y() + frame.height() - kEdge) / PH};
    // These corrections act from the inside. An edge that lies beyond the overlay keeps its value,
    // so a picture pushed partly out of view stays there.
    if (r.Left > 0 && r.Left < 0.005f)
        r.Left = 0;
    if (r.Top > 0 && r.Top < 0.005f)
        r.Top = 0;
    if (r.Right > 0.99f && r.Right < 1)
        r.Right = 1;
    if (r.Bottom > 0.99f && r.Bottom < 1)
        r.Bottom = 1;
    return r;
}

SLIDE_RECT StraightSlideOfTurnedFrame(const QRect& frame, int widthNoAngle, int heightNoAngle, int PW,
                                      int PH) {
    if (PW <= 0 || PH <= 0)
        return SLIDE_RECT{0, 0, 0, 0};
    // The halves are integer divisions, as in TurnedCorners, so both routines agree on the centre
    // of a frame with an odd size. No edge is pulled to 0 or 1 here.
    const double cx = frame.x() + frame.width() / 2, cy = frame.y() + frame.height() / 2;
    const double hw = widthNoAngle / 2.0, hh = heightNoAngle / 2.0;
    return SLIDE_RECT{float((cx - hw) / PW), float((cy - hh) / PH), float((cx + hw) / PW),
                      float((cy + hh) / PH)};
}

QList<QPoint> TurnedCorners(const QRect& frame, int nAngle, int widthNoAngle, int heightNoAngle) {
    const float cx = frame.x() + frame.width() / 2, cy = frame.y() + frame.height() / 2;
    const int hw = widthNoAngle / 2, hh = heightNoAngle / 2;
    QList<QPoint> out;
    for (const auto& [x, y] :
         {std::pair{cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx - hw, cy + hh}, {cx + hw, cy + hh}}) {
        QPoint p;
        RotatePointAboutCenter(nAngle, p, x, y, cx, cy);
        // The corners are turned in overlay coordinates and then made relative to the frame's own
        // origin, which is what its painting uses.
        p -= frame.topLeft();
        if (p.x() < kEdge)
            p.setX(kEdge);
        out.append(p);
    }
    return out;
}

int HitTestHandles(int x, int y, int w, int h, bool canChangeSize) {
    // With resizing off, the answer is a move even for a point outside the frame.
    if (!canChangeSize)
        return HT_CLIENT;
    if (w <= 0 || h <= 0)
        return HT_NOWHERE;
    const int p = kHandle;
    const struct {
        int l, t, code;
    } squares[] = {
        {0, 0, HT_TOPLEFT},        {w / 2 - p / 2, 0, HT_TOP},    {w / 2 - p / 2, h - p, HT_BOTTOM},
        {w - p, 0, HT_TOPRIGHT},   {0, h / 2 - p / 2, HT_LEFT},   {w - p, h / 2 - p / 2, HT_RIGHT},
        {0, h - p, HT_BOTTOMLEFT}, {w - p, h - p, HT_BOTTOMRIGHT}};
    // The squares overlap on a small frame, and the first match in the table wins: on an 8 × 8
    // frame every inside point is the top left handle. On a 100 × 60 frame the top handle covers x
    // 46..53 and y 0..7.
    for (const auto& s : squares)
        if (inSquare(x, y, s.l, s.t, p, p))
            return s.code;
    return inSquare(x, y, 0, 0, w, h) ? HT_CLIENT : HT_NOWHERE;
}

int HitTestEdges(int x, int y, int w, int h, bool canChangeSize) {
    if (!canChangeSize)
        return HT_CLIENT;
    if (w <= 0 || h <= 0)
        return HT_NOWHERE;
    const int p = kHandle;
    // The order decides the corners: the top band takes both upper ones, the right band the lower
    // right and the left band the lower left, which leaves the bottom band the stretch between.
    // The four band codes are the ones ResizeRotated accepts.
    if (inSquare(x, y, 0, 0, w, p))
        return HT_TOP;
    if (inSquare(x, y, w - p, 0, p, h))
        return HT_RIGHT;
    if (inSquare(x, y, 0, 0, p, h))
        return HT_LEFT;
    if (inSquare(x, y, 0, h - p, w, p))
        return HT_BOTTOM;
    return inSquare(x, y, 0, 0, w, h) ? HT_CLIENT : HT_NOWHERE;
}

int CursorForMoveType(int code, bool turned) {
    // Tested before turned, so a turned frame still shows the move cursor in its middle.
    if (code == HT_CLIENT)
        return Qt::SizeAllCursor;
    if (turned || code == HT_NOWHERE)
        return Qt::ArrowCursor;
    switch (code) {
    case HT_TOPLEFT:
    case HT_BOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HT_TOPRIGHT:
    case HT_BOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    case HT_TOP:
    case HT_BOTTOM:
        return Qt::SizeVerCursor;
    case HT_LEFT:
    case HT_RIGHT:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool DragRect(int code, const TRect& pressed, int dx, int dy, int PW, int PH, float ratio, TRect& out) {
    const int p = kHandle;
    // Everything is derived from the pressed rectangle and the total mouse distance, so rounding
    // errors do not add up over a long drag.
    const int L0 = pressed.Left, T0 = pressed.Top, R0 = pressed.Right, B0 = pressed.Bottom;
    int L = L0, T = T0, R = R0, B = B0;
    // Zero and any negative ratio also mean free.
    const bool locked = ratio != -1.0f && ratio > 0;
    const double r = locked ? ratio : 1.0;
    // The ratio belongs to the picture, not the frame, so the handle margin comes off before
    // scaling and goes back on afterwards. At 16:9, a frame 168 wide has a picture of 160 × 90 and
    // so a height of 98.
    auto heightFor = [&](int width) { return roundInt((width - p) / r) + p; };
    auto widthFor = [&](int height) { return roundInt((height - p) * r) + p; };
    switch (code) {
    case HT_CLIENT: {
        const int W = R0 - L0, H = B0 - T0;
        // A frame dragged past a side is put back with 4 px still overlapping the overlay: at 108
        // wide, a left of -120 becomes -104.
        L = L0 + dx;
        if (L < -W)
            L = -W + kEdge;
        else if (L >= PW)
            L = PW - kEdge;
        T = T0 + dy;
        if (T < -H)
            T = -H + kEdge;
        else if (T >= PH)
            T = PH - kEdge;
        // The far edges shift by the distance really moved after the limits, which keeps the size
        // unchanged.
        R = R0 + L - L0;
        B = B0 + T - T0;
        break;
    }
    case HT_LEFT:
    case HT_RIGHT:
        // The dragged edge stops 8 px short of the opposite one, so the frame cannot turn inside
        // out.
        if (code == HT_LEFT)
            L = std::min(L0 + dx, R0 - p);
        else
            R = std::max(R0 + dx, L0 + p);
        if (locked) {
            // The width leads, and the new height is spread evenly about the pressed frame's
            // vertical middle.
            const int h = heightFor(R - L);
            T = T0 + (B0 - T0 - h) / 2;
            B = T + h;
        }
        break;
    case HT_TOP:
    case HT_BOTTOM:
        if (code == HT_TOP)
            T = std::min(T0 + dy, B0 - p);
        else
            B = std::max(B0 + dy, T0 + p);
        if (locked) {
            const int w = widthFor(B - T);
            L = L0 + (R0 - L0 - w) / 2;
            R = L + w;
        }
        break;
    case HT_TOPLEFT:
    case HT_TOPRIGHT:
        if (code == HT_TOPLEFT)
            L = std::min(L0 + dx, R0 - p);
        else
            R = std::max(R0 + dx, L0 + p);
        T = std::min(T0 + dy, B0 - p);
        if (locked) {
            // With a ratio the width decides and the top taken from dy is replaced; the bottom
            // edge stays put.
            T = B0 - heightFor(R - L);
            if (T < 0) { // held inside the overlay at its top, the ratio kept
                // The height now leads and the width follows. At ratio 1, a frame (100, 20, 208,
                // 128) dragged left by 50 at its top left wants a top of -30; it gets top 0, width
                // 128 and left 80. The min keeps 8 px of height when the bottom edge is itself
                // close to or above the overlay's top.
                T = std::min(0, B0 - p);
                const int w = widthFor(B0 - T);
                if (code == HT_TOPLEFT)
                    L = R0 - w;
                else
                    R = L0 + w;
            }
        }
        break;
    case HT_BOTTOMLEFT:
    case HT_BOTTOMRIGHT:
        if (code == HT_BOTTOMLEFT)
            L = std::min(L0 + dx, R0 - p);
        else
            R = std::max(R0 + dx, L0 + p);
        B = std::max(B0 + dy, T0 + p);
        if (locked) {
            B = T0 + heightFor(R - L);
            if (B > PH) { // held inside the overlay at its bottom, the ratio kept
                // Mirrors the top corners: the top edge is fixed, the height is cut at PH, and the
                // max keeps 8 px when the frame starts near or below the overlay's bottom.
                B = std::max(PH, T0 + p);
                const int w = widthFor(B - T0);
                if (code == HT_BOTTOMLEFT)
                    L = R0 - w;
                else
                    R = L0 + w;
            }
        }
        break;
    default:
        // out is left untouched, so the caller must check the result before using it.
        return false;
    }
    out = TRect{L, T, R, B};
    return true;
}

// Snaps in two passes, across and then down. In either pass the first rule that matches wins: near
// edge, centre, far edge, then an edge on the centre line. A move shifts the rectangle at its
// size; a resize moves one edge and derives the other dimension from the entry ratio.
TRect CheckIsAlignment(const TRect& rect, int nMoveType, int PW, int PH, int shrink) {
    TRect c{rect.Left + shrink, rect.Top + shrink, rect.Right - shrink, rect.Bottom - shrink};
    const int entryW = c.Right - c.Left, entryH = c.Bottom - c.Top;
    // The inner rectangle's width ÷ height; none for an empty one (no ratio is then kept).
    const double k = entryW > 0 && entryH > 0 ? double(entryW) / entryH : 0.0;
    const bool moving = nMoveType == HT_CLIENT;
    const int cw2 = PW / 2, ch2 = PH / 2;

    // Across.
    bool edgeRuleX = false; // a rule other than the centre rule applied
    // Holds the exact height asked for by resizeHeight. The height really set can be a pixel less,
    // since the change is halved: from 88 to 91, d is 1 and the rectangle becomes 90.
    int hFromX = 0;
    auto resizeHeight = [&] {
        if (k <= 0)
            return;
        const int h = static_cast<int>(RoundHalfAwayFromZero((c.Right - c.Left) / k));
        const int d = (h - (c.Bottom - c.Top)) / 2;
        c.Top -= d;
        c.Bottom += d;
        edgeRuleX = true;
        hFromX = h;
    };
    auto setLeft = [&](int x) {
        if (moving) {
            c.Right = x + entryW;
            c.Left = x;
        } else {
            c.Left = x;
            resizeHeight();
        }
    };
    auto setRight = [&](int x) {
        if (moving) {
            c.Left = x - entryW;
            c.Right = x;
        } else {
            c.Right = x;
            resizeHeight();
        }
    };
    if (near(c.Left))
        setLeft(0);
    else if (near(c.Left + entryW / 2 - cw2)) {
        c.Left = cw2 - entryW / 2;
        c.Right = c.Left + entryW;
    } else if (near(c.Right - PW))
        setRight(PW);
    else if (near(c.Right - cw2))
        setRight(cw2);
    else if (near(c.Left - cw2))
        setLeft(cw2);

    // Down.
    const int nowW = c.Right - c.Left, nowH = c.Bottom - c.Top;
    auto resizeWidth = [&] {
        if (k <= 0)
            return;
        const int w = static_cast<int>(RoundHalfAwayFromZero((c.Bottom - c.Top) * k));
        const int d = (w - nowW) / 2;
        c.Left -= d;
        c.Right += d;
    };
    auto setTop = [&](int y) {
        if (moving) {
            c.Bottom = y + nowH;
            c.Top = y;
        } else {
            c.Top = y;
            resizeWidth();
        }
    };
    auto setBottom = [&](int y) {
        if (moving) {
            c.Top = y - nowH;
            c.Bottom = y;
        } else {
            c.Bottom = y;
            resizeWidth();
        }
    };
    if (near(c.Top))
        setTop(0);
    else if (near(c.Top + nowH / 2 - ch2)) {
        // After a width snap during a resize, the exact derived height is centred instead of the
        // entry height, which would undo the ratio.
        const int h = !moving && edgeRuleX ? hFromX : entryH;
        c.Top = ch2 - h / 2;
        c.Bottom = c.Top + h;
    } else if (near(c.Bottom - PH))
        setBottom(PH);
    else if (near(c.Bottom - ch2))
        setBottom(ch2);
    else if (near(c.Top - ch2))
        setTop(ch2);

    return TRect{c.Left - shrink, c.Top - shrink, c.Right + shrink, c.Bottom + shrink};
}

bool ResizeRotated(int code, const TRect& pressed, int dx, int dy, TRect& out) {
    const int L0 = pressed.Left, T0 = pressed.Top, R0 = pressed.Right, B0 = pressed.Bottom;
    const int W0 = R0 - L0, H0 = B0 - T0;
    // A pressed rectangle without area keeps a square.
    const double k = W0 > 0 && H0 > 0 ? double(W0) / H0 : 1.0;
    const int minSide = 2 * kHandle;
    TRect r;
    switch (code) {
    case HT_LEFT: {
        const int L = std::min(L0 + dx, R0);
        const int h = roundInt(std::max(R0 - L, minSide) / k);
        r = TRect{L, B0 - h, R0, B0};
        break;
    }
    case HT_RIGHT: {
        const int R = std::max(R0 + dx, L0);
        const int h = roundInt(std::max(R - L0, minSide) / k);
        r = TRect{L0, T0, R, T0 + h};
        break;
    }
    case HT_TOP: {
        const int T = std::min(T0 + dy, B0);
        const int w = roundInt(k * std::max(B0 - T, minSide));
        r = TRect{R0 - w, T, R0, B0};
        break;
    }
    case HT_BOTTOM: {
        const int B = std::max(B0 + dy, T0);
        const int w = roundInt(k * std::max(B - T0, minSide));
        r = TRect{L0, T0, L0 + w, B};
        break;
    }
    default:
        return false;
    }
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    // The switch settles the size; its position is dropped here and the rectangle is centred on
    // the pressed one. A 100 × 50 frame at (0, 0) pulled right by 20 becomes 120 × 60 at (-10,
    // -5), so it grows on both sides.
    const int L = L0 + W0 / 2 - w / 2, T = T0 + H0 / 2 - h / 2;
    out = TRect{L, T, L + w, T + h};
    return true;
}

// ------------------------------------------------------------------ overlay window

float OverlayKeepRatio(int rowType, bool keepAspect, int originWidth, int originHeight,
                       const SLIDE_RECT& crop, int nAngle) {
    const bool pip = rowType == 6 || rowType == 10;
    if (rowType != 0 && !pip)
        return -1.0f;
    // keepAspect is consulted for row types 6 and 10; type 0 keeps its ratio regardless.
    if (pip && !keepAspect)
        return -1.0f;
    if (originWidth <= 0 || originHeight <= 0)
        return -1.0f; // a medium without a size gives no ratio to keep
    double ratio = double(originWidth) / originHeight;
    // A crop with Right or Bottom at 0 counts as no crop. A 1920 × 1080 medium cropped to its left
    // half gives 960 / 1080, about 0.889.
    if (crop.Right != 0 && crop.Bottom != 0) {
        const double num = originWidth * double(crop.Right - crop.Left);
        const double den = originHeight * double(crop.Bottom - crop.Top);
        if (num > 0 && den > 0)
            ratio = num / den;
    }
    // A quarter turn swaps the sides, so 0.889 becomes 1.125. Other angles leave the ratio alone.
    if (nAngle == 90 || nAngle == 270)
        ratio = 1.0 / ratio;
    return float(ratio);
}

void ApplyFrameToKeyFrame(const SLIDE_RECT& f, const SLIDE_RECT& base, int32_t& scale, double& left,
                          double& top) {
    // The scale comes from the widths alone. A base of 0.25..0.75 and a frame of 0.25..1.0 across
    // give scale 15000 and a left offset of 0.125.
    const double bw = double(base.Right) - base.Left;
    if (bw > 0)
        scale = int32_t(RoundHalfToEven((double(f.Right) - f.Left) / bw * 10000.0));
    left = (double(f.Left) + f.Right) / 2 - (double(base.Left) + base.Right) / 2;
    top = (double(f.Top) + f.Bottom) / 2 - (double(base.Top) + base.Bottom) / 2;
}

QPoint RotateHandleCentre(const QRect& frame, int heightNoAngle, int nAngle) {
    const float cx = frame.x() + frame.width() / 2, cy = frame.y() + frame.height() / 2;
    QPoint p;
    // For a height of 100 the handle sits 80 px below the centre; at 90 degrees it is 80 px to the
    // left of it.
    RotatePointAboutCenter(nAngle, p, cx, cy + heightNoAngle / 2.0f + 30, cx, cy);
    return p;
}

// HandleAngle gives a size without a direction, and this supplies the direction. The handle hangs
// below the centre at 0 and travels clockwise through left, top and right, so the test follows its
// heading: left and up at first, then up, right, down, and left again near 360. An angle outside
// 0..360 counts as positive.
bool RotateSignPositive(int b, QPoint D, QPoint P) {
    if (0 <= b && b < 90)
        return P.x() <= D.x() && P.y() <= D.y();
    if (90 <= b && b <= 180)
        return P.y() <= D.y();
    if (180 < b && b <= 225)
        return P.x() > D.x();
    if (225 < b && b <= 270)
        return P.y() > D.y() || P.x() > D.x();
    if (270 < b && b <= 315)
        return P.y() >= D.y();
    if (315 < b && b <= 360)
        return P.x() <= D.x();
    return true;
}

int AddAngle(int b, int a) {
    // The second modulo is needed because % keeps the sign in C++: 10 with a step of -30 gives
    // -20, then 340.
    return ((b + a) % 360 + 360) % 360;
}

int HandleAngle(QPoint from, QPoint to, QPoint centre) {
    return roundInt(AngleBetween(from, to, centre));
}

AlignmentLines AlignmentFor(const QRect& frame, int OW, int OH) {
    const QRect c = frame.adjusted(kEdge, kEdge, -kEdge, -kEdge);
    const int cw = OW / 2, ch = OH / 2;
    AlignmentLines a;
    // The tests are exact, with the same integer halves as CheckIsAlignment, so a frame that was
    // snapped to a centre line matches it to the pixel.
    a.v = c.x() == cw - c.width() / 2 || c.x() == cw || c.x() + c.width() == cw;
    a.h = c.y() == ch - c.height() / 2 || c.y() == ch || c.y() + c.height() == ch;
    // Edge lines give way to a centre line on the same axis. A picture that fills the overlay is
    // also centred, so it shows the two centre lines and no edge lines.
    a.top = c.y() == 0 && !a.h;
    a.left = c.x() == 0 && !a.v;
    a.bottom = c.y() + c.height() == OH && !a.h;
    a.right = c.x() + c.width() == OW && !a.v;
    return a;
}

QRect NudgeFrame(const QRect& frame, int nKey, int OW, int OH) {
    int dx = 0, dy = 0;
    switch (nKey) {
    case 0x25:
        dx = -1;
        break;
    case 0x27:
        dx = 1;
        break;
    case 0x26:
        dy = -1;
        break;
    case 0x28:
        dy = 1;
        break;
    default:
        return frame;
    }
    int L = frame.x() + dx, T = frame.y() + dy;
    // Past a side, the frame is put back with 2 px still on the overlay: at 108 wide, -109 becomes
    // -106, and in a 640 px overlay 640 becomes 638.
    if (L < -frame.width())
        L = 2 - frame.width();
    else if (L >= OW)
        L = OW - 2;
    if (T < -frame.height())
        T = 2 - frame.height();
    else if (T >= OH)
        T = OH - 2;
    return QRect(L, T, frame.width(), frame.height());
}

// ------------------------------------------------------------------ volume slider

int ClampVolumeThumb(const VolumeTrack& t, int thumbTop) {
    const int h = t.thumbHeight / 2;
    // With the track at 10, 150 high, and a 20 px thumb, the top may run from 0 to 150.
    return std::clamp(thumbTop, t.top - h, t.top + t.height - h);
}

int VolumeForThumb(const VolumeTrack& t, int thumbTop) {
    if (t.height <= 0)
        return t.min;
    const int h = t.thumbHeight / 2;
    // Measures how far the thumb's centre is above the track's bottom. With the track at 10, 150
    // high, a 20 px thumb and values 0..100, thumb top 0 gives 100 and 75 gives 50. min must not
    // exceed max, or the clamp below has no valid range.
    const int v = roundInt(double(t.height + t.top - h - thumbTop) * (t.max - t.min) / t.height) + t.min;
    return std::clamp(v, t.min, t.max);
}

int ThumbForVolume(const VolumeTrack& t, int value) {
    const int h = t.thumbHeight / 2;
    // The inverse of VolumeForThumb: value 50 on that same track gives n 75 and thumb top 75. An
    // empty value range puts the thumb at the bottom, and values outside the range stop at the
    // track's ends.
    const int n = t.max > t.min ? roundInt(double(t.height) * (value - t.min) / (t.max - t.min)) : 0;
    return t.top + t.height - h - std::min(t.height, std::max(n, 0));
}

} // namespace vp
