// Subtitle files as users have them: encodings, time forms, numbering and noise.
#include "text/SrtCues.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

const QString kTwoCues = QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,500\r\n你好\r\n\r\n"
                                        "2\r\n00:00:03,000 --> 00:00:04,000\r\nsecond line\r\nmore\r\n");

} // namespace

TEST(SrtTime, ReadsTheFormsUsersHave) {
    struct Case {
        const char* text;
        int64_t us;
    } cases[] = {
        {"0", 0},
        {"00:00:05", 5000000},
        {"00:00:05.5", 5500000},
        {"00:00:05,500", 5500000},
        {"00:00:05.500", 5500000},
        {"0:00:05,500", 5500000},        // one-digit hours
        {"100:00:00,001", 360000001000}, // hours beyond 99, as the writer writes them
        {" 01:02:05,004 ", 3725004000},
        {"00:61:00,000", -1},
        {"00:00:5,000", -1},
        {"aa:bb:cc,ddd", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSrtTime(QString::fromLatin1(c.text)), c.us) << c.text;
}

TEST(SrtParse, CuesWordsAndNumbering) {
    const QString text = QStringLiteral(
        "1\n00:00:01,000 --> 00:00:02,000\n\n\nafter blanks\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\n2019\n\n"                 // a words line that is a number
        "3\n00:00:05,000 --> 00:00:04,000\nend before start\n\n"     // skipped, not numbered
        "7\n00:00:06.5 --> 00:00:07\ntwo\nlines\n-->arrow words\n\n" // broken numbering, dot times
        "8\n00:00:08,000 --> 00:00:09,000\n\n9\n");                  // no words: empty
    const QList<TSRTSubtitleInfo> cues = ParseSrtText(text);
    ASSERT_EQ(cues.size(), 4);
    EXPECT_EQ(cues[0].SubtitleText, QStringLiteral("after blanks"));
    EXPECT_EQ(cues[1].SubtitleText, QStringLiteral("2019"));
    EXPECT_EQ(cues[1].nIndex, 2);
    EXPECT_EQ(cues[2].nIndex, 3);
    EXPECT_EQ(cues[2].startTime, 6500);
    EXPECT_EQ(cues[2].endTime, 7000);
    EXPECT_EQ(cues[2].SubtitleText, QStringLiteral("two\r\nlines\r\n-->arrow words"));
    EXPECT_TRUE(cues[3].SubtitleText.isEmpty());
    // A time line as the very last line opens no cue; plain text has none.
    EXPECT_TRUE(ParseSrtText(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n")).isEmpty());
    EXPECT_TRUE(ParseSrtText(QStringLiteral("just words\nmore words\n")).isEmpty());
}

TEST(SrtParse, VoiceToTextTakesOneLine) {
    const QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n first \n second \n"
                                        "2\n00:00:03,000 --> 00:00:04,000\n\n\nx\n");
    const QList<TSRTSubtitleInfo> cues = ParseSrtText(text, true);
    ASSERT_EQ(cues.size(), 2);
    EXPECT_EQ(cues[0].SubtitleText, QStringLiteral("second"));
    EXPECT_TRUE(cues[1].SubtitleText.isEmpty());
}

TEST(SrtFile, EveryEncodingReadsTheSameCues) {
    QTemporaryDir dir;
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QStringEncoder utf8bom(QStringConverter::Utf8, QStringConverter::Flag::WriteBom);
    QByteArray gbk;
    // "你好" in GBK.
    gbk = QByteArray("1\r\n00:00:01,000 --> 00:00:02,500\r\n\xC4\xE3\xBA\xC3\r\n\r\n"
                     "2\r\n00:00:03,000 --> 00:00:04,000\r\nsecond line\r\nmore\r\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"le.srt", le.encode(kTwoCues)},
        {"be.srt", be.encode(kTwoCues)},
        {"bom.srt", utf8bom.encode(kTwoCues)},
        {"plain.srt", kTwoCues.toUtf8()}, // two CJK characters: every non-ASCII run has even length
        {"gbk.srt", gbk},
    };
    for (const auto& f : files) {
        QList<TSRTSubtitleInfo> cues;
        ASSERT_EQ(ReadSrtFile(writeBytes(dir, QString::fromLatin1(f.name), f.bytes), cues), SrtReadResult::Ok)
            << f.name;
        ASSERT_EQ(cues.size(), 2) << f.name;
        EXPECT_EQ(cues[0].SubtitleText, QStringLiteral("你好")) << f.name;
        EXPECT_EQ(cues[0].endTime, 2500) << f.name;
        EXPECT_EQ(cues[1].SubtitleText, QStringLiteral("second line\r\nmore")) << f.name;
    }
    QList<TSRTSubtitleInfo> cues;
    EXPECT_EQ(ReadSrtFile(dir.filePath(QStringLiteral("none.srt")), cues), SrtReadResult::Missing);
    EXPECT_EQ(ReadSrtFile(writeBytes(dir, QStringLiteral("words.txt"), "only words\r\n"), cues),
              SrtReadResult::NoCue);
}

TEST(SrtFile, LastEndTime) {
    QTemporaryDir dir;
    int64_t end = -1;
    EXPECT_TRUE(GetSrtLastEndTime(writeBytes(dir, QStringLiteral("a.srt"), kTwoCues.toUtf8()), end));
    EXPECT_EQ(end, 4000000);
    const QString broken = writeBytes(dir, QStringLiteral("b.srt"),
                                      "1\n00:00:01,000 --> 00:00:09,000\nx\n\n2\n00:00:05,000 --> bad\ny\n");
    EXPECT_TRUE(GetSrtLastEndTime(broken, end));
    EXPECT_EQ(end, 9000000);
    EXPECT_FALSE(GetSrtLastEndTime(dir.filePath(QStringLiteral("missing.srt")), end));
    EXPECT_EQ(end, 0);
}
