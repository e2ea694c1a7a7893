// The one reader of JSON numbers: values beyond a type are clamped and said to be, never cast
// (a cast of 1e19 to a 64-bit integer is undefined behaviour).
#include "core/JsonNumber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

namespace JsonNumberTest_cpp {

namespace {

// The value of "v" in a document parsed from text, as a file would hold it.
QJsonValue parsed(const char* number) {
    // Text that fails to parse gives an empty object and so an undefined value, which the reader
    // reports as NotANumber.
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + number + "}").object().value("v");
}

} // namespace

TEST(JsonNumber, SixtyFourBitTimesTable) {
    struct Case {
        const char* text;
        jsonnum::Fit fit;
        int64_t value;
    };
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // The two limits and their neighbours fix the edge: 9223372036854775807 is in range, while one
    // more is clamped back to it. As doubles both would be 2^63, so a reader that went through
    // double could not tell them apart. Fractions are cut towards zero on both sides: 2.9 gives 2
    // and -2.9 gives -2.
    const Case cases[] = {
        {"0", jsonnum::Fit::InRange, 0},
        {"3661000000", jsonnum::Fit::InRange, 3661000000LL},
        {"9007199254740993", jsonnum::Fit::InRange, 9007199254740993LL}, // past 2^53: exact
        {"9223372036854775807", jsonnum::Fit::InRange, kMax},
        {"-9223372036854775808", jsonnum::Fit::InRange, kMin},
        {"2.9", jsonnum::Fit::InRange, 2},
        {"-2.9", jsonnum::Fit::InRange, -2},
        {"1e19", jsonnum::Fit::Clamped, kMax},
        {"9223372036854775808", jsonnum::Fit::Clamped, kMax},
        {"-1e19", jsonnum::Fit::Clamped, kMin},
        {"1e308", jsonnum::Fit::Clamped, kMax},
        {"\"12\"", jsonnum::Fit::NotANumber, 77},
        {"true", jsonnum::Fit::NotANumber, 77},
        {"null", jsonnum::Fit::NotANumber, 77},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so the NotANumber rows, which expect 77, prove that the output
        // is left untouched.
        int64_t out = 77;
        EXPECT_EQ(jsonnum::ReadJsonNumber(parsed(c.text), out), c.fit) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    int64_t missing = 5;
    // An undefined value is what a lookup of an absent key returns, so a caller's preset default
    // survives a missing key.
    EXPECT_EQ(jsonnum::ReadJsonNumber(QJsonValue(QJsonValue::Undefined), missing), jsonnum::Fit::NotANumber);
    EXPECT_EQ(missing, 5);
}

TEST(JsonNumber, ThirtyTwoBitFloatAndDouble) {
    int32_t i = 0;
    EXPECT_EQ(jsonnum::ReadJsonNumber(parsed("2147483647"), i), jsonnum::Fit::InRange);
    EXPECT_EQ(i, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(jsonnum::ReadJsonNumber(parsed("2147483648"), i), jsonnum::Fit::Clamped);
    EXPECT_EQ(i, std::numeric_limits<int32_t>::max());
    // The variable still holds the maximum from the step before, so reading the minimum shows that
    // a clamped value is written.
    EXPECT_EQ(jsonnum::ReadJsonNumber(parsed("-1e19"), i), jsonnum::Fit::Clamped);
    EXPECT_EQ(i, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(jsonnum::ReadJsonNumber(parsed("-7.5"), i), jsonnum::Fit::InRange);
    EXPECT_EQ(i, -7);

    float f = 0;
    EXPECT_EQ(jsonnum::ReadJsonNumber(parsed("0.25"), f), jsonnum::Fit::InRange);
    EXPECT_FLOAT_EQ(f, 0.25f);
    // The largest float is about 3.4e38, so 1e39 must clamp to that finite limit and not turn into
    // infinity.
    EXPECT_EQ(jsonnum::ReadJsonNumber(parsed("1e39"), f), jsonnum::Fit::Clamped);
    EXPECT_EQ(f, std::numeric_limits<float>::max());
    EXPECT_EQ(jsonnum::ReadJsonNumber(parsed("-1e300"), f), jsonnum::Fit::Clamped);
    EXPECT_EQ(f, -std::numeric_limits<float>::max());

    double d = 0;
    EXPECT_EQ(jsonnum::ReadJsonNumber(parsed("1e300"), d), jsonnum::Fit::InRange);
    EXPECT_EQ(d, 1e300);
}

TEST(JsonNumber, TheReasonNamesKeyAndValue) {
    // The reason has to quote the number as the file gave it, not the limit it was clamped to.
    const QString reason = jsonnum::NumberRangeReason("TotalTime", parsed("1e19"));
    EXPECT_TRUE(reason.contains("\"TotalTime\"")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("1e+19")) << reason.toStdString();
}

} // namespace JsonNumberTest_cpp
