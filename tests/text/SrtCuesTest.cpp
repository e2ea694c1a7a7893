// Subtitle files as users have them: encodings, time forms, numbering and noise.
#include "text/SrtCues.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iconv.h>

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

// text in a code page through iconv (the way another program wrote the file).
QByteArray encodeIn(const char* codec, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(codec, "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    QByteArray out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return {};
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}

// A film's worth of cues: lines taken in turn, each with its number and time.
QString film(const QStringList& lines, int cues) {
    QString text;
    for (int i = 0; i < cues; ++i)
        text += QStringLiteral("%1\r\n00:%2:%3,000 --> 00:%2:%3,900\r\n%4\r\n\r\n")
                    .arg(i + 1)
                    .arg(i / 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(lines.at(i % lines.size()));
    return text;
}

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

// Real files in every encoding subtitle files come in: without a byte-order mark, a file that is
// not UTF-8 goes by the detector when it is long, else by the user's code page and the next
// likely ones.
TEST(SrtFile, EachEncodingGivesItsCuesAndWords) {
    const QStringList french = {QStringLiteral("ÉVÉNEMENTS DE L'ÉTÉ"),
                                QStringLiteral("Où est le garçon ?"),
                                QStringLiteral("Je t'ai déjà dit ça, c'est fini."),
                                QStringLiteral("Ce n'était qu'un rêve à Noël."),
                                QStringLiteral("Très bien, à demain."),
                                QStringLiteral("Qu'est-ce que tu fais là ?")};
    const QStringList simplified = {
        QStringLiteral("我们今天晚上一起去看电影好不好"), QStringLiteral("这部电影的导演非常有名"),
        QStringLiteral("你知道他为什么没有来吗"), QStringLiteral("我觉得我们应该早点回家"),
        QStringLiteral("明天的会议改到下午三点")};
    const QStringList traditional = {
        QStringLiteral("我們今天晚上一起去看電影好不好"), QStringLiteral("這部電影的導演非常有名"),
        QStringLiteral("你知道他為什麼沒有來嗎"), QStringLiteral("我覺得我們應該早點回家"),
        QStringLiteral("明天的會議改到下午三點")};
    const QString mixed = film({QStringLiteral("Grüße aus 東京"), QStringLiteral("ÉVÉNEMENTS")}, 4);
    QStringEncoder utf8bom(QStringConverter::Utf8, QStringConverter::Flag::WriteBom);
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QStringEncoder le32(QStringConverter::Utf32LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be32(QStringConverter::Utf32BE, QStringConverter::Flag::WriteBom);
    const struct {
        const char* name;
        QByteArray bytes;
        int cues;
        QString first, third;
    } files[] = {
        {"utf8.srt", mixed.toUtf8(), 4, QStringLiteral("Grüße aus 東京"), QStringLiteral("Grüße aus 東京")},
        {"utf8bom.srt", utf8bom.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"utf16le.srt", le.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"utf16be.srt", be.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"utf32le.srt", le32.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"utf32be.srt", be32.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"gbk.srt", encodeIn("GBK", film(simplified, 40)), 40, simplified.at(0), simplified.at(2)},
        {"big5.srt", encodeIn("BIG5", film(traditional, 40)), 40, traditional.at(0), traditional.at(2)},
        {"cp1252.srt", encodeIn("WINDOWS-1252", film(french, 120)), 120, french.at(0), french.at(2)},
    };
    QTemporaryDir dir;
    for (const auto& f : files) {
        ASSERT_FALSE(f.bytes.isEmpty()) << f.name;
        QList<TSRTSubtitleInfo> cues;
        ASSERT_EQ(ReadSrtFile(writeBytes(dir, QString::fromLatin1(f.name), f.bytes), cues), SrtReadResult::Ok)
            << f.name;
        ASSERT_EQ(cues.size(), f.cues) << f.name;
        EXPECT_EQ(cues.at(0).SubtitleText, f.first) << f.name;
        EXPECT_EQ(cues.at(2).SubtitleText, f.third) << f.name;
        EXPECT_EQ(cues.last().endTime, (f.cues - 1) / 60 * 60000 + (f.cues - 1) % 60 * 1000 + 900) << f.name;
    }
}

// Short texts have too little for the detector: the user's code page first, then Big5, then
// Windows-1252, the first that decodes every byte.
TEST(SrtFile, AShortFileTriesTheLikelyCodePagesInTurn) {
    QString text;
    // "café\r\n" ends a GBK lead byte (0xE9) with a line break: not GBK, not Big5.
    ASSERT_TRUE(DecodeSubtitleBytes(QByteArray("un caf\xE9\r\n"), text, "GBK"));
    EXPECT_EQ(text, QStringLiteral("un café\r\n"));
    // Big5 "你好" (A7 41 A6 6E) is also GBK; a Big5 user's own code page reads it right.
    ASSERT_TRUE(DecodeSubtitleBytes(QByteArray("\xA7\x41\xA6\x6E"), text, "BIG5"));
    EXPECT_EQ(text, QStringLiteral("你好"));
    // The user's code page stays first for what it decodes.
    ASSERT_TRUE(DecodeSubtitleBytes(QByteArray("\xC4\xE3\xBA\xC3"), text, "GBK"));
    EXPECT_EQ(text, QStringLiteral("你好"));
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
