/*
 * Checks how a language's table index is found from a file name or a language code, and what
 * unknown input falls back to.
 */
#include "core/LanguageTables.h"

#include <gtest/gtest.h>

namespace LanguageTablesTest_cpp {

// The name counts without folder and ending, in any case; after a '_' only the part up to the dot
// counts. Anything unknown gives 2.
TEST(LanguageTables, IndexFromFileName) {
    struct Case {
        const char* path;
        int index;
    } const cases[] = {
        {"/opt/vantelo/data/Lang/german.ini", 5},
        {"Lang/Chinese(Simplified).ini", 0},
        {"Lang/CHINESE(TRADITIONAL).ini", 1},
        {"Vantelo_Italian.ini", 13},
        {"Vantelo_Japanese", 2}, // no dot after the '_': nothing between them
        {"Lang/Klingon.ini", 2},
        {"Dutch", 12},
        {"", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageIndexFromFileName(QString::fromLatin1(c.path)), c.index) << c.path;
}

// Unknown codes fall back to 0, unlike file names.
TEST(LanguageTables, CodeIndexIsCaseSensitive) {
    EXPECT_EQ(LanguageCodeIndex("en-US"), 2);
    EXPECT_EQ(LanguageCodeIndex("EN-US"), 0);
    EXPECT_EQ(LanguageCodeIndex("it-IT"), 13);
    EXPECT_EQ(LanguageCodeIndex("zh-TW"), 1);
    EXPECT_EQ(LanguageCodeIndex("xx"), 0);
    EXPECT_EQ(QString(LanguageNames[8]), "Portuguese");
    EXPECT_EQ(QString(LanguageCodes[8]), "pt-PT");
}

} // namespace LanguageTablesTest_cpp
