// Value lists of the format files and the frame-size rules of the output settings.
#include "export/FormatValueList.h"
#include "core/MemIniFile.h"
#include "export/FormatSizeRules.h"

#include <gtest/gtest.h>

namespace FormatValueListTest_cpp {

namespace {

using namespace ex;

// Pins down, with literal inputs, how the texts of format files become choice lists and how frame
// sizes, bit rates and custom entries are put into steps and limits. ReadParam splits one text
// into a default and its choices, and ReadConfigToCtrl carries such a text from an ini key into a
// ChoiceList, with an optional flag that it both reads and rewrites. The remaining tests call free
// functions that map an aspect number, a size or a rate to a list key, a standard size or a
// quality. The tests share no state, so their order does not matter.
TEST(FormatValueList, ThirdItemIsTheDefaultAndLaterOnesTheChoices) {
    const ValueList list = ReadParam(QStringLiteral(R"( {"a", "b", "25", "24", "25", "30"} )"));
    EXPECT_EQ(list.defaultValue, "25");
    EXPECT_EQ(list.choices, QStringList({"24", "25", "30"}));
}

TEST(FormatValueList, EmptyAndZeroChoicesAreDroppedButTheDefaultIsKept) {
    // Blanks and braces go even from inside quotes, so "1 2" becomes 12 and "{7}" becomes 7. The
    // empty item and the second "0" are dropped from the choices, while the "0" in third place
    // stays as the default.
    const ValueList list = ReadParam(QStringLiteral(R"({"x","y","0","","0","1 2","{7}"})"));
    EXPECT_EQ(list.defaultValue, "0");
    EXPECT_EQ(list.choices, QStringList({"12", "7"}));
    // An empty item still counts as a place. Were it skipped, "c" would move up to third and
    // become the default.
    EXPECT_EQ(ReadParam(QStringLiteral("a,b,,c")).defaultValue, "");
}

TEST(FormatValueList, FewerThanThreeItemsGiveNothing) {
    for (const char* text : {"", "a", "a,b", "{\"a\",\"b\"}"}) {
        const ValueList list = ReadParam(QString::fromLatin1(text));
        EXPECT_TRUE(list.defaultValue.isEmpty()) << text;
        EXPECT_TRUE(list.choices.isEmpty()) << text;
    }
}

// One case of filling a list: the key's text, the flag on entry, and what the list and flag become.
struct FillCase {
    const char* name;
    const char* value; // null: the key is missing
    int flagIn;        // -1: no flag given
    QStringList items;
    // -1 means that nothing is selected.
    int selected;
    // Compared only when a flag was given, so the -1 in the row without a flag is never checked.
    int flagOut;
};

class FormatListFill : public testing::TestWithParam<FillCase> {};

TEST_P(FormatListFill, FillsAndSelects) {
    const FillCase& c = GetParam();
    MemIniFile ini(QString{});
    if (c.value)
        ini.writeString("Parameter", "k", QString::fromLatin1(c.value));
    ChoiceList list;
    // The missing-key row keeps this entry and expects the call to leave both it and the index
    // alone. The other rows start from a cleared list.
    list.items = {"old"};
    list.itemIndex = 0;
    if (c.value)
        list.clear();
    bool flag = c.flagIn == 1;
    ReadConfigToCtrl(ini, "k", c.flagIn < 0 ? nullptr : &flag, list);
    EXPECT_EQ(list.items, c.items);
    EXPECT_EQ(list.itemIndex, c.selected);
    if (c.flagIn >= 0) {
        EXPECT_EQ(flag, c.flagOut == 1);
    }
}

// With default 20 and choices 24 and 25, a false flag puts 20 in front, selects it and turns the
// flag true. A true flag keeps 20 out, selects the first choice and turns false. For the default
// AAC, entries 0 and 2 both match when case is ignored, and index 2 wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatListFill,
    testing::Values(
        FillCase{"DefaultAmongChoices", "a,b,25,24,25,30", 0, {"24", "25", "30"}, 1, 1},
        FillCase{"DefaultMissingInsertedFirst", "a,b,20,24,25", 0, {"20", "24", "25"}, 0, 1},
        FillCase{"FlagSetPreventsInsertion", "a,b,20,24,25", 1, {"24", "25"}, 0, 0},
        FillCase{"NoFlagNoInsertion", "a,b,20,24,25", -1, {"24", "25"}, 0, -1},
        FillCase{"OnlyADefault", "a,b,mp3", 0, {"mp3"}, 0, 1},
        FillCase{"EmptyDefaultAndNoChoices", "a,b,", 1, {}, -1, 0},
        FillCase{"CaseInsensitiveLastMatchWins", "a,b,AAC,aac,mp3,Aac", 0, {"aac", "mp3", "Aac"}, 2, 1},
        FillCase{"MissingKeyKeepsTheList", nullptr, 1, {"old"}, 0, 1}),
    [](const testing::TestParamInfo<FillCase>& i) { return i.param.name; });

TEST(FrameSizeKey, CustomFrameRatioChoosesTheList) {
    struct Case {
        int w, h;
        const char* key;
    };
    // The key is not simply that of the nearest ratio: 850x1000 is 0.85, close to the 0.857 of
    // 1080x1260, yet it takes s_34. Ratios outside the known bands, such as 400x1080 or 1500x1000,
    // and a zero width fall back to "s".
    for (const Case& c :
         {Case{1000, 1000, "s_11"}, Case{1280, 1000, "s_43"}, Case{2560, 1080, "s"}, Case{400, 1080, "s"},
          Case{1920, 1080, "s"}, Case{1080, 1920, "s_916"}, Case{1080, 1260, "s_67"},
          Case{1080, 1440, "s_34"}, Case{850, 1000, "s_34"}, Case{0, 1080, "s"}, Case{1500, 1000, "s"}}) {
        EXPECT_EQ(FrameSizeKeyForAspect(kAspectCustom, {c.w, c.h}), c.key) << c.w << "x" << c.h;
    }
}

TEST(FrameSizeKey, ProjectAspectChoosesTheList) {
    const char* keys[] = {"s", "s_916", "s_43", "s_11", "s_34", "s_67"};
    // The frame is square throughout, so getting anything but s_11 shows that a project aspect
    // overrides the frame's own ratio.
    for (int a = 0; a < 6; ++a)
        EXPECT_EQ(FrameSizeKeyForAspect(a, {1000, 1000}), keys[a]);
    EXPECT_EQ(FrameSizeKeyForAspect(9, {1000, 1000}), "s");
}

TEST(FrameSizeRules, SimilarSizesByLargerSide) {
    struct Case {
        int w, h, cx, cy;
    };
    // Only the larger side counts, and each limit belongs to the smaller step: 550 gives 432x240
    // and 551 gives 640x360. An upright 562x1000 still gets the landscape 960x540.
    for (const Case& c :
         {Case{-5, -5, 1920, 1080}, Case{0, 0, 432, 240}, Case{550, 10, 432, 240}, Case{551, 10, 640, 360},
          Case{1000, 562, 960, 540}, Case{562, 1000, 960, 540}, Case{1201, 0, 1280, 720},
          Case{1600, 900, 1440, 1080}, Case{1601, 900, 1920, 1080}, Case{4000, 3000, 1920, 1080}}) {
        const TSize s = GetSimilarFrameSize(c.w, c.h);
        EXPECT_EQ(s.cx, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(s.cy, c.cy) << c.w << "x" << c.h;
    }
}

TEST(FrameSizeRules, DefaultSizeByAspect) {
    const int sizes[][2] = {{1920, 1080}, {1080, 1920}, {1440, 1080},
                            {1080, 1080}, {1080, 1440}, {1080, 1260}};
    for (int a = 0; a < 6; ++a) {
        EXPECT_EQ(GetDefaultFrameSize(a).cx, sizes[a][0]);
        EXPECT_EQ(GetDefaultFrameSize(a).cy, sizes[a][1]);
    }
    EXPECT_EQ(GetDefaultFrameSize(-1).cx, 1920);
}

TEST(FrameSizeRules, ParsesFrameSizeTexts) {
    struct Case {
        const char* text;
        int w, h;
    };
    // Each side falls back by itself, to 1280 or 720: "x480" keeps its height and takes the
    // default width. Anything after a second separator is ignored.
    for (const Case& c :
         {Case{"1280x720", 1280, 720}, Case{" 1920 X 1080 ", 1920, 1080}, Case{"640*360", 640, 360},
          Case{"", 1280, 720}, Case{"abc", 1280, 720}, Case{"x480", 1280, 480}, Case{"800x600x", 800, 600},
          Case{"Customize", 1280, 720}}) {
        const TSize s = ParseFrameSizeText(QString::fromLatin1(c.text));
        EXPECT_EQ(s.cx, c.w) << c.text;
        EXPECT_EQ(s.cy, c.h) << c.text;
    }
}

TEST(FrameSizeRules, QualityFollowsTheBitRate) {
    // A rate of 0 has no quality. Both limits are inclusive, so standard covers only the rates
    // strictly between them.
    EXPECT_EQ(QualityForVideoRate(0, 4000, 8000), -1);
    EXPECT_EQ(QualityForVideoRate(4000, 4000, 8000), kQualityLow);
    EXPECT_EQ(QualityForVideoRate(4001, 4000, 8000), kQualityStandard);
    EXPECT_EQ(QualityForVideoRate(7999, 4000, 8000), kQualityStandard);
    EXPECT_EQ(QualityForVideoRate(8000, 4000, 8000), kQualityHigh);
}

TEST(FrameSizeRules, CustomValueLimits) {
    // While typing, a value above the limit is replaced by the last argument, and the limit itself
    // passes. On leaving the box, the value is moved to the nearest limit instead, so 100 becomes
    // 240.
    EXPECT_EQ(CustomEditWhileTyping(CustomEdit::Width, 2000, 1280), 1280);
    EXPECT_EQ(CustomEditWhileTyping(CustomEdit::Height, 1920, 720), 1920);
    EXPECT_EQ(CustomEditWhileTyping(CustomEdit::FrameRate, 61, 25), 25);
    EXPECT_EQ(CustomEditOnLeave(CustomEdit::Width, 100), 240);
    EXPECT_EQ(CustomEditOnLeave(CustomEdit::Height, 5000), 1920);
    EXPECT_EQ(CustomEditOnLeave(CustomEdit::FrameRate, 0), 1);
    EXPECT_EQ(CustomEditOnLeave(CustomEdit::VideoRate, 50), 100);
    // The bit-rate box holds the upper limit: every digit count it takes can reach the cap.
    EXPECT_EQ(CustomEditOnLeave(CustomEdit::VideoRate, 999999), 204800);
    const QString largest(CustomEditMaxDigits(CustomEdit::VideoRate), QLatin1Char('9'));
    EXPECT_GE(largest.toInt(), 204800);
    EXPECT_EQ(CustomEditMaxDigits(CustomEdit::Width), 4);
}

} // namespace

} // namespace FormatValueListTest_cpp
