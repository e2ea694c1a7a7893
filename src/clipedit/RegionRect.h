#pragma once
// The geometry of the region rectangles of the material change window, without widgets: the crop
// or zoom rectangle (TSelectCrop: bounds are the rectangle, at least 50 px, may keep a width/height
// ratio) and the mosaic and logo rectangles (TShapeCrop: bounds are the rectangle grown by 4 px on
// every side so the 8 px handles sit centred on its edges). Both move and resize by one rule: the
// bounds at the press plus the cursor's movement, clamped to the parent panel.
#include "core/UIStructAndFunction.h"

namespace ce {

// What a drag does; the border codes are those of a window's hit test.
enum RegionMove : int {
    MoveNone = 0,
    MoveAll = 1,
    MoveLeft = 10,
    MoveRight = 11,
    MoveTop = 12,
    MoveTopLeft = 13,
    MoveTopRight = 14,
    MoveBottom = 15,
    MoveBottomLeft = 16,
    MoveBottomRight = 17,
};

// Pixel bounds in the parent panel, right and bottom exclusive.
struct RegionBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const RegionBounds&) const = default;
};

class RegionRect {
public:
    enum class Kind { Select, Shape };
    explicit RegionRect(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    int margin() const { return m_kind == Kind::Shape ? 4 : 0; }   // the handles' half size
    int minSize() const { return m_kind == Kind::Shape ? 8 : 50; } // smallest bounds by dragging
    // The handle squares (mosaic: 8 × 8) or bars (crop: 36 long, drawn 4 thick). A crop bar is
    // taken by a press up to kBarGrab pixels in from the edge: a 4 px target is hard to hit.
    static constexpr int kHandle = 8, kBarLength = 36, kBarThickness = 4, kBarGrab = 12;

    void setParentSize(int width, int height) { m_pw = width, m_ph = height; }
    int parentWidth() const { return m_pw; }
    int parentHeight() const { return m_ph; }

    RegionBounds bounds; // the control's bounds in parent pixels
    bool visible = true; // a hidden rectangle reports the kept one
    SLIDE_RECT kept{};   // FrcMosaic: the rectangle of a hidden control

    // The rectangle as fractions of the parent: never negative, edges ordered.
    SLIDE_RECT rcPos() const;
    void setRcPos(const SLIDE_RECT& r);

    // -1: free. A crop rectangle given a ratio re-sizes itself to it at once.
    float ratio() const { return m_ratio; }
    void setRatio(float ratio);

    // The move type at a point in control coordinates (0 outside or for empty bounds).
    int hitTest(int x, int y) const;

    // A left-button press at a point in control coordinates starts a drag (the ratio is
    // re-applied first); drag gives the bounds for the cursor's movement since the press and takes
    // them; release ends it.
    void press(int x, int y);
    RegionBounds drag(int dx, int dy);
    void release() { m_dragging = false; }
    bool dragging() const { return m_dragging; }
    int moveType() const { return m_moveType; }

private:
    RegionBounds dragBounds(int dx, int dy) const;

    Kind m_kind;
    int m_pw = 0, m_ph = 0;
    float m_ratio = -1;
    bool m_dragging = false;
    int m_moveType = MoveNone;
    RegionBounds m_down;
};

// Rounds halves to even, as the rectangle rules do.
int roundEven(double v);

} // namespace ce
