/*
 * Checks the conversion of times to text and back. The formatters take milliseconds, microseconds
 * or seconds and differ in how many decimals they show. The parser turns such text into
 * milliseconds and reports through a flag as well as its result. A final case joins the two by
 * parsing what the millisecond formatter wrote.
 */
#include "core/TimeText.h"

#include <gtest/gtest.h>

namespace TimeTextTest_cpp {

TEST(TimeText, FormatsTable) {
    // Decimals are cut, not rounded: 3723456 ms ends in .45 or .4, and 3723456789 µs drops its
    // last 789. Negative times show as zero, and hours grow past two digits, as in 360000000 /
    // 3600000 = 100.
    struct Case {
        QString actual;
        const char* expected;
    } const cases[] = {
        {FormatTimeMsHMSCenti(3723456), "01:02:03.45"},
        {FormatTimeMsHMSCenti(0), "00:00:00.00"},
        {FormatTimeMsHMSCenti(-20), "00:00:00.00"},
        {FormatTimeMsHMSCenti(9), "00:00:00.00"},
        {FormatTimeMsHMSCenti(360000000), "100:00:00.00"},
        {FormatTimeMsHMSTenth(3723456), "01:02:03.4"},
        {FormatTimeMsHMSTenth(-1), "00:00:00.0"},
        {FormatTimeMsHMSMilli(3723456), "01:02:03.456"},
        {FormatTimeMsHMSMilli(-5), "00:00:00.000"},
        {FormatTimeMsHMSMilli(7), "00:00:00.007"},
        {FormatTimeUsHMSMilli(1500000), "00:00:01.500"},
        {FormatTimeUsHMSMilli(0), "00:00:00.000"},
        {FormatTimeUsHMSMilli(3723456789), "01:02:03.456"},
        {FormatTimeUsHMSMilli(int64_t(400) * 3600 * 1000000), "400:00:00.000"},
        {FormatTimeSecHMS(360000), "100:00:00"},
        {FormatTimeSecHMS(3723), "01:02:03"},
        {FormatTimeSecHMS(0), "00:00:00"},
        {FormatTimeSecHMS(-3), "00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
}

TEST(TimeText, ParsesTable) {
    // A result of -1 has two meanings. Text of another shape, such as "1:02:03" or a two-digit
    // fraction, leaves the flag true; text of the right length with a non-digit in a number place
    // clears it. A single decimal counts as tenths, so .4 adds 400 ms.
    struct Case {
        const char* text;
        int64_t ms;
        bool ok;
    } const cases[] = {
        {"  01:02:03 ", 3723000, true},
        {"01:02:03.4", 3723400, true},
        {"01:02:03,456", 3723456, true},
        {"00:01:02.500", 62500, true},
        {"00:01:02,500", 62500, true},
        {"99:59:59.999", 359999999, true},
        {"0", 0, true},
        {" 0 ", 0, true},
        {"1:02:03", -1, true},
        {"", -1, true},
        {"01:02:03.45", -1, true},
        {"0a:02:03", -1, false},
        {"01:02:03.4x5", -1, false},
        {"01:02:03.x", -1, false},
        {"01:-2:03", -1, false},
    };
    for (const Case& c : cases) {
        // Starting from the opposite value shows that the parser writes the flag in every case,
        // success included.
        bool ok = !c.ok;
        EXPECT_EQ(ParseTimeText(QString::fromLatin1(c.text), &ok), c.ms) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(TimeText, FormattedMilliTextParsesBack) {
    // The last value, 99:59:59.999, is the largest that still has two-digit hours. The flag
    // argument is left out here, so it is optional.
    for (int64_t ms : {int64_t(0), int64_t(1), int64_t(62500), int64_t(3723456), int64_t(359999999)})
        EXPECT_EQ(ParseTimeText(FormatTimeMsHMSMilli(ms)), ms);
}

} // namespace TimeTextTest_cpp
