#pragma once
// The style fields of a text window and the one path every field change takes: the undo step
// (for the fields that record one), then the window's record read, changed and pushed back.
// The text panel drives it with the focused window of the edited item; the subtitle panel may
// drive it with its own window. No widget here.
#include "core/RectAndTextRecords.h"

#include <QString>
#include <functional>

namespace tx {

enum class TextProp {
    Font,
    TextColor,
    Size,
    Bold,
    Italic,
    Underline,
    Alignment, // value: nAlignment + 3 × nVertical (the six buttons in their order)
    Opacity,   // 0..100, dbTranspancy = value / 100
    Rotation,  // degrees 0..360, the window's angle
    StrokeSize,
    StrokeColor,
    Shadow,
    ShadowColor,
    BoxColor,
};

struct TextPropRange {
    int min, max;
};
constexpr TextPropRange kFontSizeRange{1, 150};
constexpr TextPropRange kStrokeSizeRange{0, 20};
constexpr TextPropRange kOpacityRange{0, 100};
constexpr TextPropRange kRotationRange{0, 360};
constexpr int kFontNameMax = 63;

// A typed size outside 1..150 is set back into it.
int ClampFontSize(int size);
// The stroke field corrects only a value above its maximum.
int ClampStrokeSize(int size);
// Whether a change of prop records an undo step itself. The sliders (opacity, rotation) record
// theirs once, when the knob is pressed.
bool RecordsUndoStep(TextProp prop);
// The value the record holds for prop (rotation is not in the record: 0).
int PropValue(const RD_VE_TEXT_PARAM& p, TextProp prop);
// Sets prop on the record (colours as colour values, toggles 0 or 1, font by name); true when
// the record changed.
bool SetProp(RD_VE_TEXT_PARAM& p, TextProp prop, int value, const QString& font = QString());

// A window whose orientation changed keeps its centre: the new size w × h (fractions of the
// frame) around the old rectangle's centre, moved back inside 0..1.
SLIDE_RECT KeepCentreInFrame(const SLIDE_RECT& old, double w, double h);

// What the model acts on. Every call may fail (no window, a bad index): the change then stops.
struct TextStyleTarget {
    std::function<bool()> valid; // a window is focused
    std::function<void()> recordUndo;
    std::function<bool(RD_VE_TEXT_PARAM&)> read;
    std::function<bool(const RD_VE_TEXT_PARAM&)> write;
    std::function<bool(SLIDE_RECT&)> rect;
    std::function<bool(const SLIDE_RECT&)> setRect;
    std::function<bool(int degrees)> setAngle;
    std::function<void(const RD_VE_TEXT_PARAM&)> written; // after a successful push (may be empty)
};

class TextStyleModel {
public:
    explicit TextStyleModel(TextStyleTarget target) : m_target(std::move(target)) {}
    // The common change path; false when nothing reached a window.
    bool Change(TextProp prop, int value, const QString& font = QString());
    // A slider knob was pressed: the one undo step of the drag.
    void SliderPressed();
    bool HasTarget() const { return m_target.valid && m_target.valid(); }

private:
    bool changeAlignment(int value);
    TextStyleTarget m_target;
};

} // namespace tx
