/*
 * Checks how a raw font list is filtered, ordered by locale and flagged for YaHei.
 */
#include "shell/FontList.h"

#include <gtest/gtest.h>

namespace FontListTest_cpp {

TEST(FontList, ChineseLocaleListsNonLatinNamesFirst) {
    const QStringList screen = {"Arial",        "@SimSun", "微软雅黑", "Wingdings",
                                "Cambria Math", "宋体",    "Courier"};
    const TFontList zh = OrderFontList(screen, "zh");
    // "@SimSun", "Wingdings" and "Cambria Math" drop out; each group keeps its input order.
    EXPECT_EQ(zh.names, QStringList({"微软雅黑", "宋体", "Arial", "Courier"}));
    EXPECT_TRUE(zh.hasYaHei);

    const TFontList en = OrderFontList(screen, "en");
    // Same fonts dropped, but input order stays.
    EXPECT_EQ(en.names, QStringList({"Arial", "微软雅黑", "宋体", "Courier"}));
    EXPECT_TRUE(en.hasYaHei);

    // The lower-case English name also sets the flag.
    EXPECT_TRUE(OrderFontList({"microsoft yahei"}, "de").hasYaHei);
    EXPECT_FALSE(OrderFontList({"Arial", "Noto Sans CJK SC"}, "zh").hasYaHei);
}

} // namespace FontListTest_cpp
