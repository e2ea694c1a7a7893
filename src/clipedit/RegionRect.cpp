#include "clipedit/RegionRect.h"

#include "core/Geometry.h"

#include <algorithm>
#include <cmath>

namespace ce {
namespace {

// The lower limit is tested first, then the upper one: the upper one wins when they cross.
int clampLowFirst(int v, int lo, int hi) {
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

bool inside(int x, int y, int l, int t, int r, int b) {
    return x >= l && x < r && y >= t && y < b;
}

} // namespace

int roundEven(double v) {
    return static_cast<int>(std::nearbyint(v));
}

SLIDE_RECT RegionRect::rcPos() const {
    if (!visible)
        return kept;
    if (m_pw <= 0 || m_ph <= 0)
        return {};
    const int m = margin();
    const int right = bounds.right - m, bottom = bounds.bottom - m;
    SLIDE_RECT r;
    r.Left = float(std::max(bounds.left + m, 0)) / float(m_pw);
    r.Top = float(std::max(bounds.top + m, 0)) / float(m_ph);
    r.Right = right < 0 ? 1.0f : float(right) / float(m_pw);
    r.Bottom = bottom < 0 ? 1.0f : float(bottom) / float(m_ph);
    r = NormalizeSlideRect(r);
    if (m_kind == Kind::Select && m_ratio > 0) {
        // The panel's whole pixels cannot hold the picture's exact ratio: a crop that keeps it and
        // reaches within a pixel of both edges is the whole picture (else the export shows the
        // missing sliver as a dark line at each side).
        const float nearX = 1.5f / float(m_pw), nearY = 1.5f / float(m_ph);
        if (r.Left <= nearX && r.Right >= 1 - nearX)
            r.Left = 0, r.Right = 1;
        if (r.Top <= nearY && r.Bottom >= 1 - nearY)
            r.Top = 0, r.Bottom = 1;
    }
    return r;
}

void RegionRect::setRcPos(const SLIDE_RECT& rect) {
    const SLIDE_RECT r = NormalizeSlideRect(rect);
    const int m = margin();
    const int left = roundEven(double(m_pw) * r.Left) - m;
    const int top = roundEven(double(m_ph) * r.Top) - m;
    int width = r.Right == 0 ? m_pw + 2 * m : roundEven(double(r.Right - r.Left) * m_pw) + 2 * m;
    int height = r.Bottom == 0 ? m_ph + 2 * m : roundEven(double(r.Bottom - r.Top) * m_ph) + 2 * m;
    width = std::min(width, m_pw + m - left);
    height = std::min(height, m_ph + m - top);
    bounds = {left, top, left + width, top + height};
}

void RegionRect::setRatio(float ratio) {
    m_ratio = ratio;
    if (ratio == -1 || ratio <= 0 || m_kind != Kind::Select || m_pw <= 0 || m_ph <= 0)
        return;
    // The width stays and the height follows. A rectangle that is then too tall for the panel
    // takes the panel's height and the width of the ratio; one that would reach past the bottom
    // moves up. Either way it keeps the ratio: the full width with what is left of the height
    // below its top would be another shape (a keep-aspect crop 18 px below the top, 1.87).
    int width = std::min(bounds.width(), m_pw);
    int h = roundEven(width / double(ratio));
    if (h > m_ph) {
        h = m_ph;
        width = std::min(m_pw, roundEven(m_ph * double(ratio)));
    }
    const int left = std::clamp(bounds.left, 0, m_pw - width), top = std::clamp(bounds.top, 0, m_ph - h);
    bounds = {left, top, left + width, top + h};
}

int RegionRect::hitTest(int x, int y) const {
    const int W = bounds.width(), H = bounds.height();
    if (W <= 0 || H <= 0)
        return MoveNone;
    if (m_kind == Kind::Shape) {
        const int p = kHandle, hp = kHandle / 2;
        if (inside(x, y, 0, 0, p, p))
            return MoveTopLeft;
        if (inside(x, y, W / 2 - hp, 0, W / 2 + hp, p))
            return MoveTop;
        if (inside(x, y, W / 2 - hp, H - p, W / 2 + hp, H))
            return MoveBottom;
        if (inside(x, y, W - p, 0, W, p))
            return MoveTopRight;
        if (inside(x, y, 0, H / 2 - hp, p, H / 2 + hp))
            return MoveLeft;
        if (inside(x, y, W - p, H / 2 - hp, W, H / 2 + hp))
            return MoveRight;
        if (inside(x, y, 0, H - p, p, H))
            return MoveBottomLeft;
        if (inside(x, y, W - p, H - p, W, H))
            return MoveBottomRight;
    } else {
        const int l = kBarLength, t = kBarGrab, hl = kBarLength / 2;
        if (inside(x, y, 0, 0, t, l) || inside(x, y, 0, 0, l, t))
            return MoveTopLeft;
        if (W > 4 * l && inside(x, y, W / 2 - hl, 0, W / 2 + hl, t))
            return MoveTop;
        if (W > 4 * l && inside(x, y, W / 2 - hl, H - t, W / 2 + hl, H))
            return MoveBottom;
        if (inside(x, y, W - l, 0, W, t) || inside(x, y, W - t, 0, W, l))
            return MoveTopRight;
        if (H > 4 * l && inside(x, y, 0, H / 2 - hl, t, H / 2 + hl))
            return MoveLeft;
        if (H > 4 * l && inside(x, y, W - t, H / 2 - hl, W, H / 2 + hl))
            return MoveRight;
        if (inside(x, y, 0, H - l, t, H) || inside(x, y, 0, H - t, l, H))
            return MoveBottomLeft;
        if (inside(x, y, W - t, H - l, W, H) || inside(x, y, W - l, H - t, W, H))
            return MoveBottomRight;
    }
    return inside(x, y, 0, 0, W, H) ? MoveAll : MoveNone;
}

void RegionRect::press(int x, int y) {
    setRatio(m_ratio);
    m_moveType = hitTest(x, y);
    m_dragging = true;
    m_down = bounds;
}

RegionBounds RegionRect::drag(int dx, int dy) {
    if (m_dragging)
        bounds = dragBounds(dx, dy);
    return bounds;
}

RegionBounds RegionRect::dragBounds(int dx, int dy) const {
    const int m = margin(), s = minSize();
    const int L0 = m_down.left, T0 = m_down.top, R0 = m_down.right, B0 = m_down.bottom;
    const int Wp = m_pw, Hp = m_ph;
    int L = L0, T = T0, R = R0, B = B0;
    const int type = m_moveType;
    if (type == MoveAll) {
        L = clampLowFirst(L0 + dx, -m, Wp + m - (R0 - L0));
        T = clampLowFirst(T0 + dy, -m, Hp + m - (B0 - T0));
        return {L, T, L + (R0 - L0), T + (B0 - T0)};
    }
    const bool left = type == MoveLeft || type == MoveTopLeft || type == MoveBottomLeft;
    const bool right = type == MoveRight || type == MoveTopRight || type == MoveBottomRight;
    const bool top = type == MoveTop || type == MoveTopLeft || type == MoveTopRight;
    const bool bottom = type == MoveBottom || type == MoveBottomLeft || type == MoveBottomRight;
    if (left)
        L = clampLowFirst(L0 + dx, -m, R0 - s);
    if (right)
        R = clampLowFirst(R0 + dx, L0 + s, Wp + m);
    if (top)
        T = clampLowFirst(T0 + dy, -m, B0 - s);
    if (bottom)
        B = clampLowFirst(B0 + dy, T0 + s, Hp + m);

    const double r = m_ratio;
    if (m_kind != Kind::Select || r == -1 || r <= 0 || type == MoveNone)
        return {L, T, R, B};
    if (type == MoveLeft || type == MoveRight) {
        int h = roundEven((R - L) / r);
        if (h > Hp) {
            h = Hp;
            if (left)
                L = R0 - roundEven(Hp * r);
            else
                R = L0 + roundEven(Hp * r);
        }
        // Centred on the old vertical centre, kept inside the panel.
        T = T0 + (B0 - T0 - h) / 2;
        B = T + h;
        if (T < 0)
            T = 0, B = h;
        if (B > Hp)
            B = Hp, T = Hp - h;
    } else if (type == MoveTop || type == MoveBottom) {
        int w = roundEven((B - T) * r);
        if (w > Wp) {
            w = Wp;
            if (top)
                T = B0 - roundEven(Wp / r);
            else
                B = T0 + roundEven(Wp / r);
        }
        L = L0 + (R0 - L0 - w) / 2;
        R = L + w;
        if (L < 0)
            L = 0, R = w;
        if (R > Wp)
            R = Wp, L = Wp - w;
    } else if (top) {
        // Corners: the horizontal drag decides, the vertical edge follows from the opposite corner.
        T = B0 - roundEven((left ? R0 - L : R - L0) / r);
        if (T < 0) {
            T = 0;
            if (left)
                L = R0 - roundEven(B0 * r);
            else
                R = L0 + roundEven(B0 * r);
        }
    } else {
        B = T0 + roundEven((left ? R0 - L : R - L0) / r);
        if (B > Hp) {
            B = Hp;
            if (left)
                L = R0 - roundEven((Hp - T0) * r);
            else
                R = L0 + roundEven((Hp - T0) * r);
        }
    }
    return {L, T, R, B};
}

} // namespace ce
