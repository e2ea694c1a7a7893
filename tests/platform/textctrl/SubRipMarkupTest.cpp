// The markup of subtitle files read into plain words and styled parts.
#include "textctrl/SubRipMarkup.h"

#include <gtest/gtest.h>

namespace SubRipMarkupTest_cpp {

using namespace textctrl;

namespace {

// A span as text: "start+length:bius#colour".
QString spanText(const MarkupSpan& s) {
    // Each arg() fills the lowest marker left, and an unset style gives an empty string, so bold
    // over 4 characters from 2 reads "2+4:b". Colours print as lower-case "#rrggbb", which lets
    // the name "red" compare equal to "#ff0000".
    return QStringLiteral("%1+%2:%3%4%5%6%7")
        .arg(s.start)
        .arg(s.length)
        .arg(s.bold ? "b" : "")
        .arg(s.italic ? "i" : "")
        .arg(s.underline ? "u" : "")
        .arg(s.strike ? "s" : "")
        .arg(s.color.isValid() ? s.color.name() : QString());
}

} // namespace

// Spans count in the plain text, not in the source: in "a <B>bold</b> word" the word starts at 2.
// They don't overlap; a change of style begins a new one, so "bold " gives 0+5 with b and the
// nested "both" gives 5+4 with bi. Closing an inner font tag brings the outer colour back.
// Unstyled text has no span, an unclosed tag runs to the end, and a line break counts as two
// characters when written as "\r\n".
TEST(SubRipMarkup, TagsBecomeStylesOfTheirWords) {
    const struct {
        const char* text;
        const char* plain;
        QStringList spans;
    } cases[] = {
        {"no markup", "no markup", {}},
        {"<i>all</i>", "all", {"0+3:i"}},
        {"a <B>bold</b> word", "a bold word", {"2+4:b"}},
        {"<b>bold <i>both</i></b> none", "bold both none", {"0+5:b", "5+4:bi"}},
        {"<font color=\"#00ff00\">green</font>", "green", {"0+5:#00ff00"}},
        {"<font color=red>red</font>", "red", {"0+3:#ff0000"}},
        {"<font color='00ff00'><u>green</u></font>", "green", {"0+5:u#00ff00"}},
        {"<font color=\"#ff0000\">r<font color=\"#0000ff\">b</font>r</font>",
         "rbr",
         {"0+1:#ff0000", "1+1:#0000ff", "2+1:#ff0000"}},
        {"<font face=\"Arial\">kept plain</font>", "kept plain", {}},
        {"a < b and c > d", "a < b and c > d", {}},
        {"<br> and <bx>", " and ", {}},          // tags the drawing does not know: not drawn
        {"<b x>not a tag</b>", "not a tag", {}}, // nor styling
        {"</xyz>gone<xyz a=\"1\"/>", "gone", {}},
        {"<s>struck</s> out", "struck out", {"0+6:s"}},
        {"< u>Elephant's < s>Dream< /  u  >< / s    >", "Elephant's Dream", {"0+11:u", "11+5:us"}},
        {"<<u>At the left</u>", "<At the left", {"1+11:u"}},
        {"I <3 you, 1 < 2", "I <3 you, 1 < 2", {}},
        {"unclosed <i>to the end", "unclosed to the end", {"9+10:i"}},
        {"</i>stray close", "stray close", {}},
        {"<i>two\r\nlines</i>", "two\r\nlines", {"0+10:i"}},
    };
    for (const auto& c : cases) {
        const MarkedText m = ParseSubRipMarkup(QString::fromUtf8(c.text));
        EXPECT_EQ(m.plain, QString::fromUtf8(c.plain)) << c.text;
        QStringList got;
        for (const MarkupSpan& s : m.spans)
            got << spanText(s);
        // Compares the whole list, so order matters and an extra span fails too.
        EXPECT_EQ(got, c.spans) << c.text;
    }
}

// "{\anN}" and other override blocks are never drawn; the last "\anN" says where the words stand.
TEST(SubRipMarkup, OverrideBlocksAreNotDrawnAndTheirPlaceIsRead) {
    // Position 0 means no place was given, which is also the result for "\an0". Braces count as an
    // override block only with a backslash inside; otherwise they stay in the words.
    const struct {
        const char* text;
        const char* plain;
        int position;
    } cases[] = {
        {"{\\an8}at the top", "at the top", 8},
        {"{\\an8}{\\i1}two blocks", "two blocks", 8},
        {"{\\pos(10,20)\\an7}inside one block", "inside one block", 7},
        {"{\\b1}no place", "no place", 0},
        {"{\\an0}not a place", "not a place", 0},
        {"{braces} without a backslash", "{braces} without a backslash", 0},
        {"<i>{\\an2}styled</i>", "styled", 2},
        {"plain", "plain", 0},
    };
    for (const auto& c : cases) {
        const MarkedText m = ParseSubRipMarkup(QString::fromUtf8(c.text));
        EXPECT_EQ(m.plain, QString::fromUtf8(c.plain)) << c.text;
        EXPECT_EQ(m.position, c.position) << c.text;
        // The separate position function has to agree with the full parse for the same text.
        EXPECT_EQ(SubRipPosition(QString::fromUtf8(c.text)), c.position) << c.text;
    }
}

} // namespace SubRipMarkupTest_cpp
