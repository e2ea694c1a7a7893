/*
 * Checks the rules of a time entry split into separate hour, minute, second and optional hundredth
 * texts. A time is split into texts and composed back; the flag switches the unit between
 * milliseconds with hundredths and whole seconds without. In between, one rule caps a field while
 * it is typed, one tidies it on leaving, and two step it up or down. Those rules return an
 * optional text, which is empty when there is nothing to write.
 */
#include "core/TimeCodeFields.h"

#include <gtest/gtest.h>

namespace TimeCodeFieldsTest_cpp {

TEST(TimeCodeFields, WithHundredthsShowsAndReadsBackTruncatedToHundredths) {
    const qint64 written = (3600 + 2 * 60 + 3) * 1000 + 456;
    const QStringList texts = TimeCodeFields::split(written, true);
    EXPECT_EQ(texts, (QStringList{"01", "02", "03", "45"}));
    // 3723456 ms shows 45 hundredths, so the last 6 ms are lost on the way back.
    EXPECT_EQ(TimeCodeFields::compose(texts, true), written - 6);
}

TEST(TimeCodeFields, HoursOfSixtyAndMoreAreKept) {
    const QStringList texts = TimeCodeFields::split(100 * 3600 + 5, false);
    EXPECT_EQ(texts, (QStringList{"100", "00", "05"}));
    EXPECT_EQ(TimeCodeFields::compose(texts, false), 100 * 3600 + 5);
    // Hours have no upper limit, so 75 is left alone where a minute field would be cut to 59.
    EXPECT_FALSE(TimeCodeFields::capOnChange(TimeField::Hour, "75"));
    EXPECT_EQ(TimeCodeFields::normalizeOnExit(TimeField::Hour, "75"), QString("75"));
    EXPECT_EQ(TimeCodeFields::compose({"75", "00", "00"}, false), 75 * 3600);
}

TEST(TimeCodeFields, ComposeIsZeroWhenAnyFieldIsNoNumber) {
    EXPECT_EQ(TimeCodeFields::compose({"01", "", "03"}, false), 0);
    EXPECT_EQ(TimeCodeFields::compose({"01", "02", "03", "x"}, true), 0);
    // Spaces around the digits are ignored: 3600 + 120 + 3 = 3723.
    EXPECT_EQ(TimeCodeFields::compose({" 1", "2 ", "3"}, false), 3723);
    // A negative field makes the whole time zero and is not subtracted.
    EXPECT_EQ(TimeCodeFields::compose({"-1", "00", "00"}, false), 0);
}

TEST(TimeCodeFields, CapOnChangeUsesTheFieldLimit) {
    struct Case {
        TimeField field;
        const char* text;
        const char* capped; // nullptr: left alone
    } cases[] = {
        {TimeField::Minute, "75", "59"},       {TimeField::Minute, "60", "59"},
        {TimeField::Minute, "59", nullptr},    {TimeField::Second, "99", "59"},
        {TimeField::Hundredth, "99", nullptr}, {TimeField::Hundredth, "7", nullptr},
        {TimeField::Minute, "", nullptr},      {TimeField::Minute, "a", nullptr},
    };
    for (const Case& c : cases) {
        // An empty result means the field's text stays as typed. That covers unfinished input such
        // as "", so the user is not interrupted while typing.
        const auto r = TimeCodeFields::capOnChange(c.field, c.text);
        if (c.capped) {
            // Has to be an ASSERT, because reading an empty optional on the next line would be
            // undefined.
            ASSERT_TRUE(r) << c.text;
            EXPECT_EQ(*r, QString(c.capped)) << c.text;
        } else {
            EXPECT_FALSE(r) << c.text;
        }
    }
}

TEST(TimeCodeFields, ExitWritesTwoDigitsOrAsksForTheOldText) {
    EXPECT_EQ(TimeCodeFields::normalizeOnExit(TimeField::Hundredth, "7"), QString("07"));
    EXPECT_EQ(TimeCodeFields::normalizeOnExit(TimeField::Second, " 5 "), QString("05"));
    EXPECT_EQ(TimeCodeFields::normalizeOnExit(TimeField::Second, "88"), QString("59"));
    // No value here tells the caller to put the old text back; an empty field is not turned into
    // "00".
    EXPECT_FALSE(TimeCodeFields::normalizeOnExit(TimeField::Second, ""));
    EXPECT_FALSE(TimeCodeFields::normalizeOnExit(TimeField::Second, "1x"));
}

TEST(TimeCodeFields, StepsStayInTheFieldWithoutCarry) {
    EXPECT_EQ(TimeCodeFields::stepUp(TimeField::Second, "59"), QString("59"));
    EXPECT_EQ(TimeCodeFields::stepUp(TimeField::Second, "08"), QString("09"));
    // Stepping up takes an empty field as 0, whereas stepping down from one, checked last, gives
    // no value.
    EXPECT_EQ(TimeCodeFields::stepUp(TimeField::Second, ""), QString("01"));
    EXPECT_EQ(TimeCodeFields::stepUp(TimeField::Hundredth, "98"), QString("99"));
    // The hour grows to three digits, while the other fields stop at their limit and carry nothing
    // into their neighbour.
    EXPECT_EQ(TimeCodeFields::stepUp(TimeField::Hour, "99"), QString("100"));
    EXPECT_FALSE(TimeCodeFields::stepUp(TimeField::Second, "x"));
    EXPECT_EQ(TimeCodeFields::stepDown(TimeField::Minute, "00"), QString("00"));
    EXPECT_EQ(TimeCodeFields::stepDown(TimeField::Minute, "10"), QString("09"));
    EXPECT_FALSE(TimeCodeFields::stepDown(TimeField::Minute, ""));
}

} // namespace TimeCodeFieldsTest_cpp
