/*
 * Reads and writes single style fields of a text window's record and carries a change from a
 * control through to that window. Change takes most fields through one sequence: undo step, read,
 * SetProp on the copy, write, then the written callback. Alignment and rotation branch off before
 * it. The window is reached only through the callbacks in m_target, and each is tested for being
 * empty before it is called.
 */
#include "text/TextStyleModel.h"

#include "textctrl/TextRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tx {

int ClampFontSize(int size) {
    return std::clamp(size, kFontSizeRange.min, kFontSizeRange.max);
}

int ClampStrokeSize(int size) {
    // A negative value comes through unchanged here; SetProp still raises it to 0 when it is
    // stored.
    return std::min(size, kStrokeSizeRange.max);
}

bool RecordsUndoStep(TextProp prop) {
    return prop != TextProp::Opacity && prop != TextProp::Rotation;
}

int PropValue(const RD_VE_TEXT_PARAM& p, TextProp prop) {
    switch (prop) {
    case TextProp::TextColor:
        return int(p.clrText);
    case TextProp::Size:
        return p.nFontSize;
    case TextProp::Bold:
        // For these three toggles only the low byte counts, so a field holding 0x100 reads as off.
        return p.nBold & 0xFF ? 1 : 0;
    case TextProp::Italic:
        return p.nItalic & 0xFF ? 1 : 0;
    case TextProp::Underline:
        return p.nUnderLine & 0xFF ? 1 : 0;
    case TextProp::Alignment:
        return p.nAlignment + 3 * (p.nVertical ? 1 : 0);
    case TextProp::Opacity:
        // Rounded, because hundredths seldom have an exact binary form: a product just below 29
        // would otherwise be cut to 28.
        return int(std::lround(p.dbTranspancy * 100));
    case TextProp::StrokeSize:
        return p.nStrokeSize;
    case TextProp::StrokeColor:
        return int(p.clrStroke);
    case TextProp::Shadow:
        return p.nShadow ? 1 : 0;
    case TextProp::ShadowColor:
        return int(p.clrShadow);
    case TextProp::BoxColor:
        return int(p.clrRect);
    case TextProp::Font:
    case TextProp::Rotation:
        return 0;
    }
    return 0;
}

bool SetProp(RD_VE_TEXT_PARAM& p, TextProp prop, int value, const QString& font) {
    // Kept whole for the comparison at the end, which tells the caller whether anything changed.
    const RD_VE_TEXT_PARAM before = p;
    switch (prop) {
    case TextProp::Font:
        // Cleared, then at most 63 characters: the field always keeps its terminator.
        std::fill(std::begin(p.szFontName), std::end(p.szFontName), u'\0');
        textctrl::SetParamFontName(p, font.left(kFontNameMax));
        break;
    case TextProp::TextColor:
        p.clrText = uint32_t(value);
        break;
    case TextProp::Size:
        p.nFontSize = ClampFontSize(value);
        break;
    case TextProp::Bold:
        p.nBold = value ? 1 : 0;
        break;
    case TextProp::Italic:
        p.nItalic = value ? 1 : 0;
        break;
    case TextProp::Underline:
        p.nUnderLine = value ? 1 : 0;
        break;
    case TextProp::Alignment: {
        // Clamping first keeps the remainder from going negative. 4 splits into alignment 1 and
        // vertical 1, the reverse of PropValue's sum 1 + 3.
        const int v = std::clamp(value, 0, 5);
        p.nAlignment = v % 3;
        p.nVertical = v / 3;
        break;
    }
    case TextProp::Opacity:
        p.dbTranspancy = std::clamp(value, kOpacityRange.min, kOpacityRange.max) / 100.0;
        break;
    case TextProp::StrokeSize:
        p.nStrokeSize = std::clamp(value, kStrokeSizeRange.min, kStrokeSizeRange.max);
        break;
    case TextProp::StrokeColor:
        p.clrStroke = uint32_t(value);
        break;
    case TextProp::Shadow:
        p.nShadow = value ? 1 : 0;
        break;
    case TextProp::ShadowColor:
        p.clrShadow = uint32_t(value);
        break;
    case TextProp::BoxColor:
        p.clrRect = uint32_t(value);
        break;
    case TextProp::Rotation:
        return false;
    }
    // Compares the stored result, not the request: asking for size 200 on a record already at 150
    // is clamped to 150 and returns false.
    return std::memcmp(&before, &p, sizeof p) != 0;
}

// Each axis is placed alone. A centre of 0.8 with size 0.6 gives 0.5 to 1.1, which is shifted to
// 0.4 to 1.
SLIDE_RECT KeepCentreInFrame(const SLIDE_RECT& old, double w, double h) {
    auto place = [](double centre, double size, double& lo, double& hi) {
        lo = centre - size / 2;
        hi = lo + size;
        if (hi > 1) {
            hi = 1;
            lo = 1 - size;
        }
        // Tested after the right edge, so a size above 1 starts at 0 and keeps its full length.
        if (lo < 0) {
            lo = 0;
            hi = size;
        }
    };
    double l, t, r, b;
    place((double(old.Left) + old.Right) / 2, w, l, r);
    place((double(old.Top) + old.Bottom) / 2, h, t, b);
    return SLIDE_RECT{float(l), float(t), float(r), float(b)};
}

void TextStyleModel::SliderPressed() {
    // Has to run before the drag's Change calls, since those record no step for opacity or
    // rotation.
    if (HasTarget() && m_target.recordUndo)
        m_target.recordUndo();
}

bool TextStyleModel::Change(TextProp prop, int value, const QString& font) {
    if (!HasTarget())
        return false;
    if (prop == TextProp::Alignment)
        return changeAlignment(value);
    // The angle lies outside the record, so this path skips read, write and the written callback.
    if (prop == TextProp::Rotation)
        return m_target.setAngle &&
               m_target.setAngle(std::clamp(value, kRotationRange.min, kRotationRange.max));
    if (RecordsUndoStep(prop) && m_target.recordUndo)
        m_target.recordUndo();
    RD_VE_TEXT_PARAM p{};
    if (!m_target.read || !m_target.read(p))
        return false; // the window stays as it was; the undo step stays recorded
    // The result is not used: setting a value already in effect still writes and still calls
    // written.
    SetProp(p, prop, value, font);
    if (!m_target.write || !m_target.write(p))
        return false;
    if (m_target.written)
        m_target.written(p);
    return true;
}

// Reads before recording undo, unlike Change, so that a click on the active button can stop
// without a step.
bool TextStyleModel::changeAlignment(int value) {
    RD_VE_TEXT_PARAM p{};
    if (!m_target.read || !m_target.read(p))
        return false;
    RD_VE_TEXT_PARAM next = p;
    if (!SetProp(next, TextProp::Alignment, value))
        return false; // already in effect: no undo step
    // Taken before the write, because a new orientation can give the window another size and the
    // old centre would be lost.
    SLIDE_RECT old{};
    const bool hadRect = m_target.rect && m_target.rect(old);
    if (m_target.recordUndo)
        m_target.recordUndo();
    if (!m_target.write || !m_target.write(next))
        return false;
    if (m_target.written)
        m_target.written(next);
    SLIDE_RECT now{};
    // Only the size comes from the new rectangle; the centre comes from the old one. If this step
    // fails, the alignment has still been written and the result stays true.
    if (next.nVertical != p.nVertical && hadRect && m_target.rect(now) && m_target.setRect)
        m_target.setRect(KeepCentreInFrame(old, double(now.Right) - now.Left, double(now.Bottom) - now.Top));
    return true;
}

} // namespace tx
