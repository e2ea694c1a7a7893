// The property sliders' rules without a window: the member table, committing typed text, the
// key filter and the brightness mapping.
#include "clipedit/SliderMembers.h"
#include "clipedit/ValueBox.h"

#include <gtest/gtest.h>

namespace SliderRulesTest_cpp {

using namespace ce;

// memberInfo is looked up by the enum's number, so a row inserted or moved without the same change
// to Member returns another member's limits; comparing the row's own id with the index catches
// that. The default must lie within min and max, both ends allowed, as with Speed's neighbours
// that start at 0.
TEST(SliderMembers, TableRowsMatchTheirMembersAndHoldTheirDefaults) {
    for (int i = 0; i < kMemberCount; ++i) {
        const MemberInfo& m = memberInfo(Member(i));
        EXPECT_EQ(int(m.id), i) << m.trackBar;
        EXPECT_LE(m.min, m.def) << m.trackBar;
        EXPECT_LE(m.def, m.max) << m.trackBar;
    }
    // Limits are in slider positions, not in the units shown: Speed 10 reads as 1.0x, and a
    // PictureInVideoScale of 10000 as 100%, so its maximum of 40000 is four times the size. A step
    // of 0 is a valid entry, as ChromaKeyUpper has it.
    struct Row {
        Member m;
        int min, max, def, step;
    } rows[] = {{Member::Contrast, -100, 100, 0, 1},
                {Member::Vignette, 0, 100, 0, 1},
                {Member::BeautyTone, 0, 100, 0, 1},
                {Member::BeautyBigEye, -100, 100, 0, 1},
                {Member::Opacity, 0, 100, 0, 1},
                {Member::Speed, 1, 100, 10, 1},
                {Member::Volume, 0, 400, 100, 1},
                {Member::FadeIn, 0, 500, 0, 10},
                {Member::PictureInVideoScale, 1, 40000, 10000, 10},
                {Member::ChromaKeyUpper, 0, 100, 25, 0}};
    for (const Row& r : rows) {
        const MemberInfo& m = memberInfo(r.m);
        EXPECT_EQ(m.min, r.min) << m.trackBar;
        EXPECT_EQ(m.max, r.max) << m.trackBar;
        EXPECT_EQ(m.def, r.def) << m.trackBar;
        EXPECT_EQ(m.step, r.step) << m.trackBar;
    }
}

// The position stays an integer and each member has its own divisor and decimals: 25 / 10 gives
// 2.5, 130 / 100 gives 1.30 with two decimals, and 5050 / 100 gives 50.5 with one.
TEST(SliderMembers, DisplayTexts) {
    EXPECT_EQ(MemberDisplayText(memberInfo(Member::Contrast), -35), "-35");
    // The speed is a factor of the normal speed, not a time.
    EXPECT_EQ(MemberDisplayText(memberInfo(Member::Speed), 25), "2.5x");
    EXPECT_EQ(MemberDisplayText(memberInfo(Member::FadeIn), 130), "1.30s");
    EXPECT_EQ(MemberDisplayText(memberInfo(Member::PictureInVideoScale), 5050), "50.5%");
    EXPECT_EQ(MemberDisplayText(memberInfo(Member::Rotation), 90), QString::fromUtf8("90°"));
    EXPECT_EQ(MemberDisplayText(memberInfo(Member::Opacity), 30), "30");
}

TEST(Brightness, SendsTheScaledValueExactly) {
    // The engine value is the position times 2.55, rounded to the nearest integer: 1 gives 2.55
    // and so 3, 2 gives 5.1 and so 5, 50 gives 127.5 and so 128. Cutting off the fraction would
    // fail at 1, 50 and 90; the negative rows mirror the positive ones.
    struct {
        int position, engine;
    } cases[] = {{0, 0},     {1, 3},       {50, 128}, {-50, -128}, {90, 230},
                 {100, 255}, {-100, -255}, {-1, -3},  {2, 5}};
    for (auto c : cases) {
        EXPECT_EQ(BrightnessToEngine(c.position), c.engine) << c.position;
        EXPECT_EQ(BrightnessToPosition(c.engine), c.position) << c.engine;
    }
    // Neighbouring positions lie 2.55 engine units apart and rounding moves a value by at most
    // 0.5, so the way back finds the same position: 50 becomes 128, and 128 / 2.55 is about 50.2,
    // again 50.
    for (int p = -100; p <= 100; ++p)
        EXPECT_EQ(BrightnessToPosition(BrightnessToEngine(p)), p) << p;
}

TEST(EditChangeTB, TypedTextIsClampedNormalisedOrRefused) {
    // In these rows changed is true exactly when the resulting position differs from current. Text
    // that is no number, a lone minus included, falls back to current; the overlong number does
    // too, giving 4 and not the upper bound 100.
    struct Case {
        const char* text;
        int current;
        const char* shown;
        int position;
        bool changed;
    } cases[] = {
        {"150", 0, "100", 100, true},                                  // above the range: the bound
        {"-150", 0, "-100", -100, true},   {"007", 3, "007", 7, true}, // the apply step then shows "7"
        {"007", 7, "7", 7, false},    // equal to the position: normalised here
        {"abc", 12, "12", 12, false}, // not a number: the position again
        {"", 12, "12", 12, false},         {"-", -5, "-5", -5, false},
        {"99999999999", 4, "4", 4, false}, // too long for a number
        {"42", 42, "42", 42, false},
    };
    for (const Case& c : cases) {
        const BoxCommit r = EditChangeTB(QString::fromLatin1(c.text), -100, 100, c.current, c.current);
        EXPECT_EQ(r.text, QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(r.position, c.position) << c.text;
        EXPECT_EQ(r.changed, c.changed) << c.text;
    }
}

TEST(EditChangeTBFloat, RoundsHalvesToEvenUnderTheCLocale) {
    // The scale is 10, so the text's number times 10 is the position and the range 1 to 100 stands
    // for 0.1 to 10.0. "20" becomes 200, is limited to 100 and is shown as "10.0"; an accepted new
    // value such as "1.5s" keeps its text as typed.
    struct Case {
        const char* text;
        int current;
        const char* shown;
        int position;
        bool changed;
    } cases[] = {
        {"0.25", 10, "0.25", 2, true},  // 2.5 rounds to 2
        {"0.35", 10, "0.35", 4, true},  // 3.5 rounds to 4
        {"20", 10, "10.0", 100, true},  // above the range
        {"0", 10, "0.1", 1, true},      // at or below the minimum
        {"1.0x", 10, "1.0", 10, false}, // the shown unit is allowed
        {"1.5s", 10, "1.5s", 15, true}, // so is a unit of seconds
        {"x", 25, "2.5", 25, false},    // not a number: the position
        {"1,5", 10, "1.0", 10, false},  // a comma is no decimal point here
    };
    for (const Case& c : cases) {
        const BoxCommit r = EditChangeTBFloat(QString::fromLatin1(c.text), 1, 100, c.current, 10, c.current);
        EXPECT_EQ(r.text, QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(r.position, c.position) << c.text;
        EXPECT_EQ(r.changed, c.changed) << c.text;
    }
}

// The verdict depends on the text already in the box as well as on the key, so a second minus or
// decimal point is refused.
TEST(BoxKeys, MinusOnlyWhereTheRangeIsNegativeAndOnlyOnce) {
    const MemberInfo& contrast = memberInfo(Member::Contrast);
    const MemberInfo& vignette = memberInfo(Member::Vignette);
    const MemberInfo& speed = memberInfo(Member::Speed);
    EXPECT_EQ(BoxKeyVerdict(contrast, "", '-'), KeyVerdict::Accept);
    EXPECT_EQ(BoxKeyVerdict(contrast, "-1", '-'), KeyVerdict::Refuse);
    EXPECT_EQ(BoxKeyVerdict(memberInfo(Member::Brightness), "-", '-'), KeyVerdict::Refuse);
    EXPECT_EQ(BoxKeyVerdict(vignette, "", '-'), KeyVerdict::Refuse);
    EXPECT_EQ(BoxKeyVerdict(vignette, "1", '7'), KeyVerdict::Accept);
    // Backspace arrives as a character like the digits do, so the filter has to let it through;
    // Return gets a verdict of its own, which is neither typed nor refused.
    EXPECT_EQ(BoxKeyVerdict(vignette, "1", '\b'), KeyVerdict::Accept);
    EXPECT_EQ(BoxKeyVerdict(vignette, "1", '\r'), KeyVerdict::Commit);
    EXPECT_EQ(BoxKeyVerdict(vignette, "1", 'a'), KeyVerdict::Refuse);
    EXPECT_EQ(BoxKeyVerdict(contrast, "1", '.'), KeyVerdict::Refuse);
    // A decimal point is accepted for Speed, whose box shows tenths, and refused for Contrast,
    // which is shown in whole numbers.
    EXPECT_EQ(BoxKeyVerdict(speed, "1", '.'), KeyVerdict::Accept);
    EXPECT_EQ(BoxKeyVerdict(speed, "1.", '.'), KeyVerdict::Refuse);
    EXPECT_EQ(BoxKeyVerdict(speed, "", '-'), KeyVerdict::Refuse);
    EXPECT_EQ(BoxKeyVerdict(memberInfo(Member::Opacity), "3", '-'), KeyVerdict::Refuse);
}

} // namespace SliderRulesTest_cpp
