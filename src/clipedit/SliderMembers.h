#pragma once
// The members of the property-slider family of the clip and transition panels: one table row
// per member with its range, default, step, the way its value box shows and takes a value, and
// the edit-record field it is stored in. The widgets and the panel are driven by this table.
#include <QString>

namespace ce {

enum class Member {
    Contrast,
    Saturation,
    Brightness,
    WhiteBalance,
    Sharp,
    Vignette,
    BeautyBlur,
    BeautyBright,
    BeautyTone,
    BeautyThinFace,
    BeautyBigEye,
    Opacity,
    Speed,
    Rotation,
    PictureInVideoScale,
    PictureInVideoPos,
    Volume,
    FadeIn,
    FadeOut,
    NsLevel,
    ChromaKeyLower,
    ChromaKeyUpper,
    ChromaKeyEdge,
    MediaAnimationDuration,
    KeyFrameOpacity,
    KeyFrameRotation,
    KeyFrameScale,
    KeyFramePos,
    TransDuration,
    Count
};
constexpr int kMemberCount = int(Member::Count);

// How the value box shows the position p and which keys it takes.
enum class BoxKind {
    Integer,  // p as "%d" ("-" when the minimum is negative)
    Digits,   // p as a whole number, digits only
    Decimal,  // p / scale with one or two decimals, "." once
    Degrees,  // p as "%d°", digits only
    Position, // a player-pixel coordinate, "%.0f"
    None,     // no box
};

struct MemberInfo {
    Member id;
    const char* trackBar; // tbX: the hidden track bar holding the value
    const char* box;      // the value box (editX / edX)
    const char* reset;    // the reset button ("" when none)
    const char* tipKey;   // language key of the row's tip label, section "frmMain"
    int min, max, def;    // range and default of the position
    int step;             // what one value button adds (0: no value buttons)
    BoxKind kind;
    int scale;          // decimal boxes: position = value x scale
    int maxLength;      // characters the value box takes (0: unlimited)
    const char* suffix; // appended to the shown value ("s", "x", "%", "°")
    int decimals;       // decimal boxes: digits after the point
    const char* field;  // the TVideoEditInfo field (or the record it edits)
};

const MemberInfo& memberInfo(Member m);

// The value box's text for a position.
QString MemberDisplayText(const MemberInfo& info, int position);

// The colour page's rows and the beauty page's rows, top to bottom.
inline constexpr Member kColorMixRows[] = {Member::Contrast,     Member::Saturation, Member::Brightness,
                                           Member::WhiteBalance, Member::Sharp,      Member::Vignette};
inline constexpr Member kBeautyRows[] = {Member::BeautyBlur, Member::BeautyBright, Member::BeautyTone,
                                         Member::BeautyThinFace, Member::BeautyBigEye};

// Brightness: the slider's -100..100 against the engine's -255..255 (position x 2.55, halves
// away from zero), computed in integers so that 50 gives 128 and 90 gives 230 exactly.
int BrightnessToEngine(int position);
int BrightnessToPosition(int engineValue);

} // namespace ce
