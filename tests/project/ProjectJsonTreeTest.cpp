// The project text's own parser: every text it reads gives the values QJsonDocument gives, and
// every text it is not sure about is left to QJsonDocument.
#include "project/ProjectJsonTree.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>
#include <gtest/gtest.h>

namespace ProjectJsonTreeTest_cpp {

using namespace pj;

namespace {

// The text as Qt reads it, in the same tree form.
std::shared_ptr<const JsonTree> qtTree(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    EXPECT_TRUE(doc.isObject()) << text.toStdString();
    return JsonTree::FromDocument(doc);
}

// The number at "a" as the reader takes it: its value and whether Qt holds it as an integer.
struct Number {
    bool integer;
    double value;
    qint64 exact;
};
Number numberAt(const JsonTree& tree) {
    const QJsonValue v = tree.root().value("a").toNumber();
    const QVariant held = v.toVariant();
    return {held.typeId() == QMetaType::LongLong, v.toDouble(), held.toLongLong()};
}

} // namespace

TEST(ProjectJsonTree, ReadsTheValuesQtReads) {
    const QByteArray texts[] = {
        "{}",
        " \r\n\t{ \"a\" : 1 , \"b\" : [ ] , \"c\" : { } } \n",
        "{\"t\":true,\"f\":false,\"n\":null,\"s\":\"\",\"arr\":[1,\"x\",[2,[3]],{\"k\":null}]}",
        // escapes, and text of several scripts raw and escaped
        R"({"p":"C:\\Users\\\u5f20\u4e09\/clip \"1\".mp4","q":"\b\f\n\r\t","r":"\u0000\u007f\u00e9\u4e2d"})",
        // a character past U+FFFF escaped as its pair of surrogates, as the writer does
        R"({"t":"Hello \ud83d\ude00 world \uD83C\uDFAC","u":"\udbff\udffd"})",
        "{\"p\":\"/home/\xe5\xbc\xa0\xe4\xb8\x89/\xf0\x9f\x8e\xac clip.mp4\",\"e\":\"\xc3\xa9\"}",
        // numbers at the ends of what the file's fields hold, and the forms Qt turns into integers
        "{\"a\":9223372036854775807,\"b\":-9223372036854775808,\"c\":2147483648,\"d\":-0,\"e\":0}",
        "{\"a\":1e2,\"b\":5.0,\"c\":-0.0,\"d\":0.5e1,\"e\":9.2e18,\"f\":-9.223372036854775808e18}",
        "{\"a\":0.1,\"b\":-1.5E-3,\"c\":1.7976931348623157e308,\"d\":2.2250738585072014e-308,\"e\":1e19,"
        "\"f\":9223372036854775808.0,\"g\":123456789012345678,\"i\":1234567890123456789,\"h\":0."
        "333333333333333314829616256247}",
        // keys in any order, a key that is a prefix of another
        "{\"Left\":0.25,\"LeftOffset\":1,\"L\":2,\"\":3}",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto own = JsonTree::Parse(text);
        ASSERT_TRUE(own);
        EXPECT_TRUE(JsonTree::Same(own->rootValue(), qtTree(text)->rootValue()));
    }
}

TEST(ProjectJsonTree, TheValuesThemselves) {
    const auto tree = JsonTree::Parse(R"({"p":"a\\b\/c\u4e2d\"","n":-12,"x":[1,2,3],"o":{"k":true}})");
    ASSERT_TRUE(tree);
    const JsonObject root = tree->root();
    EXPECT_EQ(root.value("p").toString(), QString::fromUtf8("a\\b/c\xe4\xb8\xad\""));
    EXPECT_EQ(root.value("n").toNumber().toInteger(), -12);
    EXPECT_TRUE(root.value("o").toObject().value("k").toBool());
    EXPECT_TRUE(root.value("missing").isUndefined());
    EXPECT_FALSE(root.value("x").isObject());
    EXPECT_TRUE(root.value("x").toObject().value("k").isUndefined());
    int sum = 0;
    for (const JsonValue& v : root.value("x").toArray())
        sum += int(v.toNumber().toInteger());
    EXPECT_EQ(sum, 6);
    // Asked in any order, over and over: each look-up finds its key wherever the last one ended.
    for (int round = 0; round < 3; ++round)
        for (const char* key : {"o", "p", "x", "n", "p", "none", "o"})
            EXPECT_EQ(root.value(key).isUndefined(), QByteArray(key) == "none") << key;

    struct Case {
        const char* text;
        bool integer;
        double value;
        qint64 exact;
    } numbers[] = {
        {"{\"a\":9223372036854775807}", true, 9223372036854775807.0, INT64_MAX},
        {"{\"a\":-9223372036854775808}", true, -9223372036854775808.0, INT64_MIN},
        {"{\"a\":123456789012345678}", true, 123456789012345678.0, 123456789012345678},
        {"{\"a\":-0.0}", true, 0, 0},
        {"{\"a\":1e2}", true, 100, 100},
        {"{\"a\":9223372036854775808.0}", false, 9223372036854775808.0, 0},
        {"{\"a\":0.1}", false, 0.1, 0},
        {"{\"a\":-1e300}", false, -1e300, 0},
    };
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.text);
        const auto own = JsonTree::Parse(c.text);
        ASSERT_TRUE(own);
        const Number n = numberAt(*own), qt = numberAt(*qtTree(c.text));
        EXPECT_EQ(n.integer, c.integer);
        EXPECT_EQ(n.value, c.value);
        if (c.integer)
            EXPECT_EQ(n.exact, c.exact);
        EXPECT_EQ(n.integer, qt.integer);
        EXPECT_EQ(n.value, qt.value);
        EXPECT_EQ(n.exact, qt.exact);
    }
}

// What Qt reads in a way of its own (or refuses) is left to it: the caller parses those texts with
// QJsonDocument, which keeps its verdict, its error and its offset.
TEST(ProjectJsonTree, LeavesToQtWhatItReadsItsOwnWay) {
    const QByteArray texts[] = {
        "",
        "   ",
        "[1,2]",
        "\"text\"",
        "{\"a\":1",
        "{\"a\":1} x",
        "{\"a\":1,}",
        "{\"a\":[1,]}",
        "{\"a\" 1}",
        "{a:1}",
        "{\"a\":tru}",
        "{\"a\":\"open}",
        "{\"a\":1,\"a\":2}",                 // Qt keeps the last
        "{\"o\":{\"k\":1,\"x\":2,\"k\":3}}", // also inside
        "{\"a\":\"\\udc00\"}",               // an escaped surrogate alone
        "{\"a\":\"\\ud83cx\"}",
        "{\"a\":\"\\ud83c\\u0041\"}",
        "{\"a\":\"\\ud83c\\ud83c\"}",
        "{\"a\":\"\\ud83c\"}",
        "{\"a\":\"\\ufffe\"}",
        "{\"a\":\"\\x\"}", // Qt reads an unknown escape as its letter
        "{\"a\":\"tab\there\"}",
        "{\"a\":\"\xed\xa0\x80\"}", // a surrogate in UTF-8
        "{\"a\":\"\xc0\x80\"}",     // an overlong form
        "{\"a\":\"\xff\"}",
        "{\"a\":\"\xe4\xb8\"}", // cut short
        "{\"a\":\"\xef\xbf\xbe\"}",
        "{\"k\\u0065y\":1}", // an escaped key
        "{\"a\":1.}",
        "{\"a\":.5}",
        "{\"a\":01}",
        "{\"a\":+1}",
        "{\"a\":-}",
        "{\"a\":1e}",
        "{\"a\":1e400}",
        "{\"a\":1e-400}",
        "{\"a\":5e-324}",
        "{\"a\":9223372036854775808}",
        "{\"a\":-9223372036854775809}",
        "\xef\xbb\xbf{\"a\":1}",
        QByteArray(300, '[') + QByteArray(300, ']'),
        "{\"a\":" + QByteArray(250, '[') + QByteArray(250, ']') + "}",
    };
    for (const QByteArray& text : texts)
        EXPECT_FALSE(JsonTree::Parse(text)) << text.toStdString();
}

TEST(ProjectJsonTree, SameTellsDifferentTreesApart) {
    const char* pairs[][2] = {
        {"{\"a\":1}", "{\"a\":2}"},         {"{\"a\":1}", "{\"b\":1}"},
        {"{\"a\":1}", "{\"a\":1,\"b\":1}"}, {"{\"a\":1}", "{\"a\":1.5}"},
        {"{\"a\":\"x\"}", "{\"a\":\"y\"}"}, {"{\"a\":[1,2]}", "{\"a\":[2,1]}"},
        {"{\"a\":null}", "{\"a\":false}"},  {"{\"a\":{}}", "{\"a\":[]}"},
    };
    for (const auto& p : pairs) {
        const auto a = JsonTree::Parse(p[0]), b = JsonTree::Parse(p[1]);
        ASSERT_TRUE(a && b);
        EXPECT_FALSE(JsonTree::Same(a->rootValue(), b->rootValue())) << p[0] << " " << p[1];
        EXPECT_TRUE(JsonTree::Same(a->rootValue(), qtTree(p[0])->rootValue())) << p[0];
    }
}

} // namespace ProjectJsonTreeTest_cpp
