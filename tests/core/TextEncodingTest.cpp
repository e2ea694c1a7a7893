#include "core/TextEncoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace TextEncodingTest_cpp {

TEST(TextEncoding, DbcsTable) {
    // A run of high bytes has to be of even length when an ASCII byte ends it: B0 A1 41 passes
    // with two, B0 41 fails with one, E4 BD A0 41 fails with three. A zero byte also fails the
    // text.
    struct Case {
        QByteArray bytes;
        bool dbcs;
    } const cases[] = {
        {QByteArray(), true},
        {QByteArray("\xB0\xA1\x41", 3), true},
        {QByteArray("\xB0\x41", 2), false},
        {QByteArray("\x41\x00\x41", 3), false},
        {QByteArray("plain ascii"), true},
        {QByteArray("\xC4\xE3\xBA\xC3", 4), true},  // GBK "你好"
        {QByteArray("\xE4\xBD\xA0\x41", 4), false}, // three-byte UTF-8 character
        {QByteArray("\x41\xE4\xBD\xA0", 4), true},  // the last run is not tested
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDbcsText(c.bytes), c.dbcs) << c.bytes.toHex().toStdString();
}

TEST(TextEncoding, DetectsTheMarkOfAFile) {
    QTemporaryDir dir;
    struct Case {
        QByteArray head;
        const char* name;
        const char* lower;
    } const cases[] = {
        {QByteArray("\xFF\xFE\x41\x00", 4), "tfUnicode", "tfunicode"},
        {QByteArray("\xFE\xFF\x00\x41", 4), "tfUnicodeBigEndian", "tfunicodeuigendian"},
        {QByteArray("\xEF\xBB\xBF\x41", 4), "tfUtf8", "tfutf8"},
        {QByteArray("\xEF\xBB", 2), "tfUtf8", "tfutf8"},
        {QByteArray("1\r\n00:00:01,000", 15), "tfAnsi", "tfansi"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::number(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.head);
        f.close();
        EXPECT_EQ(DetectTextEncoding(path), c.name);
        // Starts as the opposite of the expected value, so the check shows that the call sets it.
        bool ok = false;
        EXPECT_EQ(DetectTextEncodingLower(path, &ok), c.lower);
        EXPECT_TRUE(ok);
    }
    // The two variants differ for an unreadable file: this one answers as for unmarked text, the
    // other returns an empty name and clears the flag.
    EXPECT_EQ(DetectTextEncoding(dir.filePath("missing")), "tfAnsi");
    bool ok = true;
    EXPECT_EQ(DetectTextEncodingLower(dir.filePath("missing"), &ok), "");
    EXPECT_FALSE(ok) << "an unreadable list file is an error to the caller";
}

TEST(TextEncoding, Utf8CopiesAndEscapes) {
    const QString text = QString::fromUtf8("路径/é.mp4");
    const QByteArray utf8 = StrToUtf8Alloc(text);
    // Equal lengths show that the buffer ends in a null and has none inside.
    EXPECT_EQ(std::strlen(utf8.constData()), size_t(utf8.size()));
    EXPECT_EQ(QString::fromUtf8(utf8.constData()), text);
    EXPECT_EQ(WideToUtf8Alloc(L"\u8def.mp4"), QString::fromUtf8("路.mp4").toUtf8());
    // The count includes the terminating null: the text takes 3 + 3 + 1 + 2 + 4 = 13 bytes, so 14
    // is expected, and an empty text gives 1.
    EXPECT_EQ(Utf8ByteCount(text), utf8.size() + 1);
    EXPECT_EQ(Utf8ByteCount(QString()), 1);
    // Counting stops at the embedded null: two letters plus the terminator make 3.
    EXPECT_EQ(Utf8ByteCount(QString("ab") + QChar(0) + "cd"), 3);

    // The initial "x" has to survive, since the escapes are appended to the result.
    QString result = "x";
    // Each UTF-16 unit is escaped by itself, plain letters included, so the surrogate pair gives
    // two sequences.
    EscapeUnicode(QString::fromUtf8("A中") + QChar(0xD83D) + QChar(0xDE00), result);
    EXPECT_EQ(result, "x\\u0041\\u4e2d\\ud83d\\ude00");
}

} // namespace TextEncodingTest_cpp
